/*
 * Presents a text box, with an optional mark beside it, as one short-answer question, numeric or
 * plain. The box is held in m_pWrapped and also listed in m_Annotations, so code that swaps it has
 * to change both. Saving, geometry and drawing are passed on to m_pWrapped, and
 * FollowWrappedRectangle is called after the box is replaced, loaded or moved. Boxes come from
 * three places: XML built here with default text, another question taken apart through its saved
 * form, or LoadFromXML. Feature decisions can turn off drawing, or make the question ignore hits
 * and selection.
 */
#include "CShortAnswerDecorator.h"

#include "AnnotationFactory.h"
#include "CAnnotationDrawingHelper.h"
#include "CBoolProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"
#include "IRedrawAdvise.h"
#include "PathNameFunctions.h"
#include "TiXmlHelper.h"
#include "Voxtal/SuiteFeatures.h"
#include "tinyxml.h"

#include <boost/make_shared.hpp>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// GetProperty and PutProperty cast m_ID to int to compare it with numbers like these; an
// identifier without a case of its own goes to CQuestionChoiceDecorator.
constexpr int kShortAnswerDecoratorLocks = 5;
constexpr int kShortAnswerDecoratorRedrawToken = 7;
constexpr int kShortAnswerDecoratorFont = 28;
constexpr int kShortAnswerDecoratorNumeric = 101;
constexpr int kShortAnswerDecoratorAnswer = 106;
constexpr int kShortAnswerDecoratorResponse = 121;

// A 24 x 24 RGBA warning sign: a yellow triangle, black outline and "!".
const char kShortAnswerDecoratorWarningPng[]
    = "iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAYAAADgdz34AAAAIGNIUk0AAHomAACAhAAA+gAAAIDoAAB1MAAA6mAAADqYAAAX"
      "cJy6UTwAAAAJcEhZcwAACxMAAAsTAQCanBgAAAGNSURBVHjatZUhTMNQEIZfwkImEAsJycTk8EOBrCSoCUIQEw0KsRDkggJF"
      "wgSChMlKECRLICQoJsBNICYnkBOIyQnE4317Rwtd125rd8mX3O7d/Xev3etTaj7bEZZiBcNQKCyjQdOghWbW4kXDqLiuNOBL"
      "LDNrMfn1iUV20cpKvGz4Lm0oPXq14BOTtdTmMbF3prR+t+DLLry04hUmLZeU/npW+vzIgk9MdlFJ06DNpHcXSn8++FOPfWLy"
      "u72oOAdKVzbtYwk3IMaaxBY6fB2Kn66mN2BNYp15xR0Kna3gxUY1AHIk7szToEtR5ya5ATkS784qXqVgdzsQiWsA5MpaNUk8"
      "Z+iR/OHN3oBcWeuJxlRzSdx3/gvA8CU4B/jhdWqkiRs3fT+3onT/flIgCWqoRWPaLupM4O5FCwwe7ekF/KgcamUX9bB43jDI"
      "r04+31/eboN3gB+VQy0aaImmbw0KTw/iH8PlsSUuBw0ZpBG+CsfFfCnTgIY08K/Wwz9XYdagrdYMNfl7ZUlNtJdrP9gO9tj0"
      "oHe4AAAAAElFTkSuQmCC";

CAtlStringA ShortAnswerDecoratorEscape(const CAtlStringA& text)
{
    return escapestring(text);
}

// Text records arrive wide or as UTF-8.
bool ShortAnswerDecoratorReadText(const CAnnProp& property, CAtlString& text)
{
    if (const CStringProp* wide = dynamic_cast<const CStringProp*>(&property)) {
        text = wide->m_Value;
        return true;
    }
    if (const CStringAProp* narrow = dynamic_cast<const CStringAProp*>(&property)) {
        text = MakeWideStringFromUTF8String(narrow->m_Value);
        return true;
    }
    // Neither string record matched: text is left as it was, and PutProperty turns the false into
    // E_INVALIDARG.
    return false;
}

