#pragma once

// Rich text for the tests: built by hand, loaded from the XML of a "text"
// element, and saved inside one.

#include "CComPtr.h"
#include "CParagraph.h"
#include "CSpanLines.h"
#include "CTSpan.h"
#include "CTextProperties.h"
#include "IORVANXMLWriter.h"
#include "TiXmlHelper.h"

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <tinyxml.h>

namespace ttqtest {

// Texts a capture must keep whole: characters outside the BMP, sequences
// shown as one character, marks on a base, a no-break space.
struct WholeCharacterText {
    const char* name;
    const wchar_t* text;
};
inline const WholeCharacterText kWholeCharacterTexts[] = {
    { "emoji", L"\U0001F600 smile" },
    { "emoji ZWJ sequence", L"we \U0001F468\u200D\U0001F469\u200D\U0001F467 here" },
    { "flags", L"\U0001F1E9\U0001F1EA and \U0001F1EB\U0001F1F7" },
    { "math italic", L"x \U0001D465" },
    { "CJK Extension B", L"\U00020000\U0002A6D6 name" },
    { "combining marks", L"e\u0301te\u0301 a\u0308\u0323" },
    { "no-break space", L"10\u00A0km" },
};

inline CFontInfo Arial(float size = 12, unsigned int color = 0)
{
    return CFontInfo(L"Arial", 0, size, false, false, false, color);
}

// A new span; the caller or a line owns it.
inline CTSpan* Span(const wchar_t* text, float x, float y, float width, const CFontInfo& font = Arial())
{
    CTSpan* span = new CTSpan;
    span->m_Text = text;
    span->m_X = x;
    span->m_Y = y;
    span->m_Width = width;
    span->m_Font = font;
    return span;
}

inline CSpanLines* Line(std::initializer_list<CTSpan*> spans)
{
    CSpanLines* line = new CSpanLines;
    for (CTSpan* span : spans)
        line->m_Spans.Add(span);
    return line;
}

inline CParagraph* Paragraph(std::initializer_list<CSpanLines*> lines,
    LINEJUSTIFICATION justification = JUSTIFY_LEFT, bool bullet = false)
{
    CParagraph* paragraph = new CParagraph;
    for (CSpanLines* line : lines)
        paragraph->m_Lines.Add(line);
    paragraph->m_Justification = justification;
    paragraph->m_Bullet = bullet;
    return paragraph;
}

inline void Add(CTextProperties& text, std::initializer_list<CParagraph*> paragraphs)
{
    for (CParagraph* paragraph : paragraphs)
        text.m_Paragraphs.Add(paragraph);
}

inline CTSpan& SpanAt(const CTextProperties& text, size_t paragraph, size_t line, size_t span)
{
    return *text.m_Paragraphs[paragraph]->m_Lines[line]->m_Spans[span];
}

// The element parsed from xml and loaded into text; the load's result.
inline HRESULT Load(CTextProperties& text, const std::string& xml)
{
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, xml.c_str()))) {
        ADD_FAILURE() << "does not parse: " << xml;
        return E_UNEXPECTED;
    }
    return text.LoadFromSVG(document->RootElement());
}

// The text saved inside a "text" element of its own.
inline std::string Save(const CTextProperties& text)
{
    CComPtr<IORVANXMLWriter> writer;
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    writer->startElement("text");
    EXPECT_EQ(S_OK, text.GenerateSVG(writer));
    writer->endElement("text");
    return writer->get_output().GetString();
}

// A "text" element around one paragraph of one line of the given spans.
inline std::string OneLineXml(
    const std::string& spans, const std::string& textAttributes = "editwidth=\"300\" editheight=\"50\"")
{
    return "<text " + textAttributes + "><tspan><tspan>" + spans + "</tspan></tspan></text>";
}

} // namespace ttqtest
