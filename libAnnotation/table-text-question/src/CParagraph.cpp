/*
 * Holds one paragraph of formatted text as an ordered list of line objects plus an alignment and a
 * bullet flag. FromXML fills the list from "tspan" children, and GenerateSVG writes the paragraph
 * back as a "tspan" with the same two attributes. Measuring, text output, drawing and hit testing
 * walk the lines from first to last and combine or pass on what they answer. The paragraph deletes
 * its lines, so a new line stays in a unique_ptr until the list has taken it over.
 */
#include "CParagraph.h"

#include "CSpanLines.h"
#include "CXMLElementReader.h"
#include "IORVANXMLWriter.h"
#include "OwnedArray.h"

#include <algorithm>
#include <memory>

namespace {

// What each attribute of a paragraph means, handed to the attribute readers.
const CAtlString XMLdescriptionJustify(
    L"The alignment of the text, with values such as \"right\", \"center\" and \"full\".");
const CAtlString XMLdescriptionBullet(L"The bulleting of the text.");

} // namespace

CParagraph::~CParagraph()
{
    // The list holds raw pointers, so the lines must be deleted by hand. Counting i down to 1 and
    // using i - 1 keeps the unsigned index from wrapping below zero, also for an empty list.
    for (size_t i = m_Lines.GetCount(); i > 0; --i)
        delete m_Lines[i - 1];
}

// Makes a deep copy: each line is cloned, so the two paragraphs share no line. If something throws
// halfway, the unique_ptr destroys the partial copy, and its destructor deletes the lines already
// appended.
CParagraph* CParagraph::Clone() const
{
    std::unique_ptr<CParagraph> copy(new CParagraph);
    copy->m_Justification = m_Justification;
    copy->m_Bullet = m_Bullet;
    for (size_t i = 0; i < m_Lines.GetCount(); ++i) {
        std::unique_ptr<CSpanLines> line(m_Lines[i]->Clone());
        AppendOwnedOrThrow(copy->m_Lines, line);
    }
    return copy.release();
}

int CParagraph::GetLineCount() const
{
    return static_cast<int>(m_Lines.GetCount());
}

// False for a paragraph of at most one line that is aligned to the default side, which is right
// when allRight is set and left otherwise. A single left-aligned line gives false with allRight
// off and true with it on.
bool CParagraph::WidthIsImportant(bool allRight) const
{
    return m_Lines.GetCount() > 1 || m_Justification != (allRight ? JUSTIFY_RIGHT : JUSTIFY_LEFT);
}

// Answers -1 unless there is exactly one line and it is aligned to the default side, so callers
// must test for a negative result before using it as a width.
float CParagraph::GetTrimWidth(bool allRight, bool vertical) const
{
    if (m_Lines.GetCount() != 1 || m_Justification != (allRight ? JUSTIFY_RIGHT : JUSTIFY_LEFT))
        return -1;
    const CSpanLines& line = *m_Lines[0];
    if (vertical)
        return line.GetLeft() + line.GetTrimWidth(true) - m_Lines[m_Lines.GetCount() - 1]->GetLeft();
    return line.GetTrimWidth(false);
}

// Horizontal text takes the last line's value alone, with no sum over the lines; vertical text
// takes the largest value. Vertical lines of 20, 35 and 28 give 35.
float CParagraph::GetControlHeight(bool vertical) const
{
    if (m_Lines.IsEmpty())
        return 0;
    if (!vertical)
        return m_Lines[m_Lines.GetCount() - 1]->GetControlHeight(false);
    float height = 0;
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        height = std::max(height, m_Lines[i]->GetControlHeight(true));
    return height;
}

CAtlString CParagraph::GetPlainText() const
{
    CAtlString text;
    // No separator is put between lines, so any break in the result has to come from the lines'
    // own text.
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        text += m_Lines[i]->GetPlainText();
    return text;
}

CAtlString CParagraph::GetHTMLText() const
{
    if (m_Lines.IsEmpty())
        return CAtlString();
    CAtlString html;
    switch (m_Justification) {
    case JUSTIFY_LEFT:
        html = L"<p align='left'>";
        break;
    case JUSTIFY_RIGHT:
        html = L"<p align='right'>";
        break;
    case JUSTIFY_CENTER:
        html = L"<p align='center'>";
        break;
    case JUSTIFY_FULL:
        html = L"<p align='justify'>";
        break;
    // An alignment outside the four gives an empty string, so the paragraph's text is left out as
    // well.
    default:
        return CAtlString();
    }
    // The bullet is passed on for the first line alone, so a bulleted paragraph that runs over
    // three lines gets one bullet.
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        html += m_Lines[i]->GetHTMLText(m_Bullet && i == 0);
    html += L"</p>";
    return html;
}