// The counterpart of ShortAnswerDecoratorReadText: the type of the caller's record decides the
// encoding. A null property fails both casts and gives false.
bool ShortAnswerDecoratorWriteText(CAnnProp* property, const CAtlString& text)
{
    if (CStringProp* wide = dynamic_cast<CStringProp*>(property)) {
        wide->m_Value = text;
        return true;
    }
    if (CStringAProp* narrow = dynamic_cast<CStringAProp*>(property)) {
        narrow->m_Value = MakeUTF8StringFromUnicodeString(text);
        return true;
    }
    return false;
}

bool ShortAnswerDecoratorHasDecision(Voxtal::SuiteFeatures::DECISIONID id)
{
    return bool(Voxtal::SuiteFeatures::SupportsFeature(id, false));
}

// A box's width or height as the edit control's limit: a page may hold any
// number, the control takes 1 to 16,777,215 (0, the default, for none).
int ShortAnswerDecoratorExtent(float extent)
{
    // Written as a negated test so that NaN, for which every comparison is false, also ends up as
    // 0. An extent of 0.4 gives 0 too.
    if (!(extent >= 1))
        return 0;
    // The upper bound is checked before the cast because converting a float that does not fit an
    // int is undefined. In range the fraction is dropped: 346.38 gives 346.
    return extent > 16777215.0f ? 16777215 : int(extent);
}

// A whole number, non-zero for left to right; absent or not a number reads
// as left to right.
bool ShortAnswerDecoratorReadDirection(TiXmlElement* element)
{
    const char* text = element->Attribute("language_direction");
    if (!text)
        return true;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // When strtoll finds no digits it leaves end at text, so "abc" and an empty value read as left
    // to right; "0" gives false and "-1" gives true.
    return end == text || value != 0;
}

// A failure comes back as a null pointer instead of an HRESULT. On success the out pointer is
// filled through made.p, so made owns the new reference.
CComPtr<IAnnotation4Base> ShortAnswerDecoratorFromXml(const CAtlStringA& xml)
{
    CComPtr<IAnnotation4Base> made;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.GetString(), nullptr, &made.p, false)))
        return CComPtr<IAnnotation4Base>();
    return made;
}

} // namespace

// Creates neither box nor image. Until m_pWrapped is set, for instance by LoadFromXML, calls such
// as SaveToXML and put_RawPosition return E_FAIL.
CShortAnswerDecorator::CShortAnswerDecorator()
    : CQuestionChoiceDecorator(nullptr)
{
    m_nType = ANNOTATION_SHORTANSWERNUMERIC;
    m_bNumeric = true;
    m_nFeedbackPlacement = 3;
}

CShortAnswerDecorator::CShortAnswerDecorator(
    CComPtr<IAnnotation4Base> source, bool numeric, SHORTANSWERCREATESTYLE style)
    : CQuestionChoiceDecorator(nullptr)
{
    m_nType = numeric ? ANNOTATION_SHORTANSWERNUMERIC : ANNOTATION_SHORTANSWER;
    m_bNumeric = numeric;
    // The mark goes left of the box, placed by this class's layout.
    m_nFeedbackPlacement = 3;
    // USE_OBJECT wraps the source itself, while AROUND_OBJECT looks for the text shape inside a
    // source that is already a short-answer question. Either can leave m_pWrapped null, which the
    // fallback below handles.
    switch (style) {
    case SHORTANSWERCREATE_USE_OBJECT:
        m_pWrapped = source;
        break;
    case SHORTANSWERCREATE_AROUND_OBJECT:
        m_pWrapped = extractShortAnswerAnnotation(source);
        break;
    default:
        break;
    }
    // A source that gave no box, and an unknown style, get the default.
    if (!m_pWrapped)
        BuildDefaultAnswerBox();
    m_pDefaultImage = ShortAnswerDecoratorFromXml(DefaultImageXml());
    // The box may be an existing object or a copy rebuilt from saved XML, so it gets an identifier
    // of its own. The test is still needed here because building the default box can fail.
    if (m_pWrapped)
        m_pWrapped->GenerateGUID();
    // The order matters: the image goes in before the box because InsertAnnotation and LoadFromXML
    // treat index 1 as the box.
    m_Annotations.Add(m_pDefaultImage);
    m_Annotations.Add(m_pWrapped);
    FollowWrappedRectangle();
}

