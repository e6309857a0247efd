#pragma once

// The argument texts of content commands come from the content: outside
// input. Every family and the controller read them through this one parser,
// which keeps each within what TinyXML survives.

#include "CAtlString.h"

#include <cstddef>

class TiXmlDocument;
class TiXmlElement;

class CFlashCommandText {
public:
    // Larger texts are dropped unread: no command needs more.
    static constexpr size_t MaxBytes = 8u * 1024u * 1024u;

    // Encodes text as UTF-8 and parses it into document (emptied first),
    // white space kept, nesting no deeper than CTiXmlParseGuard allows.
    // Returns the document's first element, the only one a command reads;
    // null when the text is larger than MaxBytes in UTF-8, holds a NUL or a
    // character UTF-8 cannot carry, does not parse, or has no element.
    static TiXmlElement* Parse(const CAtlString& text, TiXmlDocument& document);

    // For texts passed on unparsed: true when text takes at most MaxBytes
    // in UTF-8 (a character UTF-8 cannot carry counted as four bytes).
    static bool FitsLimit(const CAtlString& text);
};
