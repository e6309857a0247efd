// Reading a page's SVG form back into its description. Lenient: missing
// values take defaults, out-of-range ones are clamped, and elements that do
// not turn into objects are skipped.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CCLocaleScope.h"
#include "CDecompressedFileWrapper.h"
#include "CQuestionUtilities.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "CXMLLogger.h"
#include "GXBrushHelper.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "ITempFileManager.h"
#include "LessonXmlBudget.h"
#include "MixedRealityHotspot.h"
#include "TiXmlHelper.h"
#include "xmlpage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tinyxml.h>

namespace {

// The texts the element reader is handed with every attribute read.
namespace TemplateInfoReaderText {

const CAtlString XMLDescriptionTextureFill(
    L"Class parameter, checks for the attribute value is st_brush or not.");
const CAtlString XMLDescriptionGroupDetails(
    L"Class parameter, checks for the attribute value e.g.'protected', 'foreground'.");
const CAtlString XMLDescriptionQuestion(
    L"Class parameter, checks for the attribute value is question or not.");
const CAtlString XMLDescriptionQuestionYN(
    L"Class parameter, checks for the attribute value is questionchoice or not.");
const CAtlString XMLDescriptionQuestionEllipse(
    L"Class parameter, checks for the attribute value is group or not.");
const CAtlString XMLDescriptionNumeric(
    L"Class parameter, checks for the attribute value e.g.'shortanswernumeric', 'shortanswer'.");
const CAtlString XMLDescriptionID(
    L"st_id parameter of rect annotations, used to select the background brush.");
const CAtlString XMLDescriptionStyle(L"style parameter of rect annotation, used to set the brush style.");
const CAtlString XMLDescriptionPatternID(
    L"id parameter, used to specify the different patterns applied to the page. Valid values are "
    L"\u2018TopLeftPattern\u2019, \u2019TopPattern\u2019, \u2019LeftPattern\u2019, \u2019MainPattern\u2019, "
    L"\u2019RepeatingPattern\u2019 etc.");
const CAtlString XMLDescriptionPatternWidth(
    L"width parameter, used to specify the width of the patterns applied to the page.");
const CAtlString XMLDescriptionPatternHeight(
    L"height parameter, used to specify the height of the patterns applied to the page.");
const CAtlString XMLDescriptionWidth(L"width parameter, used to specify the page width.");
const CAtlString XMLDescriptionGUID(L"xml:id parameter, used to specify the GUID of the page.");
const CAtlString XMLDescriptionFillColor(
    L"fill parameter, used to set the color in solid brush for background fill.");
const CAtlString XMLDescriptionShadeType(L"shadetype parameter, specifies the shade type used on the page.");
const CAtlString XMLDescriptionShadeLeft(
    L"shadeleft parameter, used to specify the left position of Screen shade.");
const CAtlString XMLDescriptionShadeRight(
    L"shaderight parameter, used to specify the right position of Screen shade.");
const CAtlString XMLDescriptionShadeTop(
    L"shadetop parameter, used to specify the top position of Screen shade.");
const CAtlString XMLDescriptionShadeBottom(
    L"shadebottom parameter, used to specify the bottom position of Screen shade.");
const CAtlString XMLDescriptionFormat(
    L"format parameter, specifies the format of the QuestionText. e.g. \u2018choice\u2019, "
    L"\u2019trueorfalse\u2019, \u2019yesorno\u2019, \u2019selection\u2019 etc.");

} // namespace TemplateInfoReaderText

// The fixed width of the page model. ReadPageFromXML scales objects down to it when a file claims
// a wider page, and the horizontal shade edges are clamped to it.
constexpr long kPageReaderWidth = 800;
constexpr long kPageReaderDefaultHeight = 600;
constexpr long kPageReaderMaxHeight = long(kTemplateInfoMaxPageExtent);
// Height of the empty answer box that CheckIfOldVersionNumericQuestion adds below an old
// short-answer question.
constexpr float kPageReaderAnswerBoxHeight = 37.0f;

// An integer attribute as the 32-bit value files hold; false, value
// untouched, when missing or empty.
bool PageReaderInt(TiXmlElement* element, const char* name, long& value, const CAtlString& description)
{
    // Read into a local first, so that a failed read leaves the caller's default in place. Callers
    // rely on this by setting the default before the call.
    long read = 0;
    if (FAILED(CXMLElementReader::GetLongAttributeFromNode(element, name, &read, description)))
        return false;
    // Keeps the low 32 bits and reads them as signed: 4294967295 becomes -1, while 600 stays 600.
    value = long(int32_t(uint32_t(uint64_t(read))));
    return true;
}

// A length that is held at a limit afterwards, read whole: cut to 32 bits,
// "4294967896" would read as 600 and pass the limit. Numbers beyond 64 bits
// read as the largest (or smallest) one. False, value untouched, when
// missing or empty.
bool PageReaderExtent(TiXmlElement* element, const char* name, long& value)
{
    const char* text = element->Attribute(name);
    if (!text || !*text)
        return false;
    // Parsed in a fixed C locale, so the user's settings have no influence. Reading stops at the
    // first character that is not a digit: "600px" gives 600, and "abc" gives 0 and still returns
    // true.
    value = long(strtoll_l(text, nullptr, 10, CCLocaleScope::CLocale()));
    return true;
}

CAtlStringA PageReaderClass(TiXmlElement* element, const CAtlString& description)
{
    // A missing class and an empty one both give an empty string, so callers can compare the
    // result directly.
    CAtlStringA value;
    if (FAILED(CXMLElementReader::GetTextAttributeFromNode(element, "class", value, description)))
        value.Empty();
    return value;
}

bool PageReaderNameIs(TiXmlElement* element, const char* name)
{
    // Compares without regard to case, unlike the test for "a" in ReadIndividualAnnotation.
    return CAtlStringA(element->Value()).CompareNoCase(name) == 0;
}

// Children that are elements; text, comments and the like are not.
void PageReaderChildElements(TiXmlElement* element, CAtlArray<TiXmlElement*>& children)
{
    for (TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        children.Add(child);
}

void PageReaderBackground(CTemplateInfo& page, TiXmlElement* rect)
{
    using namespace TemplateInfoReaderText;
    // Tries three sources in turn: a fill colour, then a style that names a stored brush, then
    // opaque white. Whichever is used, the page ends up with a brush.
    unsigned int colour = 0;
    if (SUCCEEDED(
            CXMLElementReader::GetColorAttributeFromNode(rect, "fill", &colour, XMLDescriptionFillColor))) {
        page.m_Brush.m_BrushType = GXBrushConfigure::Solid;
        // "none" (all bits set) is opaque white like any other colour.
        page.m_Brush.m_SolidBrush.m_Color = Color(
            255, uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF));
        long id = 0;
        // Only a usable identifier raises the registry's counter; "-1" or the
        // largest value would make later identifiers wrap into used ones.
        if (PageReaderInt(rect, "st_id", id, XMLDescriptionID))
            page.m_Brush.m_ID = GXBrushHelper::TakeIDFromFile(id);
        else
            page.m_Brush.m_ID = GXBrushHelper::GetNextAvailableID(false);
        return;
    }
    CAtlString style;
    if (SUCCEEDED(CXMLElementReader::GetTextAttributeFromNodeW(rect, "style", style, XMLDescriptionStyle))
        && !style.IsEmpty()) {
        // The style holds a reference such as "fill:url(#name)". The lookup can succeed just for
        // brushes that are already loaded, which is why ReadPageFromXML reads the annotations, and
        // with them the brush definitions, first.
        const CAtlString key = GXBrushHelper::GetSVGFillStyleID(style);
        if (!key.IsEmpty() && GXBrushHelper::QueryBrush(key, page.m_Brush))
            return;
    }
    page.m_Brush.m_BrushType = GXBrushConfigure::Solid;
    page.m_Brush.m_SolidBrush.m_Color = Color(0xFFFFFFFFu);
    page.m_Brush.m_ID = GXBrushHelper::GetNextAvailableID(false);
}

} // namespace