CShortAnswerDecorator::~CShortAnswerDecorator()
{
    m_pDefaultImage.Release();
}

// Passes no source and the empty-box style, so the constructor falls through to the default box.
// Attach takes the pointer without calling AddRef, so the caller receives the reference count
// exactly as construction left it.
CComPtr<IAnnotation4Base> CShortAnswerDecorator::CreateNumericInstance(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> object;
    object.Attach(static_cast<IAnnotation4Base*>(
        new CShortAnswerDecorator(CComPtr<IAnnotation4Base>(), true, SHORTANSWERCREATE_EMPTY_BOX)));
    return object;
}

CComPtr<IAnnotation4Base> CShortAnswerDecorator::CreateTextInstance(ITempFileManager*)
{
    CComPtr<IAnnotation4Base> object;
    object.Attach(static_cast<IAnnotation4Base*>(
        new CShortAnswerDecorator(CComPtr<IAnnotation4Base>(), false, SHORTANSWERCREATE_EMPTY_BOX)));
    return object;
}

// Each cast selects the base subobject for the requested interface, and those addresses can
// differ. IUnknown shares its cast with IAnnotation4Base because COM identity requires every
// IUnknown query on one object to return the same pointer.
HRESULT CShortAnswerDecorator::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == UUID_IAnnotationQuestionChoice) {
        *object = static_cast<IAnnotationQuestionChoice*>(this);
    } else if (iid == UUID_IAnnotation4ActiveContent) {
        *object = static_cast<IAnnotation4ActiveContent*>(this);
    } else if (iid == IID_IUnknown || iid == UUID_IAnnotation4Base) {
        *object = static_cast<IAnnotation4Base*>(this);
    } else if (iid == UUID_IAnnotation4List) {
        *object = static_cast<IAnnotation4List*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Reached only when an interface was found; the caller owns this reference and must release
    // it.
    AddRef();
    return S_OK;
}

// The default box and image

CAtlStringA CShortAnswerDecorator::DefaultAnswerBoxXml(
    const CAtlStringA& prompt, unsigned int colour, const CAtlStringA& face, int size)
{
    CAtlStringA colourText, sizeText;
    // The colour is read as 0xRRGGBB, so 0x1A2B3C becomes "#1a2b3c". Bits above the low 24 are
    // masked off.
    colourText.Format("#%02x%02x%02x", (colour >> 16) & 0xFFu, (colour >> 8) & 0xFFu, colour & 0xFFu);
    sizeText.Format("%d", size);
    // Translations and fonts come from outside: both are escaped.
    CAtlStringA xml(
        "<g class=\"textshape\" layoutx=\"0.00\" layouty=\"0.00\" layoutwidth=\"1.00\" layoutheight=\"1.00\">"
        "<path fill-rule=\"evenodd\" d=\"M102.00 164.00 L448.38 164.00 L448.38 233.38 L102.00 233.38 z\" "
        "fill=\"none\" st_id=\"3\" stroke=\"");
    xml += colourText;
    // The fixed numbers depend on each other: the path runs from (102, 164) to (448.38, 233.38),
    // its rotation centre (275.19, 198.69) is the midpoint, and the text is translated to the same
    // top left corner. Moving or resizing the box means changing them together.
    xml += "\" stroke-width=\"1\" stroke-dasharray=\"3,1\" transform=\"rotate(0.00,275.19,198.69)\" />"
           "<text transform=\"translate(102,164) rotate(0,173,35) scale(1.000,1.000)\" fill=\"#ff0000\" "
           "theme_anno_style=\"0\" editwidth=\"251.38\" editheight=\"23.00\" forcewidth=\"1\" "
           "textdirection=\"0\"><tspan justification=\"center\" bullet=\"0\"><tspan> "
           "<tspan x=\"66.00\" y=\"15.00\" font-family=\"";
    // The face sits inside a quoted attribute, where a raw quote or ampersand would spoil the XML
    // and leave the question without a default box.
    xml += ShortAnswerDecoratorEscape(face);
    xml += "\" font-size=\"";
    xml += sizeText;
    xml += "\" fill=\"";
    xml += colourText;
    xml += "\" xml:id=\"DefaultText\">";
    xml += ShortAnswerDecoratorEscape(prompt);
    xml += "</tspan> </tspan> </tspan> </text> </g>";
    return xml;
}

