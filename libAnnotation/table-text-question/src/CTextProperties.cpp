/*
 * Holds a rich text as a list of owned paragraphs with the width and height of the control they
 * were laid out in. Text output, drawing, hit tests and font changes are passed down to the
 * paragraphs in order. LoadFromSVG reads the attributes, replaces the paragraphs, measures a
 * missing control size and then caches the combined font. WidthIsImportant decides whether
 * TrimControlWidth may narrow the control to what the lines need.
 */
#include "CTextProperties.h"

#include "CParagraph.h"
#include "CXMLElementReader.h"
#include "IORVANXMLWriter.h"
#include "OwnedArray.h"
#include "RichTextReading.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// What each attribute of the text means, handed to the attribute readers.
const CAtlString XMLdescriptionEditHeight(L"The edit height, used to adjust the paragraphs by a top shift.");
const CAtlString XMLdescriptionEditWidth(L"The edit width, used to adjust the paragraphs by a left shift.");
const CAtlString XMLdescriptionTextDirection(L"Vertical (true) or horizontal (false) text.");
const CAtlString XMLdescriptionForceWidth(
    L"Whether the width matters: it does not for a series of single lines, which can be edited at a larger "
    L"width and narrowed when editing ends; in a right-to-left system the width matters only when all lines "
    L"are right-justified.");

} // namespace

CTextProperties::CTextProperties()
    : m_ControlWidth(800)
    , m_ControlHeight(0)
    , m_ForceWidth(false)
    , m_KeepObjectSize(false)
    , m_Vertical(false)
{
}

CTextProperties::~CTextProperties()
{
    DeleteParagraphs();
}

void CTextProperties::DeleteParagraphs()
{
    // Going from the back means no remaining entry has to move, and each pointer leaves the array
    // right after its paragraph is deleted.
    for (size_t i = m_Paragraphs.GetCount(); i > 0; --i) {
        delete m_Paragraphs[i - 1];
        m_Paragraphs.RemoveAt(i - 1);
    }
}

CTextProperties* CTextProperties::Clone() const
{
    // The unique_ptr frees the half-made copy, with the paragraphs already added, if a later clone
    // or append throws.
    std::unique_ptr<CTextProperties> copy(new CTextProperties);
    copy->m_ControlWidth = m_ControlWidth;
    copy->m_ControlHeight = m_ControlHeight;
    copy->m_ForceWidth = m_ForceWidth;
    copy->m_CachedFont = m_CachedFont;
    copy->m_KeepObjectSize = m_KeepObjectSize;
    copy->m_Vertical = m_Vertical;
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i) {
        std::unique_ptr<CParagraph> paragraph(m_Paragraphs[i]->Clone());
        AppendOwnedOrThrow(copy->m_Paragraphs, paragraph);
    }
    return copy.release();
}

HRESULT CTextProperties::GenerateSVG(IORVANXMLWriter* writer) const
{
    if (!writer)
        return E_INVALIDARG;
    // The caller must have the text's element open, and the attributes come before the paragraphs,
    // which write their content into it.
    writer->WriteFloatAttribute("editwidth", m_ControlWidth);
    writer->WriteFloatAttribute("editheight", m_ControlHeight);
    writer->WriteBOOLAttribute("forcewidth", m_ForceWidth);
    writer->WriteBOOLAttribute("textdirection", m_Vertical);
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
        m_Paragraphs[i]->GenerateSVG(writer, m_Vertical);
    return S_OK;
}

HRESULT CTextProperties::LoadFromSVG(TiXmlElement* textElement)
{
    ReadCoordinateAttribute(textElement, "editheight", &m_ControlHeight, XMLdescriptionEditHeight);
    CXMLElementReader::GetBOOLAttributeFromNode(
        textElement, "forcewidth", &m_ForceWidth, XMLdescriptionForceWidth);
    CXMLElementReader::GetBOOLAttributeFromNode(
        textElement, "textdirection", &m_Vertical, XMLdescriptionTextDirection);
    // The width places every line: without it the text cannot be laid out.
    const HRESULT width
        = ReadCoordinateAttribute(textElement, "editwidth", &m_ControlWidth, XMLdescriptionEditWidth);
    // Leaving here keeps the paragraphs already held; a failure further down leaves only those
    // read so far.
    if (FAILED(width))
        return width;

    DeleteParagraphs();
    CAtlArray<TiXmlElement*> children;
    CXMLElementReader::GetNamedChildNodes(textElement, children, "/tspan");
    for (size_t i = 0; i < children.GetCount(); ++i) {
        std::unique_ptr<CParagraph> paragraph(new CParagraph);
        // The text direction has to be known by now, because each paragraph is read according to
        // it.
        const HRESULT hr = paragraph->FromXML(children[i], m_Vertical);
        if (FAILED(hr))
            return hr;
        if (!AppendOwned(m_Paragraphs, paragraph))
            return E_OUTOFMEMORY;
    }

    // Text written without its control size gets one measured from the
    // spans.
    if (m_ControlWidth == 0 || m_ControlHeight == 0) {
        const float written = m_ControlWidth;
        // Measuring starts from 800 because TrimControlWidth only ever narrows: lines that need
        // 240 bring it down to 240, while a forced width or vertical text leaves it at 800.
        m_ControlWidth = 800;
        TrimControlWidth();
        CalculateControlHeight();
        // Nothing to measure (an empty label): the width written stays, or
        // every read would change the text's scale.
        if (m_ControlHeight == 0 && written != 0)
            m_ControlWidth = written;
    }
    // The font is combined from the paragraphs, so this has to follow their reading.
    GenerateCachedFontInfo();
    return S_OK;
}