HRESULT CTemplateInfo::ReadPageFromSVGFile(const COrvanFilePath& file, bool informationOnly)
{
    if (file.IsEmptyPath())
        return E_FAIL;
    // The wrapper yields the name of the file to read, and the size check, the budget check and
    // the parser all use that name. It stays in scope until the page has been read.
    CDecompressedFileWrapper opened(file);
    const COrvanFilePath readable(opened.GetFileName());
    const uint32_t size = readable.GetFileSize();
    // An empty file and the all-ones size are both refused before any parsing starts.
    if (size == 0 || size == 0xFFFFFFFFu)
        return E_FAIL;
    // Parsed whole, a page of repeated tags costs gigabytes.
    if (!LessonXmlBudget::FileWithinBounds(readable))
        return E_INVALIDARG;

    // Looks beside the file the caller named and not beside the readable one, which may lie in
    // another folder.
    if (m_pTempFileManager
        && file.GetDirectoryPath().CreateFilePath(CAtlString(L"metadata.rdf")).FileExists())
        m_pTempFileManager->setHadRdf(true);

    // The document owns all its elements, so the raw element pointers used during reading are
    // valid just as long as it lives. It is kept until ReadPageFromXML has returned.
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    const HRESULT parsed = TiXmlHelper::InitializeTiXmlDocumentFromFile(document, readable);
    if (FAILED(parsed))
        return parsed;
    TiXmlElement* root = document->RootElement();
    if (!root)
        return E_FAIL;
    // informationOnly travels as the second flag down to CreateAnnotationFromXMLNode. The first
    // flag is false for pages read from a file.
    return ReadPageFromXML(root, false, informationOnly);
}

