#pragma once

// XML pieces shared by the vote lists and the bins.

#include "CAtlString.h"
#include "CComPtr.h"
#include "IORVANXMLWriter.h"

#include <string>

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

// Collects empty elements through the string writer. The writer's buffer
// and CAtlString grow by fixed steps, so long lists are taken from the
// writer in pieces and gathered in a std::wstring.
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
        if (!m_writer)
            return;
        m_writer->endElement(name);
        if (++m_pending == 64)
            Flush();
    }
    // The elements so far as wide text; the writer starts afresh.
    CAtlString Take()
    {
        std::wstring done;
        AppendTo(done);
        return CAtlString(done.c_str(), int(done.size()));
    }
    // The same, appended to text.
    void AppendTo(std::wstring& text)
    {
        Flush();
        text += m_done;
        m_done.clear();
    }

private:
    void Flush()
    {
        m_pending = 0;
        if (!m_writer)
            return;
        const CAtlStringA utf8 = m_writer->get_output();
        m_writer.Release();
        IORVANXMLWriter::CreateORVANXMLWriterOnString(&m_writer.p);
        const CAtlString wide(utf8.GetString());
        m_done.append(wide.GetString(), size_t(wide.GetLength()));
    }

    CComPtr<IORVANXMLWriter> m_writer;
    std::wstring m_done;
    int m_pending = 0;
};
