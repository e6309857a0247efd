/*
 * Streams XML to a sink as the calls come in, without building a tree. startElement leaves its tag
 * open so that attributes can follow, and the next child, contents or endElement closes it, so
 * attributes must be written before anything else in the element. No stack of names is kept: the
 * caller has to nest the calls and pass the matching name to endElement. Typed operations turn
 * numbers, colours and lists into text and end in the same few text calls. A failed write sets
 * m_writeFailed, which makes a later commit fail, so results in between may be ignored.
 */
#include "IORVANXMLWriter.h"

#include "Base64.h"
#include "CMyWriter.h"
#include "CStreamFactory.h"
#include "CXMLElementReader.h"
#include "PathNameFunctions.h"
#include "XmlEscape.h"
#include "XmlTextWalker.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <tinyxml.h>

namespace {

const char kXmlHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

inline const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// Items are joined as they are, so they must not contain the separator: nothing would tell it
// apart from the ones added here. No separator follows the last item.
CAtlStringA join(const CAtlArray<CAtlStringA>& items, char separator)
{
    CAtlStringA joined;
    for (size_t i = 0; i < items.GetCount(); ++i) {
        if (i)
            joined += separator;
        joined += items[i];
    }
    return joined;
}

} // namespace

// ---- CMyWriter ----

HRESULT CMyWriter::QueryInterface(const _GUID&, void**)
{
    return E_NOTIMPL;
}

ULONG CMyWriter::AddRef()
{
    return static_cast<ULONG>(++m_refCount);
}

ULONG CMyWriter::Release()
{
    // The count is kept in a local because the member is gone once the object is deleted.
    const int32_t count = --m_refCount;
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT CMyWriter::WriteRaw(const char* data, size_t length)
{
    // A missing sink counts as a failed write even when there is nothing to write, so that the
    // commit reports it. An empty write to an existing sink succeeds without reaching it.
    if (!m_sink) {
        m_writeFailed = true;
        return E_FAIL;
    }
    if (length == 0)
        return S_OK;
    const HRESULT hr = m_sink->Write(data, static_cast<unsigned int>(length), nullptr);
    if (FAILED(hr))
        m_writeFailed = true;
    return hr;
}

HRESULT CMyWriter::WriteRaw(const char* text)
{
    text = orEmpty(text);
    return WriteRaw(text, std::strlen(text));
}

HRESULT CMyWriter::WriteEscaped(const char* text, bool attribute)
{
    // The walker delivers the text in pieces, and each goes through WriteRaw, so a failure there
    // is recorded like that of any other write. Null text counts as empty.
    return xmltext::write(orEmpty(text), attribute ? xmltext::Place::Attribute : xmltext::Place::Contents,
        [this](const char* data, size_t length) { return WriteRaw(data, length); });
}

void CMyWriter::CloseStartTag()
{
    if (m_startTagOpen) {
        WriteRaw(">", 1);
        m_startTagOpen = false;
    }
}

HRESULT CMyWriter::OutputXMLHeader()
{
    WriteRaw(kXmlHeader, sizeof kXmlHeader - 1);
    return S_OK;
}

HRESULT CMyWriter::OutputSVGBlockForExport(const char* text)
{
    WriteRaw(text);
    return S_OK;
}

HRESULT CMyWriter::startElement(const char* name)
{
    // The parent's start tag may still be open if this is its first child.
    CloseStartTag();
    WriteRaw("<", 1);
    WriteRaw(name);
    m_startTagOpen = true;
    return S_OK;
}

HRESULT CMyWriter::endElement(const char* name)
{
    // An open start tag means that nothing was written inside, so the short form is used and the
    // name is not needed. Contents that were written but empty have already closed the tag, and
    // the element then gets a separate end tag.
    if (m_startTagOpen) {
        WriteRaw("/>", 2);
        m_startTagOpen = false;
    } else {
        WriteRaw("</", 2);
        WriteRaw(name);
        WriteRaw(">", 1);
    }
    return S_OK;
}

HRESULT CMyWriter::WriteTextAttribute(const char* name, const char* value)
{
    WriteRaw(" ", 1);
    WriteRaw(name);
    WriteRaw("=\"", 2);
    WriteEscaped(value, true);
    return WriteRaw("\"", 1);
}

HRESULT CMyWriter::WriteLongTextAttribute(
    const char* name, const char* part1, const char* part2, const char* part3)
{
    WriteRaw(" ", 1);
    WriteRaw(name);
    WriteRaw("=\"", 2);
    WriteEscaped(part1, true);
    // The parts form one value with nothing between them. The third is looked at only when the
    // second is present, so a null ends the list.
    if (part2) {
        WriteEscaped(part2, true);
        if (part3)
            WriteEscaped(part3, true);
    }
    return WriteRaw("\"", 1);
}

void CMyWriter::WriteTextAttributeW(const char* name, const wchar_t* value)
{
    // One character UTF-8 cannot carry must not empty the whole value.
    const CAtlStringA utf8 = MakeUTF8StringWithReplacement(CAtlString(value ? value : L""));
    WriteTextAttribute(name, utf8.GetString());
}

HRESULT CMyWriter::WriteTextAttributeBySingleQuotation(const char* name, const char* value)
{
    WriteRaw(" ", 1);
    WriteRaw(name);
    WriteRaw("='", 2);
    WriteEscaped(value, true);
    return WriteRaw("'", 1);
}

HRESULT CMyWriter::WriteEscapedElementContents(const char* text)
{
    CloseStartTag();
    WriteEscaped(text, false);
    return S_OK;
}

HRESULT CMyWriter::WriteElementContents(const char* text)
{
    CloseStartTag();
    return WriteRaw(text);
}

HRESULT CMyWriter::Commit()
{
    return CommitWith(STREAM_COMMIT_DEFAULT);
}

HRESULT CMyWriter::CommitUnsynced()
{
    return CommitWith(STREAM_COMMIT_UNSYNCED);
}

HRESULT CMyWriter::CommitWith(unsigned int flags)
{
    if (!m_sink)
        return E_FAIL;
    HRESULT hr = m_sink->Commit(flags);
    // This result comes from a sink without a commit of its own, and is no failure.
    if (hr == E_NOTIMPL) // memory has nothing to complete
        hr = S_OK;
    // An earlier failed write outweighs a successful commit, since the output lacks that piece.
    return m_writeFailed ? E_FAIL : hr;
}

HRESULT CMyWriter::Discard()
{
    // A file stream drops its temporary file; memory has nothing to drop.
    if (m_sink)
        m_sink->Revert();
    // Without a sink, later writes fail and a later commit returns E_FAIL.
    m_sink.Release();
    return S_OK;
}

CMyFileWriter::CMyFileWriter(const COrvanFilePath& path, bool compressed)
{
    m_sink = compressed ? CStreamFactory::CreateWritableCompressedFileStream(path)
                        : CStreamFactory::CreateWritableFileStream(path);
}

CMyStringWriter::CMyStringWriter()
{
    IStreamOnBuffer* buffer = nullptr;
    CStreamFactory::CreateWritableBufferStream(&buffer);
    // Attach takes over the reference received from the factory. The same stream then serves as
    // the sink, so what is written through the base class can be fetched through m_buffer.
    m_buffer.Attach(buffer);
    m_sink = buffer;
}

CAtlStringA CMyStringWriter::get_output()
{
    return m_buffer ? m_buffer->DetachBufferAsString() : CAtlStringA();
}

// ---- typed operations ----

void IORVANXMLWriter::WriteFloatAttribute(const char* name, float value)
{
    // Never the process locale's decimal mark, and no "-0.00" for a small
    // negative value: the same number must read and write back the same.
    char text[64];
    // to_chars writes no terminator, so one byte is held back for it. The largest float has 39
    // digits before the point, which with sign, point and two decimals makes 43 characters and
    // fits.
    const std::to_chars_result r = std::to_chars(
        text, text + sizeof text - 1, static_cast<double>(value), std::chars_format::fixed, 2);
    *r.ptr = 0;
    // The check works on the rounded text, because only rounding shows the case: -0.004 becomes
    // "-0.00" and is written as "0.00", while -0.01 keeps its sign.
    const bool negativeZero = text[0] == '-' && std::strcmp(text + 1, "0.00") == 0;
    WriteTextAttribute(name, negativeZero ? text + 1 : text);
}

void IORVANXMLWriter::WriteLongAttribute(const char* name, long value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int32_t>(value));
    WriteTextAttribute(name, text);
}