HRESULT CTemplateInfo::ReadPageFromXML(TiXmlElement* element, bool first, bool second)
{
    using namespace TemplateInfoReaderText;
    if (!element)
        return E_INVALIDARG;
    // Matched by EndObjectLoad at the end. There is no return between the two, and a new one would
    // have to close the log entry first.
    CXMLLogger::BeginObjectLoad(CAtlStringA("Page"), CAtlStringA("The page root element"));

    long width = kPageReaderWidth;
    PageReaderInt(element, "width", width, TemplateInfoReaderText::XMLDescriptionWidth);
    long height = kPageReaderDefaultHeight;
    // Read whole and then capped, while the width above goes through the 32-bit reading. A height
    // that is missing or empty stays at 600.
    PageReaderExtent(element, "height", height);
    // The page model never holds a higher page; a claimed height of billions
    // would have every drawing tile the repeating piece billions of times.
    m_nPageHeight = std::min(height, kPageReaderMaxHeight);

    CAtlString id;
    if (FAILED(CXMLElementReader::GetTextAttributeFromNodeW(element, "xml:id", id, XMLDescriptionGUID)))
        id.Empty();
    m_strPageID = id;

    // Cleared first, because the object may already describe another page and a file without
    // "shadetype" must not inherit that page's shade.
    m_nShadeType = 0;
    m_rcScreenShade = CRect(0, 0, 0, 0);
    long shadeType = 0;
    if (PageReaderInt(element, "shadetype", shadeType, XMLDescriptionShadeType)) {
        m_nShadeType = int(shadeType);
        // std::clamp needs a lower bound no greater than the upper one. The height can still be
        // negative here, since it is corrected further down, so the limit is raised to 0.
        const long bottomLimit = std::max(0L, m_nPageHeight);
        // A missing edge reads 0, not the edge read before it.
        long edge = 0;
        PageReaderInt(element, "shadeleft", edge, XMLDescriptionShadeLeft);
        // An edge of 900 becomes 800 and one of -5 becomes 0. The clamped value also fits an int,
        // so the cast loses nothing.
        m_rcScreenShade.left = int(std::clamp(edge, 0L, kPageReaderWidth));
        edge = 0;
        PageReaderInt(element, "shaderight", edge, XMLDescriptionShadeRight);
        m_rcScreenShade.right = int(std::clamp(edge, 0L, kPageReaderWidth));
        edge = 0;
        PageReaderInt(element, "shadetop", edge, XMLDescriptionShadeTop);
        m_rcScreenShade.top = int(std::clamp(edge, 0L, bottomLimit));
        edge = 0;
        PageReaderInt(element, "shadebottom", edge, XMLDescriptionShadeBottom);
        m_rcScreenShade.bottom = int(std::clamp(edge, 0L, bottomLimit));
    }

    if (TiXmlElement* hotspots = element->FirstChildElement("mixedreality_hotspot")) {
        if (!m_pHotspots)
            m_pHotspots.reset(new CMixedRealityHotspot);
        m_pHotspots->LoadFromXML(hotspots);
    }

    // Heights up to 199 are replaced by 600, which also covers zero, negative numbers and text
    // that is not a number. A height of 200 is kept.
    if (m_nPageHeight <= 199)
        m_nPageHeight = kPageReaderDefaultHeight;
    if (width < 0)
        width = kPageReaderWidth;

    // Both layers are filled through raw out-pointers, which overwrite what they point to without
    // releasing it. The old references therefore have to be given up first.
    m_pNonRepeatingLayer.Release();
    m_pRepeatingLayer.Release();
    // New objects are appended to whatever the array already holds. This mark lets the scaling at
    // the end leave the earlier ones alone.
    const size_t firstRead = m_arrAnnotations.GetCount();
    ReadAnnotationsFromPage(m_pTempFileManager, element, m_arrAnnotations, &m_pNonRepeatingLayer,
        &m_pRepeatingLayer, first, second);
    CQuestionUtilities::ChangeQuestionChoicesToMatchFormat(m_arrAnnotations);

    // Comes after ReadAnnotationsFromPage, because that call loads the brush definitions which a
    // style on this rect may name. Just the first rect directly under the root is taken as the
    // background.
    if (TiXmlElement* rect = element->FirstChildElement("rect"))
        PageReaderBackground(*this, rect);

    // Title, snap data and script are replaced just when their element is present. Otherwise the
    // page keeps the values it had.
    if (TiXmlElement* title = element->FirstChildElement("title")) {
        CAtlString text;
        CXMLElementReader::GetElementValueW(title, text);
        m_strTitle = text;
    }
    if (TiXmlElement* snap = element->FirstChildElement("snapto")) {
        if (!m_pPageSnap)
            m_pPageSnap.reset(new CPageSnap);
        CAtlArray<TiXmlElement*> targets;
        PageReaderChildElements(snap, targets);
        m_pPageSnap->LoadFromXML(targets);
    }
    if (TiXmlElement* script = element->FirstChildElement("script")) {
        CAtlString text;
        CXMLElementReader::GetElementValueW(script, text);
        m_strScript = text;
    }

    if (width > kPageReaderWidth) {
        // A file with width 1600 gives a factor of 0.5, so an object read at x = 1000 belongs at
        // 500 on the 800 wide page. Narrower files are not enlarged.
        const float factor = float(kPageReaderWidth) / float(width);
        for (size_t i = firstRead; i < m_arrAnnotations.GetCount(); ++i)
            if (m_arrAnnotations[i])
                CAnnotationManipulator::ScaleAnnotation(m_arrAnnotations[i], factor);
    }

    CXMLLogger::EndObjectLoad();
    return S_OK;
}