CAtlStringA CShortAnswerDecorator::DefaultImageXml()
{
    // The picture is embedded as base64 data, so the default image needs no separate file.
    CAtlStringA xml("<image transform=\"rotate(0.00,421.00,98.00)\" xml:id=\"DefaultImage\" x=\"430.00\" "
                    "y=\"81.00\" width=\"13.00\" height=\"13.00\" xlink:href=\"data:;base64,");
    xml += kShortAnswerDecoratorWarningPng;
    xml += "\"/>";
    return xml;
}

void CShortAnswerDecorator::BuildDefaultAnswerBox()
{
    const ShortAnswerAttribute look = CQuestionUtilities::GetDefaultShortAnswerAttribute();
    m_pWrapped
        = ShortAnswerDecoratorFromXml(DefaultAnswerBoxXml(look.prompt, look.color, look.face, look.size));
}

// Works through a round trip: the source is saved to XML and its inner text shape is rebuilt as a
// new annotation. The source itself comes back when it yields no XML or the shape cannot be
// rebuilt. Null comes back when the XML cannot be parsed or is not a short-answer question holding
// a text shape, and the constructor then builds the default box.
CComPtr<IAnnotation4Base> CShortAnswerDecorator::extractShortAnswerAnnotation(
    CComPtr<IAnnotation4Base> source)
{
    CAtlStringA xml;
    if (source)
        CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(source, xml, XSAVE_DEFAULT);
    // A null source also ends here, since xml was never filled, and is returned as null.
    if (xml.IsEmpty())
        return source;
    boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, xml.GetString())))
        return CComPtr<IAnnotation4Base>();
    TiXmlElement* root = document->FirstChildElement();
    // A missing root and a missing class attribute both give a null kind, so one test covers them.
    // The two accepted names are those SaveToXML writes and must change together with it.
    const char* kind = root ? root->Attribute("class") : nullptr;
    if (!kind || (std::strcmp(kind, "shortanswernumeric") != 0 && std::strcmp(kind, "shortanswer") != 0))
        return CComPtr<IAnnotation4Base>();
    TiXmlElement* group = root->FirstChildElement("g");
    const char* groupKind = group ? group->Attribute("class") : nullptr;
    if (!groupKind || std::strcmp(groupKind, "textshape") != 0)
        return CComPtr<IAnnotation4Base>();
    CComPtr<IAnnotation4Base> box;
    if (FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLNode(group, nullptr, &box.p, false, false))
        || !box)
        return source;
    return box;
}

// Properties

HRESULT CShortAnswerDecorator::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    // Locks are answered by the box; the base class is asked only when there is none.
    case kShortAnswerDecoratorLocks:
        return m_pWrapped ? m_pWrapped->GetProperty(property)
                          : CQuestionChoiceDecorator::GetProperty(property);
    case kShortAnswerDecoratorNumeric:
        // The identifier alone does not prove the record's type, so the cast checks it and a
        // mismatch becomes E_INVALIDARG.
        if (CBoolProp* record = dynamic_cast<CBoolProp*>(property)) {
            record->m_Value = m_bNumeric;
            return S_OK;
        }
        return E_INVALIDARG;
    case kShortAnswerDecoratorAnswer:
        return ShortAnswerDecoratorWriteText(property, m_strAnswer) ? S_OK : E_INVALIDARG;
    default:
        return CQuestionChoiceDecorator::GetProperty(property);
    }
}

