#pragma once

// The streaming XML writer every saver uses. It writes UTF-8 straight into a
// stream (a new file, a zlib-compressed file or memory), element by element,
// with no indentation and no line breaks of its own: the output is exactly
// the concatenation of the pieces asked for. Escaped text has the five
// characters " & ' < > as entities, and in attributes tab, LF and CR as
// character references; in escaped text and CDATA every character XML 1.0
// cannot carry (other C0 controls, U+FFFE, U+FFFF, surrogates, bytes that
// are not UTF-8) becomes U+FFFD, so the output always parses. An element
// closed before any content is written as an empty-element tag "/>".
// Numbers are always written in the C locale.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "IUnknown.h"

class TiXmlElement;

class IORVANXMLWriter : public IUnknown {
public:
    // Not supported: E_NOTIMPL for every identifier, out pointer untouched.
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;

    virtual HRESULT OutputXMLHeader() = 0;
    // Raw text; an open start tag is not closed first.
    virtual HRESULT OutputSVGBlockForExport(const char* text) = 0;
    virtual HRESULT startElement(const char* name) = 0;
    virtual HRESULT endElement(const char* name) = 0;
    // The string writer's text (handed over once); empty for file writers.
    virtual CAtlStringA get_output() = 0;
    virtual HRESULT WriteTextAttribute(const char* name, const char* value) = 0;
    // The value is part1, then part2 when given, then part3 when both are given.
    virtual HRESULT WriteLongTextAttribute(
        const char* name, const char* part1, const char* part2, const char* part3)
        = 0;
    virtual void WriteTextAttributeW(const char* name, const wchar_t* value) = 0;
    virtual HRESULT WriteTextAttributeBySingleQuotation(const char* name, const char* value) = 0;
    virtual HRESULT WriteEscapedElementContents(const char* text) = 0;
    virtual HRESULT WriteElementContents(const char* text) = 0;
    // Completes the output: a file writer puts its file in place. E_FAIL when
    // any byte failed to reach the sink; the old file is then kept. Only
    // Commit publishes: a file writer released without it keeps the old file
    // byte for byte and leaves no temporary file.
    virtual HRESULT Commit() = 0;
    // Commit without syncing the file: still old or new after a killed
    // process, but a power loss may lose it. For files rebuilt from memory.
    virtual HRESULT CommitUnsynced() { return Commit(); }
    // Abandons the output: a file writer drops what it wrote and keeps the
    // old file. Later writes and Commit fail. S_OK.
    virtual HRESULT Discard() = 0;

    void WriteFloatAttribute(const char* name, float value); // "%.2f"
    void WriteLongAttribute(const char* name, long value); // low 32 bits, signed
    void WriteBOOLAttribute(const char* name, bool value); // "1" or "0"
    // A COLORREF (0x00BBGGRR) as "#rrggbb"; 0xFFFFFFFE and 0xFFFFFFFF as "none".
    void WriteColorAttribute(const char* name, unsigned int colour);
    void WriteBase64Attribute(const char* name, unsigned char* data, long count);
    // Nothing at all for an empty array.
    void WriteCommaSeperatedArrayAttribute(const char* name, CAtlArray<CAtlStringA>& items);
    void WriteSemiColonSeperatedArrayAttribute(const char* name, CAtlArray<CAtlStringA>& items);
    HRESULT WriteElementValue(const char* text);
    HRESULT WriteSimpleTextElement(const char* name, const char* text);
    HRESULT WriteEscapedSimpleTextElement(const char* name, const char* text);
    // Text in a CDATA section; a "]]>" in it is split across two sections.
    HRESULT WriteCDATAElement(const char* text);
    HRESULT WriteEscapedCDATAElement(const char* text);
    // The file's bytes as raw element content, up to its first NUL.
    HRESULT CopyFileToXMLWriter(const COrvanFilePath& path);
    // The element, its attributes, the text it starts with and its child
    // elements; the text of "persistence" elements goes out as CDATA.
    HRESULT CopyElementToXMLWriter(TiXmlElement* element);

    static HRESULT CreateORVANXMLWriter(IORVANXMLWriter** out, const COrvanFilePath& path);
    static HRESULT CreateORVANXMLWriterCompressed(IORVANXMLWriter** out, const COrvanFilePath& path);
    static HRESULT CreateORVANXMLWriterOnString(IORVANXMLWriter** out);
};