HRESULT ReadAnnotationsFromPage(ITempFileManager* workingSet, TiXmlElement* svg, CAnnotationArray& objects,
    IAnnotation4Base** corner, IAnnotation4Base** repeating, bool first, bool second)
{
    using namespace TemplateInfoReaderText;
    if (!svg)
        return E_INVALIDARG;
    // The brush registry is prepared before anything is read: a new page is begun, the file
    // manager is attached, and the definitions directly under the root are loaded. Objects and the
    // background may refer to these brushes.
    GXBrushHelper::BeginPage();
    GXBrushHelper::AttachTempFileManager(workingSet);
    ReadFillStyle(svg);

    CAtlArray<TiXmlElement*> children;
    PageReaderChildElements(svg, children);
    for (size_t i = 0; i < children.GetCount(); ++i) {
        TiXmlElement* child = children[i];
        const CAtlStringA group = PageReaderClass(child, XMLDescriptionGroupDetails);
        // The protected group is read for its patterns alone and goes into the two layers. The
        // continue keeps its other content, such as the rects that display the patterns, from
        // becoming ordinary page objects.
        if (group == "protected") {
            if (TiXmlElement* defs = child->FirstChildElement("defs"))
                ReadPLAnnotationsFromXML(workingSet, defs, corner, repeating);
            continue;
        }
        // A group can carry brush definitions of its own. They are loaded before its elements,
        // which may refer to them.
        ReadFillStyle(child);
        CAtlArray<TiXmlElement*> elements;
        PageReaderChildElements(child, elements);
        ReadAnnotationListFromXML(workingSet, elements, objects, first, second);
        // Runs after the group's elements have been read, because the check places its box below
        // the last object in the list.
        if (group == "foreground")
            CheckIfOldVersionNumericQuestion(child, objects, workingSet);
    }
    return S_OK;
}

HRESULT ReadFillStyle(TiXmlElement* element)
{
    using namespace TemplateInfoReaderText;
    // Loads defs elements that are direct children and have exactly the class "st_brush". Other
    // defs, such as those holding patterns, are passed over. A null element counts as nothing to
    // load.
    if (!element)
        return S_OK;
    for (TiXmlElement* defs = element->FirstChildElement("defs"); defs;
         defs = defs->NextSiblingElement("defs"))
        if (PageReaderClass(defs, XMLDescriptionTextureFill) == "st_brush")
            GXBrushHelper::LoadFromXML(defs);
    return S_OK;
}