HRESULT CShortAnswerDecorator::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    case kShortAnswerDecoratorLocks:
        // Locks go to the box, where GetProperty reads them back, and also to the base class,
        // whose result is the one returned.
        if (m_pWrapped)
            m_pWrapped->PutProperty(property);
        return CQuestionChoiceDecorator::PutProperty(property);
    case kShortAnswerDecoratorNumeric:
        if (const CBoolProp* record = dynamic_cast<const CBoolProp*>(&property)) {
            m_bNumeric = record->m_Value;
            return S_OK;
        }
        return E_INVALIDARG;
    case kShortAnswerDecoratorAnswer: {
        CAtlString value;
        if (!ShortAnswerDecoratorReadText(property, value))
            return E_INVALIDARG;
        // An unchanged answer stops here, before the box is needed, so it succeeds even without
        // one and causes no layout or redraw.
        if (value == m_strAnswer)
            return S_OK;
        if (!m_pWrapped)
            return E_FAIL;
        CFontInfoProp font;
        // The font and position are read before the text changes: the font is passed on with the
        // new text, and the position is put back afterwards.
        m_pWrapped->GetProperty(&font);
        float l = 0, t = 0, r = 0, b = 0;
        get_RawPosition(&l, &t, &r, &b);
        // SetText is given a separate copy, so m_strAnswer later receives the value exactly as it
        // arrived.
        CAtlString shown = value;
        CTextHelper::SetText(m_pWrapped, shown, &font.m_Value, ShortAnswerDecoratorExtent(r - l),
            ShortAnswerDecoratorExtent(b - t), true);
        // The box keeps its place and size whatever the text's layout.
        m_pWrapped->put_RawPosition(l, t, r, b, true);
        FollowWrappedRectangle();
        m_strAnswer = value;
        NotifyRedrawNeeded();
        return S_OK;
    }
    case kShortAnswerDecoratorResponse: {
        CAtlString value;
        if (!ShortAnswerDecoratorReadText(property, value))
            return E_INVALIDARG;
        // Unlike the answer, a response is only stored and leaves the box's text alone. A redraw
        // is requested only if it differs.
        if (value != m_strResponse) {
            m_strResponse = value;
            NotifyRedrawNeeded();
        }
        return S_OK;
    }
    default:
        return CQuestionChoiceDecorator::PutProperty(property);
    }
}

void CShortAnswerDecorator::NotifyRedrawNeeded()
{
    if (!m_pRedrawAdvise)
        return;
    CLongProp token { PROPERTYID(kShortAnswerDecoratorRedrawToken) };
    // The qualified call goes straight to CAnnotationBase, bypassing the GetProperty override in
    // this class.
    CAnnotationBase::GetProperty(&token);
    m_pRedrawAdvise->RequestRedraw(unsigned(token.m_Value));
}

// Saved form

HRESULT CShortAnswerDecorator::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // Both checks come before startElement, so a refused save writes nothing at all.
    if (!m_pWrapped)
        return E_FAIL;
    writer->startElement("g");
    writer->WriteTextAttribute("class", m_bNumeric ? "shortanswernumeric" : "shortanswer");
    writer->WriteTextAttributeW("xml:id", GetId().GetString());
    writer->WriteBOOLAttribute("language_direction", m_bLanguageDirection);
    const HRESULT box = m_pWrapped->SaveToXML(flavour, writer, index);
    // Closed either way, so that what the writer holds stays well formed.
    writer->endElement("g");
    // Any success code from the box, S_FALSE included, is reported as plain S_OK.
    return FAILED(box) ? box : S_OK;
}

