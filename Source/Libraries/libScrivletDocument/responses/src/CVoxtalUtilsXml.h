#pragma once

// XML pieces shared by the vote lists and the bins.

#include "CAtlString.h"
#include "CComPtr.h"
#include "IORVANXMLWriter.h"

// A value for a quoted attribute written by hand: the writer's five
// entities.
inline CAtlString CVoxtalUtilsEscape(const CAtlString& text)
{
    CAtlString out;
    for (const wchar_t* p = text.GetString(); *p; ++p) {
        switch (*p) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        case L'\'':
            out += L"&apos;";
            break;
        default:
            out += *p;
        }
    }
    return out;
}

// Collects empty elements through the string writer.
class CVoxtalUtilsElementWriter {
public:
    CVoxtalUtilsElementWriter() { IORVANXMLWriter::CreateORVANXMLWriterOnString(&m_writer.p); }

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
        if (m_writer)
            m_writer->endElement(name);
    }
    // The elements so far as wide text; the writer starts afresh.
    CAtlString Take()
    {
        if (!m_writer)
            return CAtlString();
        const CAtlStringA utf8 = m_writer->get_output();
        m_writer.Release();
        IORVANXMLWriter::CreateORVANXMLWriterOnString(&m_writer.p);
        return CAtlString(utf8.GetString());
    }

private:
    CComPtr<IORVANXMLWriter> m_writer;
};
