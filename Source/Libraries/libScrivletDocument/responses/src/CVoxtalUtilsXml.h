#pragma once

// XML pieces shared by the vote lists and the bins.

#include "CAtlString.h"
#include "CComPtr.h"
#include "IORVANXMLWriter.h"
#include "XmlEscape.h"

#include <string>

// Writes empty elements through the string writer and appends them to a
// text. Long lists are taken from the writer in pieces, straight into the
// text, so the UTF-8 copy never holds the whole list.
class CVoxtalUtilsElementWriter {
public:
    explicit CVoxtalUtilsElementWriter(std::wstring& out)
        : m_out(out)
    {
        IORVANXMLWriter::CreateORVANXMLWriterOnString(&m_writer.p);
    }

    void Start(const char* name)
    {
        if (m_writer)
            m_writer->startElement(name);
    }
    void Attribute(const char* name, const CAtlString& value)
    {
        if (m_writer)
            m_writer->WriteTextAttributeW(name, value.GetString());
    }
    void End(const char* name)
    {
        if (!m_writer)
            return;
        m_writer->endElement(name);
        if (++m_pending == 64)
            Finish();
    }
    // Appends what is still in the writer.
    void Finish()
    {
        m_pending = 0;
        if (!m_writer)
            return;
        const CAtlStringA utf8 = m_writer->get_output();
        m_writer.Release();
        IORVANXMLWriter::CreateORVANXMLWriterOnString(&m_writer.p);
        const CAtlString wide(utf8.GetString());
        m_out.append(wide.GetString(), size_t(wide.GetLength()));
    }

private:
    std::wstring& m_out;
    CComPtr<IORVANXMLWriter> m_writer;
    int m_pending = 0;
};

inline std::wstring CVoxtalUtilsWide(const CAtlString& text)
{
    return std::wstring(text.GetString(), size_t(text.GetLength()));
}

inline CAtlString CVoxtalUtilsFromWide(const std::wstring& text)
{
    return CAtlString(text.c_str(), int(text.size()));
}