void IORVANXMLWriter::WriteBOOLAttribute(const char* name, bool value)
{
    WriteTextAttribute(name, value ? "1" : "0");
}

void IORVANXMLWriter::WriteColorAttribute(const char* name, unsigned int colour)
{
    char text[16];
    // The two highest values mean no colour. In the others red is the lowest byte and the top byte
    // is ignored: 0x00FF8000 is written as #0080ff.
    if (colour >= 0xFFFFFFFEu)
        std::snprintf(text, sizeof text, "none");
    else
        std::snprintf(
            text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    WriteTextAttribute(name, text);
}

void IORVANXMLWriter::WriteBase64Attribute(const char* name, unsigned char* data, long count)
{
    WriteTextAttribute(name, ConvertRawBytesIntoBase64String(data, count, "data:;base64,").GetString());
}

void IORVANXMLWriter::WriteCommaSeperatedArrayAttribute(const char* name, CAtlArray<CAtlStringA>& items)
{
    // An empty list leaves the attribute out altogether instead of writing an empty value.
    if (items.GetCount() == 0)
        return;
    WriteTextAttribute(name, join(items, ',').GetString());
}

void IORVANXMLWriter::WriteSemiColonSeperatedArrayAttribute(const char* name, CAtlArray<CAtlStringA>& items)
{
    if (items.GetCount() == 0)
        return;
    WriteTextAttributeBySingleQuotation(name, join(items, ';').GetString());
}

HRESULT IORVANXMLWriter::WriteElementValue(const char* text)
{
    return WriteEscapedElementContents(text);
}

HRESULT IORVANXMLWriter::WriteSimpleTextElement(const char* name, const char* text)
{
    startElement(name);
    WriteElementContents(text);
    return endElement(name);
}

HRESULT IORVANXMLWriter::WriteEscapedSimpleTextElement(const char* name, const char* text)
{
    startElement(name);
    WriteEscapedElementContents(text);
    return endElement(name);
}

HRESULT IORVANXMLWriter::WriteCDATAElement(const char* text)
{
    // "]]>" inside would end the section early: it is split between two
    // sections, "]]" ending one and ">" opening the next, and the readers
    // join them again. Escaping instead would lose white space to TinyXML's
    // condensing; CDATA keeps it under either setting. Characters XML
    // cannot carry become U+FFFD here too.
    CAtlStringA carried;
    // The text is collected in full first, so that a "]]>" spread over two delivered pieces is
    // still found by the search below.
    xmltext::write(orEmpty(text), xmltext::Place::CData, [&carried](const char* data, size_t length) {
        carried.Append(data, static_cast<int>(length));
        return S_OK;
    });
    WriteElementContents("<![CDATA[");
    const char* rest = carried.GetString();
    for (const char* end = std::strstr(rest, "]]>"); end; end = std::strstr(rest, "]]>")) {
        // For "a]]>b" this writes "a]]", and the search resumes at the ">", so the second section
        // holds ">b". Each round moves at least two characters on, so the loop ends.
        WriteElementContents(CAtlStringA(rest, static_cast<int>(end - rest) + 2));
        WriteElementContents("]]><![CDATA[");
        rest = end + 2;
    }
    WriteElementContents(rest);
    return WriteElementContents("]]>");
}

HRESULT IORVANXMLWriter::WriteEscapedCDATAElement(const char* text)
{
    WriteElementContents("<![CDATA[");
    // Parsers do not decode entities inside CDATA, so whatever the escaping puts in comes back to
    // a reader as literal text.
    WriteEscapedElementContents(text);
    return WriteElementContents("]]>");
}

HRESULT IORVANXMLWriter::CopyFileToXMLWriter(const COrvanFilePath& path)
{
    CComPtr<IStream> stream = CStreamFactory::CreateReadableStreamOnFile(path);
    if (!stream)
        return E_FAIL;
    // One byte more than is read at a time, for the terminator that WriteElementContents needs.
    // The file goes in unescaped, so it has to hold well-formed contents itself.
    char chunk[4097];
    for (;;) {
        unsigned int read = 0;
        const HRESULT readResult = stream->Read(chunk, 4096, &read);
        // The end of the file shows as zero bytes read, and the success code of that read is
        // returned. An empty file writes nothing and leaves the start tag open.
        if (FAILED(readResult) || read == 0)
            return readResult;
        chunk[read] = 0;
        const HRESULT writeResult = WriteElementContents(chunk);
        if (FAILED(writeResult))
            return writeResult;
    }
}

HRESULT IORVANXMLWriter::CopyElementToXMLWriter(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    // Copies the element depth first: attributes, then its own text, then the child elements
    // through recursion. Write failures do not stop the copy; they surface at the commit.
    startElement(element->Value());
    CAtlArray<TiXmlAttribute*> attributes;
    CXMLElementReader::GetNodeAttributes(element, attributes);
    for (size_t i = 0; i < attributes.GetCount(); ++i)
        WriteTextAttribute(attributes[i]->Name(), attributes[i]->Value());
    CAtlStringA text;
    // An element without a value writes no contents here, so with no children either it ends in
    // the short form.
    if (CXMLElementReader::GetElementValue(element, text) == S_OK) {
        // This element's text goes into CDATA so that its white space survives reading.
        if (std::strcmp(element->Value(), "persistence") == 0)
            WriteCDATAElement(text);
        else
            WriteElementValue(text);
    }
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        CopyElementToXMLWriter(child);
    endElement(element->Value());
    return S_OK;
}

// ---- factories ----

namespace {

HRESULT createFileWriter(IORVANXMLWriter** out, const COrvanFilePath& path, bool compressed)
{
    if (!out)
        return E_POINTER;
    CMyFileWriter* writer = new CMyFileWriter(path, compressed);
    // The constructor cannot return an error, so a stream that failed to open is noticed by the
    // missing sink. The writer is then given up through its reference count, and the caller gets
    // null.
    if (!writer->HasSink()) {
        writer->Release();
        *out = nullptr;
        return E_FAIL;
    }
    *out = writer;
    return S_OK;
}

} // namespace

HRESULT IORVANXMLWriter::CreateORVANXMLWriter(IORVANXMLWriter** out, const COrvanFilePath& path)
{
    return createFileWriter(out, path, false);
}

HRESULT IORVANXMLWriter::CreateORVANXMLWriterCompressed(IORVANXMLWriter** out, const COrvanFilePath& path)
{
    return createFileWriter(out, path, true);
}

HRESULT IORVANXMLWriter::CreateORVANXMLWriterOnString(IORVANXMLWriter** out)
{
    if (!out)
        return E_POINTER;
    *out = new CMyStringWriter;
    return S_OK;
}