HRESULT CShortAnswerDecorator::LoadFromXML(TiXmlElement* element)
{
    CComPtr<IAnnotation4Base> box = CreateAnnotationObject(ANNOTATION_TEXT, nullptr);
    // Without a new box or an element nothing has been changed yet, so the current box stays in
    // place and the call still returns S_OK.
    if (!box || !element)
        return S_OK;
    m_pWrapped = box;
    // The old box leaves the list before the new one is added, so loading again replaces the box
    // and the list does not grow.
    if (m_Annotations.GetCount() > 1)
        m_Annotations.RemoveAt(1);
    m_Annotations.Add(box);
    m_bLanguageDirection = ShortAnswerDecoratorReadDirection(element);
    // The identifier written with the box, kept as every object keeps its
    // own: a new one at each read would change the page at every save.
    CAtlString id;
    if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNodeW(element, "xml:id", id, CAtlString()))) {
        // The identifier read is always remembered in m_strLoadedId, but it becomes the object's
        // own only when no new one is called for and it is not empty.
        m_strLoadedId = id;
        if (!isNewGuidNeeded() && !id.IsEmpty())
            m_strId = id;
    }
    // A box in a shape is read from the whole element; a plain text box
    // (style 0) from its own, which the text reader would not look for.
    TiXmlElement* inner = element->FirstChildElement();
    box->LoadFromXML(inner && std::strcmp(inner->Value(), "text") == 0 ? inner : element);
    // Has to follow the load, which is what gives the new box its position.
    FollowWrappedRectangle();
    return S_OK;
}

// Geometry and drawing

tagRECT CShortAnswerDecorator::get_RedrawRect(bool, float scale)
{
    return m_pWrapped ? m_pWrapped->get_RedrawRect(false, scale) : tagRECT { 0, 0, 0, 0 };
}

// The rectangle covers mark and box together, and the mark's room is taken from the box's left
// side. With a mark 13 wide, a rectangle from (100, 50) to (300, 90) puts the box from x 118 to
// 300 and the mark from (100, 70) to (113, 83).
HRESULT CShortAnswerDecorator::put_RawPosition(
    float left, float top, float right, float bottom, bool moveOrigin)
{
    if (!m_pWrapped)
        return E_FAIL;
    IAnnotation4Base* mark = FeedbackMark();
    float width = 0;
    if (mark) {
        RectF r;
        mark->get_RawPosition(&r);
        width = r.Width;
    }
    // The gap separates the mark from the box; without a mark the box
    // stays where it is put, so that putting back what was read moves
    // nothing.
    const float boxLeft = mark ? left + width + 5 : left;
    const HRESULT placed = m_pWrapped->put_RawPosition(boxLeft, top, right, bottom, true);
    // Leaving here keeps the mark where it was, so it does not move without its box.
    if (FAILED(placed))
        return placed;
    FollowWrappedRectangle();
    if (mark) {
        // The mark's top edge, not its centre, is set at the box's middle height. Its width serves
        // as its height too, which makes it square.
        const float middle = (top + bottom) / 2;
        mark->put_RawPosition(left, middle, left + width, middle + width, moveOrigin);
    }
    return S_OK;
}

HRESULT CShortAnswerDecorator::put_RawPosition(RectF rect)
{
    return put_RawPosition(rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height, true);
}

HITTEST CShortAnswerDecorator::HitTestAnnotationAgainstPoint(
    PointF point, float scale, unsigned long long mask, CAtlString& target)
{
    // The selection and highlight methods below test the same decision, so a passive question can
    // neither be hit nor show as selected.
    if (ShortAnswerDecoratorHasDecision(Voxtal::SuiteFeatures::PassiveShortAnswerBox))
        return HITTEST_NONE;
    return CAnnotationBase::HitTestAnnotationAgainstPoint(point, scale, mask, target);
}