HRESULT ReadAnnotationListFromXML(ITempFileManager* workingSet,
    CAtlArray<TiXmlElement*, CElementTraits<TiXmlElement*>>& elements, CAnnotationArray& objects, bool first,
    bool second)
{
    // The result of each element is not passed on, so one that cannot be turned into an object
    // leaves a gap but does not keep the rest of the page from loading.
    for (size_t i = 0; i < elements.GetCount(); ++i)
        ReadIndividualAnnotation(workingSet, elements[i], objects, first, second);
    return S_OK;
}

HRESULT ReadIndividualAnnotation(
    ITempFileManager* workingSet, TiXmlElement* element, CAnnotationArray& objects, bool first, bool second)
{
    if (!element)
        return E_INVALIDARG;
    // A link element makes no object. Its target is stored as property 9 of the object read last,
    // so the order of elements in the file decides which object receives the link.
    if (CAtlStringA(element->Value()) == "a") {
        CAtlString link;
        const HRESULT read
            = CXMLElementReader::GetTextAttributeFromNodeW(element, "xlink:href", link, CAtlString());
        if (FAILED(read))
            return read;
        // The link belongs to the object before it; before any object there
        // is none to give it to.
        if (!link.IsEmpty() && !objects.IsEmpty() && objects[objects.GetCount() - 1])
            objects[objects.GetCount() - 1]->PutProperty(CStringProp(PROPERTYID(9), link));
        return S_OK;
    }
    // Defs are skipped here because ReadFillStyle and ReadPLAnnotationsFromXML deal with them.
    if (PageReaderNameIs(element, "#text") || PageReaderNameIs(element, "defs"))
        return S_OK;

    CComPtr<IAnnotation4Base> object;
    const HRESULT made
        = CXMLAnnotationHelper::CreateAnnotationFromXMLNode(element, workingSet, &object, first, second);
    // A call that reports success without handing over an object counts as a failure too, so no
    // null entry is added to the list.
    if (FAILED(made) || !object)
        return FAILED(made) ? made : E_FAIL;
    objects.Add(object);
    return S_OK;
}

void FlattenGroupIfNecessaryAndAddToList(IAnnotation4Base* object, CComPtr<IAnnotation4List>& target)
{
    if (!object || !target)
        return;
    // A collection hands over its members instead of being inserted itself, which avoids a group
    // within a group when several patterns end up in one layer. If it does not offer the list
    // interface, it is inserted whole.
    if (CAnnotationManipulator::IsCollectionAnnotation(object)) {
        CComPtr<IAnnotation4List> group;
        if (SUCCEEDED(object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&group.p)))
            && group) {
            target->InsertAnnotations(group);
            return;
        }
    }
    target->InsertAnnotation(object, -1);
}

HRESULT ReadPLAnnotationsFromXML(
    ITempFileManager* workingSet, TiXmlElement* defs, IAnnotation4Base** corner, IAnnotation4Base** repeating)
{
    using namespace TemplateInfoReaderText;
    if (!defs)
        return E_INVALIDARG;
    // Two groups gather the content, since several patterns can belong to the same layer:
    // "LeftPattern" and "MainPattern" both go into the repeating one. The results are handed out
    // at the end, so an early return leaves the caller's pointers untouched.
    CComPtr<IAnnotation4List> cornerGroup = CreateCollectionObject(workingSet);
    CComPtr<IAnnotation4List> repeatingGroup = CreateCollectionObject(workingSet);
    if (!cornerGroup || !repeatingGroup)
        return E_FAIL;

    for (TiXmlElement* pattern = defs->FirstChildElement(); pattern;
         pattern = pattern->NextSiblingElement()) {
        if (PageReaderNameIs(pattern, "#text"))
            continue;
        CAtlStringA id;
        const HRESULT read
            = CXMLElementReader::GetTextAttributeFromNode(pattern, "id", id, XMLDescriptionPatternID);
        // A pattern whose id cannot be read ends the whole call, whereas a pattern without
        // content, or with content that makes no object, is just skipped.
        if (FAILED(read))
            return read;
        // Just the first child element of a pattern is read, so its content has to be wrapped in a
        // single element.
        TiXmlElement* content = pattern->FirstChildElement();
        if (!content)
            continue;
        CComPtr<IAnnotation4Base> object;
        if (FAILED(
                CXMLAnnotationHelper::CreateAnnotationFromXMLNode(content, workingSet, &object, false, false))
            || !object)
            continue;
        // Ids are compared without regard to case and include older names. "TopPattern" is
        // accepted but its object is dropped. Any other id ends the call with E_INVALIDARG, and
        // neither layer is delivered.
        if (id.CompareNoCase("TopLeftPattern") == 0 || id.CompareNoCase("NonRepeatingPattern") == 0)
            FlattenGroupIfNecessaryAndAddToList(object, cornerGroup);
        else if (id.CompareNoCase("LeftPattern") == 0 || id.CompareNoCase("MainPattern") == 0
            || id.CompareNoCase("RepeatingPattern") == 0)
            FlattenGroupIfNecessaryAndAddToList(object, repeatingGroup);
        else if (id.CompareNoCase("TopPattern") != 0)
            return E_INVALIDARG;
    }

    const auto deliver = [](CComPtr<IAnnotation4List>& group, IAnnotation4Base** out) {
        if (!out)
            return;
        *out = nullptr;
        // An empty group is reported as null, so the page has no layer at all instead of one
        // without content. WritePageToXML depends on that when it decides whether to write the
        // protected element.
        if (group->GetCount() == 0)
            return;
        // QueryInterface adds a reference for the caller, so the object stays alive when the local
        // group pointer is released at the end of the function.
        group->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(out));
    };
    deliver(cornerGroup, corner);
    deliver(repeatingGroup, repeating);
    return S_OK;
}