HRESULT CParagraph::GenerateSVG(IORVANXMLWriter* writer, bool vertical) const
{
    if (!writer)
        return E_INVALIDARG;
    writer->startElement("tspan");
    switch (m_Justification) {
    case JUSTIFY_RIGHT:
        writer->WriteTextAttribute("justification", "right");
        break;
    case JUSTIFY_CENTER:
        writer->WriteTextAttribute("justification", "center");
        break;
    case JUSTIFY_FULL:
        writer->WriteTextAttribute("justification", "full");
        break;
    // Anything but right, center and full is written as left, where GetHTMLText would return
    // nothing for an unknown value.
    default:
        writer->WriteTextAttribute("justification", "left");
        break;
    }
    writer->WriteBOOLAttribute("bullet", m_Bullet);
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        m_Lines[i]->GenerateSVG(writer, vertical);
    writer->endElement("tspan");
    return S_OK;
}

// Appends the lines it reads to those already in the list, so it is meant for a fresh paragraph.
// On failure the lines read so far stay in the list and are freed with the paragraph.
HRESULT CParagraph::FromXML(TiXmlElement* element, bool vertical)
{
    CAtlStringA justification;
    if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNode(
            element, "justification", justification, XMLdescriptionJustify))) {
        // Case is ignored, and any other text keeps the alignment the paragraph already had.
        if (justification.CompareNoCase("right") == 0)
            m_Justification = JUSTIFY_RIGHT;
        else if (justification.CompareNoCase("center") == 0)
            m_Justification = JUSTIFY_CENTER;
        else if (justification.CompareNoCase("full") == 0)
            m_Justification = JUSTIFY_FULL;
    }
    CXMLElementReader::GetBOOLAttributeFromNode(element, "bullet", &m_Bullet, XMLdescriptionBullet);

    CAtlArray<TiXmlElement*> children;
    CXMLElementReader::GetNamedChildNodes(element, children, "/tspan");
    for (size_t i = 0; i < children.GetCount(); ++i) {
        std::unique_ptr<CSpanLines> line(new CSpanLines);
        const HRESULT hr = line->FromXML(children[i], vertical);
        if (FAILED(hr))
            return hr;
        if (!AppendOwned(m_Lines, line))
            return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CParagraph::ShiftLeft(float dx)
{
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        m_Lines[i]->ShiftLeft(dx);
}

void CParagraph::ShiftTop(float dy)
{
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        m_Lines[i]->ShiftTop(dy);
}

void CParagraph::ResetBasicFontInfo(const CFontInfo* font)
{
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        m_Lines[i]->ResetBasicFontInfo(font);
}

void CParagraph::SetColorForPrinting(unsigned int color)
{
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        m_Lines[i]->SetColorForPrinting(color);
}

CFontInfo CParagraph::GetFontInfo() const
{
    if (m_Lines.IsEmpty())
        return CFontInfo();
    // The result starts from the first line and not from a default CFontInfo, whose values would
    // otherwise be combined in as if they belonged to the text.
    CFontInfo combined = m_Lines[0]->GetFontInfo();
    for (size_t i = 1; i < m_Lines.GetCount(); ++i)
        combined.Combine(m_Lines[i]->GetFontInfo());
    return combined;
}

// An answer of 1 means that the search goes on. The first line with another answer decides and
// later lines are not asked; 1 comes back when no line decides, or when there are none.
int CParagraph::HitTestAgainstSpans(PointF point) const
{
    for (size_t i = 0; i < m_Lines.GetCount(); ++i) {
        const int answer = m_Lines[i]->HitTestAgainstSpans(point);
        if (answer != 1)
            return answer;
    }
    return 1;
}

bool CParagraph::IsHit(PointF point, float scale, bool vertical)
{
    for (size_t i = 0; i < m_Lines.GetCount(); ++i) {
        if (m_Lines[i]->IsHit(point, scale, vertical))
            return true;
    }
    return false;
}

void CParagraph::Render(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& clip, float width,
    float maxBaseline, long alpha, float greekingSize, bool vertical) const
{
    for (size_t i = 0; i < m_Lines.GetCount(); ++i)
        m_Lines[i]->Render(context, clip, width, maxBaseline, alpha, greekingSize, vertical);
}