CAtlString CTextProperties::GetPlainText() const
{
    CAtlString text;
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i) {
        // The line break goes between paragraphs only: "a" and "b" give "a", a break, "b", with
        // none at the end.
        if (i > 0)
            text += L"\n";
        text += m_Paragraphs[i]->GetPlainText();
    }
    return text;
}

CAtlString CTextProperties::GetHTMLText() const
{
    CAtlString html;
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
        html += m_Paragraphs[i]->GetHTMLText();
    return html;
}

void CTextProperties::SetControlWidthForNewEditObject(float width)
{
    // A width of almost zero counts as not given and changes neither the width nor the forced
    // flag.
    if (std::fabs(width) < 0.0001f)
        return;
    m_ForceWidth = true;
    m_ControlWidth = width;
}

// A text without paragraphs counts as right-justified.
bool CTextProperties::IsRightJustified() const
{
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i) {
        if (m_Paragraphs[i]->m_Justification != JUSTIFY_RIGHT)
            return false;
    }
    return true;
}

// A forced width decides at once; otherwise one paragraph that depends on the width is enough.
// Each is told whether the whole text is right-justified, since its answer can depend on that.
bool CTextProperties::WidthIsImportant() const
{
    if (m_ForceWidth)
        return true;
    const bool allRight = IsRightJustified();
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i) {
        if (m_Paragraphs[i]->WidthIsImportant(allRight))
            return true;
    }
    return false;
}

void CTextProperties::TrimControlWidth()
{
    if (WidthIsImportant() || m_Vertical)
        return;
    const bool allRight = IsRightJustified();
    // The width never trims below 10, which is also what an empty text comes down to.
    float width = 10;
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i) {
        const float needed = m_Paragraphs[i]->GetTrimWidth(allRight, false);
        // A single paragraph answering -1 calls off the trim before anything has been changed.
        if (needed == -1)
            return;
        width = std::max(width, needed);
    }
    // With needs of 120 and 240 in a control 800 wide, the width becomes 240, and right-justified
    // paragraphs move left by 560. The shift uses the old width, so it must come before the
    // assignment.
    if (width < m_ControlWidth) {
        // Right-aligned lines hang from the right edge, which moves in.
        if (allRight) {
            for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
                m_Paragraphs[i]->ShiftLeft(m_ControlWidth - width);
        }
        m_ControlWidth = width;
    }
}

void CTextProperties::CalculateControlHeight()
{
    if (m_Paragraphs.IsEmpty()) {
        m_ControlHeight = 0;
        return;
    }
    // In horizontal text the last paragraph's answer is taken as the height of the whole.
    if (!m_Vertical) {
        m_ControlHeight = m_Paragraphs[m_Paragraphs.GetCount() - 1]->GetControlHeight(false);
        return;
    }
    if (WidthIsImportant())
        return;
    // Vertical text takes the largest paragraph height and can only shrink; right-justified
    // paragraphs are shifted by the difference before the old height is overwritten.
    float height = 0;
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
        height = std::max(height, m_Paragraphs[i]->GetControlHeight(true));
    if (height < m_ControlHeight) {
        if (IsRightJustified()) {
            for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
                m_Paragraphs[i]->ShiftTop(m_ControlHeight - height);
        }
        m_ControlHeight = height;
    }
}

void CTextProperties::SetAlignment(bool alignLeft)
{
    SetJustification(alignLeft ? JUSTIFY_LEFT : JUSTIFY_RIGHT);
}

// Can be const although it alters the paragraphs, because const covers the array of pointers and
// not what they point to.
void CTextProperties::SetJustification(LINEJUSTIFICATION justification) const
{
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
        m_Paragraphs[i]->m_Justification = justification;
}

int CTextProperties::GetTotalLineCount() const
{
    int count = 0;
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
        count += m_Paragraphs[i]->GetLineCount();
    return count;
}

// The cached font is not rebuilt here; it stays as it was until GenerateCachedFontInfo runs.
void CTextProperties::ResetBasicFontInfo(const CFontInfo* font)
{
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
        m_Paragraphs[i]->ResetBasicFontInfo(font);
}

void CTextProperties::SetColorForPrinting(unsigned int color)
{
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
        m_Paragraphs[i]->SetColorForPrinting(color);
}

void CTextProperties::GenerateCachedFontInfo()
{
    // An empty text keeps the font cached before.
    if (m_Paragraphs.IsEmpty())
        return;
    CFontInfo combined = m_Paragraphs[0]->GetFontInfo();
    for (size_t i = 1; i < m_Paragraphs.GetCount(); ++i)
        combined.Combine(m_Paragraphs[i]->GetFontInfo());
    m_CachedFont = combined;
}

bool CTextProperties::IsHit(PointF point, float scale)
{
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i) {
        if (m_Paragraphs[i]->IsHit(point, scale, m_Vertical))
            return true;
    }
    return false;
}

int CTextProperties::HitTestAgainstSpans(PointF point) const
{
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i) {
        const int answer = m_Paragraphs[i]->HitTestAgainstSpans(point);
        // An answer of 1 passes the question to the next paragraph; the first other answer ends
        // the search, and 1 is returned if there is none.
        if (answer != 1)
            return answer;
    }
    return 1;
}

void CTextProperties::Render(const boost::shared_ptr<GXGraphicsContext>& context, const RectF& clip,
    float width, float maxBaseline, long alpha, float greekingSize) const
{
    for (size_t i = 0; i < m_Paragraphs.GetCount(); ++i)
        m_Paragraphs[i]->Render(context, clip, width, maxBaseline, alpha, greekingSize, m_Vertical);
}