HRESULT CheckIfOldVersionNumericQuestion(
    TiXmlElement* foreground, CAnnotationArray& objects, ITempFileManager* workingSet)
{
    using namespace TemplateInfoReaderText;
    // Old files can hold a short-answer question without an answer object after it. For these an
    // empty answer box is added below the last object. Content from a compact gallery item is left
    // as it is.
    if (!foreground || (workingSet && workingSet->isFromCompactGalleryItem()))
        return S_OK;
    for (TiXmlElement* element = foreground->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        // An element without "class" has no class, whatever came before it.
        if (PageReaderClass(element, XMLDescriptionQuestion) != "question")
            continue;
        TiXmlElement* metadata = element->FirstChildElement("votemetadata");
        TiXmlElement* questionText = metadata ? metadata->FirstChildElement("questiontext") : nullptr;
        // A question without this metadata ends the search through the whole group, not just for
        // this question. The same holds for the formats "numeric" and "fraction" below.
        if (!questionText)
            break;
        CAtlString format;
        if (FAILED(CXMLElementReader::GetTextAttributeFromNodeW(
                questionText, "format", format, XMLDescriptionFormat)))
            format.Empty();
        if (format == L"numeric" || format == L"fraction")
            break;
        // Other formats, including a missing one, which reads as empty, need no answer box, so the
        // search moves on to the next element.
        if (format != L"short-answer")
            continue;
        TiXmlElement* next = element->NextSiblingElement();
        // An answer object right after the question shows that the file already has what would be
        // added, so nothing more is done for this group.
        const CAtlStringA nextClass = next ? PageReaderClass(next, XMLDescriptionNumeric) : CAtlStringA();
        if (nextClass == "shortanswernumeric" || nextClass == "shortanswer")
            break;
        // The box is placed relative to the last object, so without one there is no position to
        // take.
        if (objects.IsEmpty() || !objects[objects.GetCount() - 1])
            continue;
        CComPtr<IAnnotation4Base> box = CQuestionUtilities::CreateQuestionShortQuestionAnnotation(
            CComPtr<IAnnotation4Base>(), true, SHORTANSWERCREATE_EMPTY_BOX);
        if (!box)
            continue;
        float left = 0, top = 0, right = 0, bottom = 0;
        objects[objects.GetCount() - 1]->get_RawPosition(&left, &top, &right, &bottom);
        float boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
        box->get_RawPosition(&boxLeft, &boxTop, &boxRight, &boxBottom);
        // The box spans from the common left margin to its own right edge and starts where the
        // last object ends. If that object's bottom is 240, the box runs from 240 to 277.
        box->put_RawPosition(
            CQuestionUtilities::LEFT_MARGIN, bottom, boxRight, bottom + kPageReaderAnswerBoxHeight, true);
        // The box is now the last object in the list, so a second box made in the same call goes
        // below this one.
        objects.Add(box);
    }
    return S_OK;
}
