/*
 * Splits a media type string into essence, type, subtype and parameters, and proposes a path for
 * saving a received body. Constructing from a string goes through SetTo, which copies the thread's
 * last result when the string is the same and otherwise runs SplitValue. SuggestFileName takes the
 * name from the disposition text, cleans and shortens it, and falls back to "download" with an
 * extension looked up by media type. The directory classes then supply a name that is still free
 * in the folder.
 */
#include "Voxtal/MediaType.h"

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace Voxtal {

namespace {

struct Extension {
    const char16_t* type;
    const char16_t* subtype;
    const char16_t* extension;
};

const Extension Extensions[] = {
    { u"text", u"plain", u".txt" },
    { u"text", u"html", u".html" },
    { u"image", u"svg+xml", u".svg" },
    { u"image", u"png", u".png" },
    { u"image", u"jpeg", u".jpg" },
    { u"image", u"gif", u".gif" },
    { u"application", u"zip", u".zip" },
    { u"application", u"vnd.orvan.scrivlet", u".scrivlet" },
    { u"application", u"vnd.orvan.galleryitem", u".galleryitem" },
    { u"application", u"vnd.orvan.gallery", u".gallery" },
    { u"application", u"x-shockwave-flash", u".swf" },
};

// Room for "(n)" within the 255 bytes a name may have on disk.
constexpr int MaximumNameBytes = 200;
// Counted in UTF-16 units with the dot included; a longer ending stays part of the base name.
constexpr int MaximumExtensionLength = 32;

// Parsing first drops the parameters, so "text/plain; charset=utf-8" still finds ".txt". A type
// outside the table gets ".file".
StringBuffer ExtensionFor(const char16_t* mediaType)
{
    const MediaType type(mediaType);
    for (const Extension& entry : Extensions) {
        if (CompareStringLiterals(type.Type, entry.type, true)
            && CompareStringLiterals(type.Subtype, entry.subtype, true))
            return StringBuffer(entry.extension);
    }
    return StringBuffer(u".file");
}

// The name after "filename=" at index start, as the header writes it.
StringBuffer ReadName(const StringBuffer& text, int start)
{
    const int length = text.length();
    StringBuffer name;
    if (start >= length || text[start] == u';')
        return name;
    // In the quoted form a backslash makes the next unit literal, so \" does not end the name.
    // Without a closing quote the name runs to the end of the text.
    if (text[start] == u'"') {
        for (int i = start + 1; i < length; ++i) {
            const char16_t c = text[i];
            if (c == u'"')
                break;
            if (c == u'\\') {
                if (++i >= length)
                    break;
                name.append(text[i]);
            } else {
                name.append(c);
            }
        }
        return name;
    }
    for (int i = start; i < length;) {
        const UChar32 c = text.char32At(i);
        if (c == u';' || u_isUWhiteSpace(c))
            break;
        name.append(c);
        i += U16_LENGTH(c);
    }
    return name;
}

// Characters that would lead out of the folder, that other systems refuse,
// or that a terminal would act on become "_".
StringBuffer CleanName(const StringBuffer& name)
{
    StringBuffer clean;
    for (int i = 0; i < name.length();) {
        const UChar32 c = name.char32At(i);
        i += U16_LENGTH(c);
        switch (c) {
        case u'"':
        case u'*':
        case u'/':
        case u'<':
        case u'>':
        case u'?':
        case u'\\':
        case u'|':
            clean.append(u'_');
            // Continues the for loop, not the switch, so the character is not appended a second
            // time below.
            continue;
        default:
            break;
        }
        // char32At returns a surrogate only when it has no partner; such a unit has no UTF-8 form.
        if (U_IS_SURROGATE(c) || u_charType(c) == U_CONTROL_CHAR)
            clean.append(u'_');
        else
            clean.append(c);
    }
    return clean;
}

int Utf8Length(const icu::UnicodeString& text)
{
    int bytes = 0;
    for (int i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        bytes += U8_LENGTH(c);
    }
    return bytes;
}

// Keeps the whole characters of base that fit beside the extension.
void Shorten(StringBuffer& base, const StringBuffer& extension)
{
    // With ".txt" the room is 196 bytes, so of 100 two-byte letters 98 are kept. An extension of
    // at most 32 units takes at most 94 bytes, so the room stays positive.
    const int room = MaximumNameBytes - Utf8Length(extension);
    int bytes = 0;
    for (int i = 0; i < base.length();) {
        const UChar32 c = base.char32At(i);
        bytes += U8_LENGTH(c);
        if (bytes > room) {
            base.truncate(i);
            return;
        }
        i += U16_LENGTH(c);
    }
}

} // namespace

namespace {

// Every message body starts with the default type: copying these is
// cheaper than measuring and copying the literals each time.
struct MediaTypeDefaults {
    const StringBuffer value { u"application/octet-stream" };
    const StringBuffer type { u"application" };
    const StringBuffer subtype { u"octet-stream" };
};

const MediaTypeDefaults& MediaTypeDefault()
{
    // Built on first use, so a MediaType constructed during static initialisation elsewhere still
    // finds the strings ready.
    static const MediaTypeDefaults defaults;
    return defaults;
}

} // namespace

// SplitValue does not run here, so these four strings must agree with what it would make of the
// default value.
MediaType::MediaType()
    : Value(MediaTypeDefault().value)
    , Essence(MediaTypeDefault().value)
    , Type(MediaTypeDefault().type)
    , Subtype(MediaTypeDefault().subtype)
{
}

MediaType::MediaType(const char16_t* value)
{
    SetTo(value);
}

void MediaType::SetTo(const char16_t* value)
{
    // A server answers with few types, mostly one: the value split last on
    // this thread is copied instead of split again.
    thread_local MediaType last;
    // The default constructor does not call SetTo, so building last cannot recurse. A null value
    // is neither compared nor remembered.
    const bool remembered = this != &last && value;
    if (remembered && last.Value == value) {
        *this = last;
        return;
    }
    SplitValue(value);
    if (remembered)
        last = *this;
}

// For "image/svg+xml; q=1" count is 13 and slash is 5: the essence is "image/svg+xml", the subtype
// is the 7 units "svg+xml", Xml is true and the one parameter is "q=1".
void MediaType::SplitValue(const char16_t* value)
{
    Value = StringBuffer(value);
    const int length = Value.length();
    int count = Value.indexOf(u';');
    if (count < 0)
        count = length;
    Essence = StringBuffer(Value.tempSubString(0, count));
    int slash = Value.indexOf(u'/');
    if (slash < 0)
        slash = length;
    Type = StringBuffer(Value.tempSubString(0, slash));
    // With no slash before the semicolon the subtype is empty; the test also keeps the length from
    // going negative.
    Subtype = slash + 1 < count ? StringBuffer(Value.tempSubString(slash + 1, count - slash - 1))
                                : StringBuffer();
    Xml = Subtype == u"xml" || Subtype.endsWith(icu::UnicodeString(u"+xml"));

    // Must come before the early return, or an object set again would keep the parameters of its
    // former value.
    Parameters.RemoveAll();
    if (count == length)
        return;
    const StringBuffer parameters(Value.tempSubString(count + 1));
    int start = 0;
    while (true) {
        int end = parameters.indexOf(u';', start);
        const bool last = end < 0;
        if (last)
            end = parameters.length();
        StringBuffer piece(parameters.tempSubString(start, end - start));
        piece.trim();
        // Empty pieces are dropped: "a=1;; b=2" gives two parameters.
        if (!piece.isEmpty())
            Parameters.Add(piece);
        if (last)
            break;
        start = end + 1;
    }
}

// Returns the folder as passed in, joined to a free file name, or an empty string when the folder
// is empty or no path could be made.
StringBuffer MediaType::SuggestFileName(
    const char16_t* disposition, const char16_t* mediaType, const char16_t* directory)
{
    const StringBuffer folder(directory);
    // The empty folder would make the name a path from the root.
    if (folder.isEmpty())
        return StringBuffer();

    StringBuffer base;
    StringBuffer extension;
    const StringBuffer text(disposition);
    icu::UnicodeString folded(text);
    // ASCII case only, so indexes stay those of the text.
    for (int i = 0; i < folded.length(); ++i) {
        if (folded[i] >= u'A' && folded[i] <= u'Z')
            folded.setCharAt(i, static_cast<char16_t>(folded[i] + 32));
    }
    const int found = folded.indexOf(icu::UnicodeString(u"filename="));
    if (found >= 0) {
        // 9 is the length of "filename=". The position was found in the folded copy, but the name
        // is read from the text, which keeps its capitals.
        const StringBuffer name = CleanName(ReadName(text, found + 9));
        if (!name.isEmpty() && name != u"." && name != u"..") {
            const int dot = name.lastIndexOf(u'.');
            // A dot at index 0 starts no extension, so ".profile" is all base. "archive.tar.gz"
            // splits at its last dot into "archive.tar" and ".gz".
            if (dot > 0 && name.length() - dot <= MaximumExtensionLength) {
                base = StringBuffer(name.tempSubString(0, dot));
                extension = StringBuffer(name.tempSubString(dot));
            } else {
                base = name;
            }
            Shorten(base, extension);
            if (base.isEmpty())
                base = StringBuffer(u"download");
        }
    }
    // Reached when the disposition gave no usable name. A given name without an extension does not
    // come here and gets none from the media type.
    if (base.isEmpty()) {
        base = StringBuffer(u"download");
        extension = ExtensionFor(mediaType);
    }

    // A name already taken would overwrite a file of the folder: the free
    // name has "(n)" before the extension.
    const COrvanFilePath free
        = COrvanDirectoryPath(folder.CreateCAtlString())
              .CreateTempFileNameInDirectory(base.CreateCAtlString(), extension.CreateCAtlString());
    const CAtlString path = free.GetFilePathString();
    if (path.IsEmpty())
        return StringBuffer();
    // ReverseFind gives -1 when there is no slash, and Mid(0) then keeps the whole string.
    const StringBuffer name(CAtlString(path.Mid(path.ReverseFind(L'/') + 1)));
    return folder.endsWith(icu::UnicodeString(u"/")) ? folder + name : folder + StringBuffer(u"/") + name;
}

} // namespace Voxtal
