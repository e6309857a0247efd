#pragma once

// TinyXML's white-space condensing is one switch for the whole process, read
// while a document parses. Every parse in the system sets the switch it needs
// and parses while holding this one lock, so two threads cannot change it
// under each other. XML from outside (files, servers) is parsed through the
// guard, which keeps TinyXML within what it survives:
//
//     CTiXmlParseGuard guard(false);
//     if (!guard.Parse(document, text))
//         report(guard.ErrorText());

#include "CAtlString.h"

#include <cstddef>
#include <mutex>

class COrvanFilePath;
class TiXmlDocument;

class CTiXmlParseGuard {
public:
    // TinyXML parses recursively, one call per element level, and runs out of
    // stack some tens of thousands of levels down: deeper documents are
    // refused before it sees them.
    static constexpr int MaxNestingDepth = 1024;

    enum class Encoding {
        Utf8, // whatever the document says
        // A declaration naming another encoding decodes the bytes from it
        // into UTF-8 before the parse (what it cannot map as U+FFFD), so its
        // values come out whole; UTF-8 bytes under another name are read as
        // UTF-8; an encoding that cannot be decoded refuses the document.
        // A document that says UTF-8 (or nothing) is read as it is.
        FromDeclaration,
    };

    // Takes the lock, then sets the switch; both last until destruction.
    explicit CTiXmlParseGuard(bool condenseWhiteSpace);
    ~CTiXmlParseGuard() = default;
    CTiXmlParseGuard(const CTiXmlParseGuard&) = delete;
    CTiXmlParseGuard& operator=(const CTiXmlParseGuard&) = delete;

    // Parses size bytes of XML into document (adding to what it holds, as
    // TinyXML does) in the C locale. TinyXML gets its own copy followed by
    // NUL bytes: it steps past the end of a text that ends inside a
    // multi-byte character. False for a document nested deeper than
    // MaxNestingDepth or one TinyXML refuses; document.Error() is then set
    // and ErrorText() says why.
    bool Parse(TiXmlDocument& document, const char* data, size_t size, Encoding encoding = Encoding::Utf8);
    bool Parse(TiXmlDocument& document, const CAtlStringA& text, Encoding encoding = Encoding::Utf8);
    // Reads the whole file and parses it as above after clearing the
    // document, with line ends made "\n" as TinyXML's own loading does.
    bool LoadFile(TiXmlDocument& document, const COrvanFilePath& path, Encoding encoding = Encoding::Utf8);
    // Why the last Parse or LoadFile failed; empty after a success.
    const CAtlString& ErrorText() const { return m_error; }

    // The deepest element nesting TinyXML reaches in text, which ends in at
    // least four NUL bytes, stepping through it as TinyXML does (UTF-8 or
    // byte by byte, C locale). Counts no further than limit + 1.
    static int NestingDepth(const char* text, bool utf8, int limit);

    // The lock itself, for code that must set the switch in other ways.
    // Recursive, so a guarded parse may call code that guards its own.
    static std::recursive_mutex& Mutex();

private:
    std::lock_guard<std::recursive_mutex> m_lock;
    CAtlString m_error;
};
