#pragma once

// A Content-Type value split into its pieces, and the file name a received
// payload is stored under.

#include "Voxtal/StringList.h"

namespace Voxtal {

class MediaType {
public:
    // application/octet-stream.
    MediaType();
    explicit MediaType(const char16_t* value);

    // Value whole; Essence up to the first ";"; Type up to the first "/"
    // (the whole value when there is none); Subtype from after the "/" to
    // the ";"; Parameters the trimmed, non-empty pieces after the first ";".
    // Null is the empty value.
    void SetTo(const char16_t* value);

    // A path directly inside directory for a payload with this
    // Content-Disposition and Content-Type. The name after "filename=" (any
    // case; quoted or up to white space or ";") has the characters
    // " * / < > ? \ | and control characters replaced by "_". Without such
    // a name, or when it is empty, "." or "..", the base name is "download"
    // with the extension of the media type (".file" when unknown). A name
    // already taken in the folder, or "download", gets "(n)" before its
    // extension until it is free; a name too long for the file system is
    // shortened, its extension kept. Empty when directory is empty.
    static StringBuffer SuggestFileName(
        const char16_t* disposition, const char16_t* mediaType, const char16_t* directory);

    StringBuffer Value;
    StringBuffer Essence;
    StringBuffer Type;
    StringBuffer Subtype;
    // Subtype "xml" or ending in "+xml", case-sensitive.
    bool Xml = false;
    StringList Parameters;

private:
    void SplitValue(const char16_t* value);
};

} // namespace Voxtal