HRESULT CShortAnswerDecorator::DrawAnnotation(const Context& context, RectF clip, bool flag, float scale)
{
    // With decorations turned off the box is skipped as well as the mark, and the call still
    // counts as a success.
    if (!ShortAnswerDecoratorHasDecision(Voxtal::SuiteFeatures::DrawQuestionDecorations))
        return S_OK;
    // The mark is drawn first, so the box lies on top where they overlap. If the mark fails, the
    // box is not drawn.
    if (IAnnotation4Base* mark = FeedbackMark()) {
        const HRESULT drawn = mark->DrawAnnotation(context, clip, flag, scale);
        if (FAILED(drawn))
            return drawn;
    }
    return m_pWrapped ? m_pWrapped->DrawAnnotation(context, clip, flag, scale) : E_FAIL;
}

HRESULT CShortAnswerDecorator::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active, Color)
{
    if (ShortAnswerDecoratorHasDecision(Voxtal::SuiteFeatures::PassiveShortAnswerBox))
        return S_OK;
    if (!m_pWrapped || !context)
        return E_FAIL;
    // The frame follows the box's own rectangle and rotation, leaving out the mark. The caller's
    // colour is not used.
    RectF box;
    m_pWrapped->get_RawPosition(&box);
    CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(box, m_pWrapped->get_Rotation(), context, scale,
        HITTEST(mask), active, false, false, false, false, nullptr, nullptr);
    return S_OK;
}

HRESULT CShortAnswerDecorator::DrawAnnotationHighlight(const Context& context, float scale)
{
    if (ShortAnswerDecoratorHasDecision(Voxtal::SuiteFeatures::PassiveShortAnswerBox))
        return S_OK;
    if (!m_pWrapped || !context)
        return E_FAIL;
    const RectF r = get_RedrawRectF();
    const GXSolidBrush blue(Color(0xFFA8D3FFu));
    const GXSolidBrush white(Color(0xFFFFFFFFu));
    // The order makes the border: blue is filled 5 units beyond each side, then white covers the
    // middle. For a rectangle at (100, 100) sized 200 by 50, blue starts at (95, 95) and measures
    // 210 by 60.
    context->FillRectangle(&blue, RectF(r.X - 5, r.Y - 5, r.Width + 10, r.Height + 10));
    context->FillRectangle(&white, r);
    return S_OK;
}

void CShortAnswerDecorator::GoingOutOfScope()
{
    // Once this is cleared, NotifyRedrawNeeded returns without doing anything, so later property
    // changes request no redraw. The box itself is kept.
    m_pRedrawAdvise = nullptr;
    if (m_pWrapped)
        m_pWrapped->GoingOutOfScope();
}

// Children

CComPtr<IAnnotation4Base> CShortAnswerDecorator::GetSubAnnotationByIndex(unsigned int index)
{
    // A bad index throws, unlike the many methods here that report failure through an HRESULT, so
    // callers must stay within the child count.
    if (index >= m_Annotations.GetCount())
        throw std::out_of_range("short-answer child index");
    return m_Annotations[index];
}

int CShortAnswerDecorator::GetIndexForAnnotation(IAnnotation4Base* annotation)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
        if (m_Annotations[i].p == annotation)
            return int(i);
    // An annotation that is not a child also gives 0, the same as the first child, so 0 alone does
    // not prove membership.
    return 0;
}

// Replaces the box and never adds a child: index 1 is the only one accepted, and the list keeps
// its length.
HRESULT CShortAnswerDecorator::InsertAnnotation(IAnnotation4Base* annotation, int index)
{
    if (index != 1 || !annotation)
        return E_INVALIDARG;
    if (m_Annotations.GetCount() < 2)
        throw std::out_of_range("short-answer decorator without its box");
    if (!m_Annotations[1])
        return S_OK;
    // The list entry and m_pWrapped are changed together; otherwise callers walking the children
    // would see one box while drawing and saving used another.
    m_Annotations[1] = annotation;
    m_pWrapped = annotation;
    FollowWrappedRectangle();
    return S_OK;
}
