/*
 * Declares a reference-counted XML writer whose writing methods are shared in CMyWriter, while the
 * derived classes differ in how they are constructed and what get_output returns.
 */
#pragma once

// The implementations behind IORVANXMLWriter: one writer over any stream and
// the two sinks (file, memory).

#include "CComPtr.h"
#include "IORVANXMLWriter.h"
#include "IStreamOnBuffer.h"

class CMyWriter : public IORVANXMLWriter {
public:
    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT OutputXMLHeader() override;
    HRESULT OutputSVGBlockForExport(const char* text) override;
    HRESULT startElement(const char* name) override;
    HRESULT endElement(const char* name) override;
    HRESULT WriteTextAttribute(const char* name, const char* value) override;
    HRESULT WriteLongTextAttribute(
        const char* name, const char* part1, const char* part2, const char* part3) override;
    void WriteTextAttributeW(const char* name, const wchar_t* value) override;
    HRESULT WriteTextAttributeBySingleQuotation(const char* name, const char* value) override;
    HRESULT WriteEscapedElementContents(const char* text) override;
    HRESULT WriteElementContents(const char* text) override;
    HRESULT Commit() override;
    HRESULT CommitUnsynced() override;
    HRESULT Discard() override;

    // Lets the creator find out whether there is a stream to write to, since a constructor has no
    // result to return.
    bool HasSink() const { return m_sink != nullptr; }

protected:
    // Protected, so a writer exists only as part of a derived class.
    CMyWriter() = default;
    ~CMyWriter() override = default;

    HRESULT WriteRaw(const char* data, size_t length);
    HRESULT WriteRaw(const char* text);
    HRESULT WriteEscaped(const char* text, bool attribute);
    void CloseStartTag();
    HRESULT CommitWith(unsigned int flags);

    // Starts at 1: the creator already holds a reference and must release it without a prior
    // AddRef.
    int32_t m_refCount = 1;
    CComPtr<IStream> m_sink;
    bool m_startTagOpen = false;
    bool m_writeFailed = false;
};

class CMyFileWriter : public CMyWriter {
public:
    CMyFileWriter(const COrvanFilePath& path, bool compressed);
    // Always empty; a file writer has no text to hand back.
    CAtlStringA get_output() override { return CAtlStringA(); }
};

class CMyStringWriter : public CMyWriter {
public:
    CMyStringWriter();
    CAtlStringA get_output() override;

private:
    // A second, more specific pointer beside m_sink, which is typed as a plain IStream.
    CComPtr<IStreamOnBuffer> m_buffer;
};
