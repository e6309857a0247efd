#include "CScrivPageModel.h"

#include "Assessment/AssessmentVocabulary.h"
#include "CAnnotationManipulator.h"
#include "CBasicLayoutManager.h"
#include "CBoolProp.h"
#include "CLayoutManager.h"
#include "CLongProp.h"
#include "CMathUtilities.h"
#include "CPositionProp.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CResourceManagerFactory.h"
#include "CScrivPageController.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CScrivletRdf.h"
#include "CScrivletTheme.h"
#include "CSnapPoint.h"
#include "CSnapRect.h"
#include "CSnapRectPtrProp.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTiXmlParseGuard.h"
#include "CVoxtalUtils.h"
#include "CXMLElementReader.h"
#include "Color.h"
#include "DrawTextHelper.h"
#include "GXBackingStore.h"
#include "GXBitmap.h"
#include "GXBrush.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "GalleryScratchFolder.h"
#include "GenUUID.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Graph2D.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IFlashAnnotation.h"
#include "IFlashPanel.h"
#include "IORVANXMLWriter.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageSelection.h"
#include "IScrivletThemeController.h"
#include "IThumbnailRedrawAdvisor.h"
#include "MixedRealityHotspot.h"
#include "PathNameFunctions.h"
#include "RESPONSE.h"
#include "SplitAttachmentLink.h"
#include "TruncateSaturated.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlSchema.h"
#include "drawpagehelper.h"
#include "tagSTUDENT.h"
#include "xmlpage.h"

#include <boost/make_shared.hpp>
#include <tinyxml.h>
#include <xercesc/dom/DOM.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <new>
#include <vector>

CAtlString g_csCorrectAnswerString(L"Correct answer: %s");
CAtlString g_csYourAnswerString(L"Your answer: %s");
CAtlString g_csCorrectString(L"Correct!");
CAtlString g_csAnonymousAnswersString(L"Names not remembered");
CAtlString g_csSkippedString(L"You skipped this question");
CAtlString g_csTheStudentsAnswerString(L"The student's answer:");
const CAtlString XMLDescriptionLabel(L"TBD");

void CScrivPageModel__SetQuestionMetadataStrings(const CAtlString& correctAnswer,
    const CAtlString& yourAnswer, const CAtlString& correct, const CAtlString& anonymousAnswers,
    const CAtlString& skipped, const CAtlString& theStudentsAnswer)
{
    g_csCorrectAnswerString = correctAnswer;
    g_csYourAnswerString = yourAnswer;
    g_csCorrectString = correct;
    g_csAnonymousAnswersString = anonymousAnswers;
    g_csSkippedString = skipped;
    g_csTheStudentsAnswerString = theStudentsAnswer;
}

namespace {

constexpr ANNOTATION_ID kPageModelNoId = 0xFFFFFFFFu;
// The page is 800 units wide and at most this high.
constexpr long kPageModelMaxHeight = 6000;
// The largest side of a page picture.
constexpr float kPageModelMaxPictureSide = 16384.0f;
// Room left below the lowest content when the page grows.
constexpr long kPageModelMargin = 30;

// Inserts a choice before the first one with a greater raw label, so equal
// labels keep the page's order.
void PageModelInsertChoice(CAnnotationArray& choices, IAnnotation4Base* choice)
{
    const int label = CQuestionUtilities::GetRawChoiceLabel(choice);
    for (size_t i = 0; i < choices.GetCount(); ++i) {
        if (CQuestionUtilities::GetRawChoiceLabel(choices[i]) > label) {
            choices.InsertAt(i, CComPtr<IAnnotation4Base>(choice));
            return;
        }
    }
    choices.Add(CComPtr<IAnnotation4Base>(choice));
}

// The left-hand, numbered piece of an ordering question.
bool PageModelIsLeftOrderingPiece(IAnnotation4Base* object)
{
    if (!object || int(object->GetAnnotationType()) != 25)
        return false;
    CPositionProp side;
    object->GetProperty(&side);
    return int(side.m_Value) == 1;
}

// The plain text of one sub-object (0 the number, 1 the text).
CAtlString PageModelSubObjectText(IAnnotation4Base* object, long index)
{
    CComPtr<IAnnotation4List> list;
    if (!object || FAILED(object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p)))
        || !list)
        return {};
    CComPtr<IAnnotation4Base> sub = list->GetSubAnnotationByIndex(unsigned(index));
    if (!sub)
        return {};
    CStringProp text(PROPERTYID(27));
    sub->GetProperty(&text);
    return text.m_Value;
}

xercesc::DOMElement* PageModelElement(xercesc::DOMNode* node)
{
    return node && node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE
        ? static_cast<xercesc::DOMElement*>(node)
        : nullptr;
}

const char16_t* PageModelResourceId(xercesc::DOMElement* element)
{
    return element ? Voxtal::XmlSchema::GetAttribute(
               element, u"voxtal:resourceid", Voxtal::Namespaces::Defaults, nullptr)
                   : u"";
}

xercesc::DOMElement* PageModelNamedChild(xercesc::DOMElement* element, const char16_t* name)
{
    if (!element)
        return nullptr;
    const Voxtal::XPathExpression found(
        element, name, Voxtal::XPathVariables::Empty, Voxtal::Namespaces::Defaults);
    return found;
}

// The start of a run: its submissions' "started", empty when missing.
Voxtal::StringBuffer PageModelStarted(xercesc::DOMElement* assessment)
{
    xercesc::DOMElement* submissions = PageModelNamedChild(assessment, u"voxtal:submissions");
    if (!submissions)
        return {};
    return Voxtal::StringBuffer(Voxtal::XmlSchema::GetAttribute(
        submissions, u"voxtal:started", Voxtal::Namespaces::Defaults, nullptr));
}

// Questions are laid out 144 units to the inch; choices sit this far in.
constexpr float kPageModelLayoutDpi = 144;
constexpr float kPageModelChoiceIndent = 36;
// The metadata block: lines after the first answer line and the student's
// answers under the heading are indented; a line's box is this high, the
// explanation is measured in a box without practical limit.
constexpr float kPageModelMetadataIndent = 10;
constexpr float kPageModelLineBox = 1000;
constexpr float kPageModelMeasureBox = 1000000000;
constexpr size_t kPageModelHistogramBars = 10;
constexpr int kPageModelHistogramLabel = 20;

// Formats whose answers are shown as numbers of the edition.
bool PageModelIsDisplayedAsNumber(const CAtlStringA& format)
{
    return format == "numeric" || format == "fraction" || format == "decimal" || format == "fractional";
}

// A host text with the value in place of its first "%s". Nothing else is
// read: host texts are templates, and as printf formats "%s%s" or "%n"
// would read past the one value.
CAtlString PageModelFillTemplate(const CAtlString& text, const CAtlString& value)
{
    const int at = text.Find(L"%s");
    if (at < 0)
        return text;
    return text.Left(at) + value + text.Mid(at + 2);
}

// Made-up student ids count up over the process.
int s_pageModelNextStudentId = 0;

// An attribute of a response, decoded from UTF-8; empty when missing.
CAtlString PageModelResponseAttribute(const TiXmlElement* response, const char* name)
{
    const char* value = response->Attribute(name);
    return value ? MakeWideStringFromUTF8String(CAtlStringA(value)) : CAtlString();
}

// Numeric and fraction questions have no choices to name.
bool PageModelIsNumberFormat(const CAtlStringA& format)
{
    return format == "numeric" || format == "fraction";
}

// The label a choice shows, from its attribute record; "TBD" without one.
CAtlString PageModelChoiceLabel(IAnnotation4Base* choice)
{
    CStringAProp record(PROPERTYID(76));
    choice->GetProperty(&record);
    TiXmlDocument parsed;
    CTiXmlParseGuard guard(false);
    if (record.m_Value.IsEmpty() || !guard.Parse(parsed, record.m_Value) || !parsed.FirstChildElement())
        return CAtlString(L"TBD");
    const char* label = parsed.FirstChildElement()->Attribute("label");
    if (!label)
        return CAtlString(L"TBD");
    return MakeWideStringFromUTF8String(CAtlStringA(label));
}

void PageModelWriteId(IAnnotation4Base* object, ANNOTATION_ID id)
{
    object->PutProperty(CLongProp(PROPERTYID(7), int64_t(id)));
}

bool PageModelReadGuid(IAnnotation4Base* object, CAtlString& guid)
{
    if (!object)
        return false;
    CStringProp value(PROPERTYID(71));
    if (FAILED(object->GetProperty(&value)))
        return false;
    guid = value.m_Value;
    return true;
}

// An object added to a z-order is never an infinite cloner.
void PageModelClearCloner(IAnnotation4Base* object)
{
    CBoolProp cloner(PROPERTYID(6), false);
    if (SUCCEEDED(object->GetProperty(&cloner)) && cloner.m_Value) {
        object->PutProperty(CBoolProp(PROPERTYID(6), false));
        object->PutProperty(CLongProp(PROPERTYID(5), 0));
    }
}

// The parts of a group, a question's choice or selection, a question text
// or a table; empty for other objects or when the list cannot be had.
CComPtr<IAnnotation4List> PageModelParts(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4List> parts;
    if (!object)
        return parts;
    const ANNOTATION_TYPE type = object->GetAnnotationType();
    if (type == 15)
        CAnnotationManipulator::GetSubAnnotationInTable(object, parts);
    else if (type == 5 || type == 14 || CAnnotationManipulator::IsChoiceOrSelectionAnnotation(type))
        parts = CAnnotationManipulator::MakeList(object);
    return parts;
}

// The object's bottom edge in whole units, at most the largest page height:
// sizes come from files, and a huge or infinite edge is no integer. False
// without a position or for NaN.
bool PageModelBottomEdge(IAnnotation4Base* object, long& bottom)
{
    float left = 0, top = 0, right = 0, edge = 0;
    if (!object || FAILED(object->get_RawPosition(&left, &top, &right, &edge)) || std::isnan(edge))
        return false;
    bottom = std::min(TruncateSaturated<long>(edge), kPageModelMaxHeight);
    return true;
}

CAtlString PageModelString(IAnnotation4Base* object, int property)
{
    CStringProp value { PROPERTYID(property) };
    object->GetProperty(&value);
    return value.m_Value;
}

// 0x00BBGGRR as an opaque 0xAARRGGBB colour.
uint32_t PageModelColorFromBgr(unsigned bgr)
{
    return 0xFF000000u | (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
}

bool PageModelRightToLeft()
{
    return CBasicLayoutManager::GUILang()->IsUIRightToLeft();
}

bool PageModelIsMeasuringTool(ANNOTATION_TYPE type)
{
    return type == ANNOTATION_PROTRACTOR || type == ANNOTATION_RULER || type == ANNOTATION_COMPASS;
}

// A filled title record: value 1, the title and nothing else.
void PageModelFillTitle(CVoxtalPageAttr& attributes, const CAtlString& title)
{
    if (!attributes.m_titlePage)
        attributes.m_titlePage = boost::make_shared<CVoxtalPageAttr::STitlePage>();
    CVoxtalPageAttr::STitlePage& record = *attributes.m_titlePage;
    record.number = 1;
    record.first = 0;
    record.second = 0;
    record.title = title;
    record.subject.Empty();
    record.topic.Empty();
    record.typeTitle.Empty();
}

bool PageModelIsPlayer(ANNOTATION_TYPE type)
{
    return type == 8 || type == 11 || type == 12;
}

// Objects a delta restore may replace by their backed-up instance; the
// others (Flash, video and Flash panel; table, graph table, 2-D graph,
// equation, group, choice or selection, question text) are compound or run
// on their own, and only move back. The type is asked once: a whole page
// goes through here.
bool PageModelIsPlainObject(IAnnotation4Base* object)
{
    const ANNOTATION_TYPE type = object->GetAnnotationType();
    switch (int(type)) {
    case 5:
    case 8:
    case 11:
    case 12:
    case 14:
    case 15:
    case 29:
    case 30:
    case 31:
        return false;
    default:
        return !CAnnotationManipulator::IsChoiceOrSelectionAnnotation(type);
    }
}

bool PageModelListHas(const CAtlArray<ANNOTATION_ID>& list, ANNOTATION_ID id)
{
    for (size_t i = 0; i < list.GetCount(); ++i) {
        if (list[i] == id)
            return true;
    }
    return false;
}

typedef CAtlMap<CAtlString, ANNOTATION_ID> PageModelGuids;

// The GUID of an id: the first entry of the map, in its iteration order,
// that holds the id. Walking the map for each id would make a pass over a
// whole page quadratic, so the first GUID of every id is indexed once.
// When a count of changes is given and has moved on (a listener changed the
// map meanwhile), the map is walked instead. A GUID found is valid until
// the map changes.
class PageModelGuidIndex {
public:
    explicit PageModelGuidIndex(const PageModelGuids& guids, const unsigned* changes = nullptr)
        : m_guids(guids)
        , m_changes(changes)
        , m_seen(changes ? *changes : 0)
    {
        m_first.reserve(guids.GetCount());
        for (POSITION pos = guids.GetStartPosition(); pos;) {
            const PageModelGuids::CPair* pair = guids.GetNext(pos);
            m_first.push_back(Entry { pair->m_value, pair });
        }
        // Stable: of several GUIDs of one id the first in map order leads.
        std::stable_sort(
            m_first.begin(), m_first.end(), [](const Entry& a, const Entry& b) { return a.id < b.id; });
    }

    const CAtlString* Find(ANNOTATION_ID id) const
    {
        if (!m_changes || *m_changes == m_seen) {
            const auto found = std::lower_bound(m_first.begin(), m_first.end(), id,
                [](const Entry& entry, ANNOTATION_ID wanted) { return entry.id < wanted; });
            if (found != m_first.end() && found->id == id)
                return &found->pair->m_key;
            return nullptr;
        }
        for (POSITION pos = m_guids.GetStartPosition(); pos;) {
            const PageModelGuids::CPair* pair = m_guids.GetNext(pos);
            if (pair->m_value == id)
                return &pair->m_key;
        }
        return nullptr;
    }

private:
    struct Entry {
        ANNOTATION_ID id;
        const PageModelGuids::CPair* pair;
    };
    const PageModelGuids& m_guids;
    const unsigned* m_changes;
    unsigned m_seen;
    std::vector<Entry> m_first;
};

} // namespace

CScrivPageModel::CScrivPageModel(CScrivletDocument* document, PAGE_ID id, const CAtlString& name)
    : m_document(document)
{
    // The lists start empty through their members.
    m_pageId = id;
    m_backgroundFill = 0xFFFFFF;
    m_pageGuid = GenUUID::NewId(CAtlString(L"page."));
    m_backgroundBrush.SetDefault();
    m_nonRepeatingPattern.Release();
    m_repeatingPattern.Release();
    m_pageHeight = 600;
    m_pageName = name;
    m_loadedPageName = name;
    m_shadeEdges = 0;
    m_screenShade = CRect(0, 0, 0, 0);
    m_lastShade = CRect(0, 0, 0, 0);
    m_oldShade = CRect(0, 0, 0, 0);
    m_multiSizeThumbnailWidth = 0;
    m_multiSizeThumbnailHeight = 0;
    m_thumbnailWidth = 80;
    // The bitmap is made when the thumbnail is first drawn: 19 KB a page
    // held from the start would make a lesson of many pages cost hundreds
    // of megabytes before any is shown.
    SynchronizeThumbnailBitmap();
    m_themeDesignPage = false;
    m_question.reset();
    m_toolBoundary = 0;
    m_backupToolBoundary = 0;
    m_mixedRealityMode = false;
}

CScrivPageModel::~CScrivPageModel()
{
    // Players let go of their windows and objects stop advising this page
    // before the lists drop their references.
    EmptyModel();
}

void CScrivPageModel::GetAnnotationIDArray(CAtlArray<ANNOTATION_ID>& ids)
{
    m_foregroundList.CopyTo(ids);
}

CAtlString CScrivPageModel::GetPageUrn()
{
    CAtlString urn = SCRIVLET_URN.get();
    urn += m_pageGuid;
    return urn;
}

CAtlString CScrivPageModel::getPageGuid()
{
    return m_pageGuid;
}

void CScrivPageModel::setNewPageGuid(const wchar_t* guid)
{
    m_pageGuid = guid ? CAtlString(guid) : GenUUID::NewId(CAtlString(L"page."));
}

unsigned CScrivPageModel::GetForegroundAnnotationCount()
{
    return unsigned(m_foregroundList.GetCount());
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetForegroundAnnotationByIndex(unsigned index)
{
    if (index >= m_foregroundList.GetCount())
        return {};
    return FindInMasterList(m_foregroundList[index]);
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetForegroundAnnotationByPoint(
    PointF point, float zoom, unsigned long long flags, HITTEST* hit, const CAtlArray<ANNOTATION_ID>* skip)
{
    const bool finite = std::isfinite(point.X) && std::isfinite(point.Y);
    for (size_t i = m_foregroundList.GetCount(); i-- > 0;) {
        if (i >= m_foregroundList.GetCount())
            continue;
        const ANNOTATION_ID id = m_foregroundList[i];
        if (skip && !skip->IsEmpty() && PageModelListHas(*skip, id))
            continue;
        CComPtr<IAnnotation4Base> object = FindInMasterList(id);
        if (!object)
            continue;
        // A point that is not finite hits nothing.
        HITTEST result = 1;
        if (finite) {
            CAtlString target;
            result = object->HitTestAnnotationAgainstPoint(point, zoom, flags, target);
        }
        if (hit)
            *hit = result;
        if (result != 1)
            return object;
    }
    return {};
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetForegroundAnnotationByPoint(PointF point, float zoom,
    unsigned long long flags, HITTEST* hit, ANNOTATION_TYPE type, const CAtlArray<ANNOTATION_ID>* skip)
{
    if (!std::isfinite(point.X) || !std::isfinite(point.Y))
        return {};
    for (size_t i = m_foregroundList.GetCount(); i-- > 0;) {
        if (i >= m_foregroundList.GetCount())
            continue;
        const ANNOTATION_ID id = m_foregroundList[i];
        if (skip && !skip->IsEmpty() && PageModelListHas(*skip, id))
            continue;
        CComPtr<IAnnotation4Base> object = FindInMasterList(id);
        if (!object)
            continue;
        const ANNOTATION_TYPE objectType = object->GetAnnotationType();
        if (objectType == type) {
            CAtlString target;
            const HITTEST result = object->HitTestAnnotationAgainstPoint(point, zoom, flags, target);
            if (result != 1) {
                if (hit)
                    *hit = result;
                return object;
            }
            continue;
        }
        CComPtr<IAnnotation4List> children;
        if (objectType == 15 || objectType == 29)
            CAnnotationManipulator::GetSubAnnotationInTable(object, children);
        else if (objectType == 5)
            object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&children.p));
        if (!children)
            continue;
        // The child's hit code stays here.
        HITTEST own = 1;
        if (CComPtr<IAnnotation4Base> child
            = children->GetSubAnnotationByPoint(point, zoom, flags, &own, type))
            return child;
    }
    return {};
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetForegroundAnnotationByPosition(
    PointF point, float zoom, ANNOTATION_TYPE type)
{
    for (size_t i = m_foregroundList.GetCount(); i-- > 0;) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (!object || object->GetAnnotationType() != type)
            continue;
        RectF raw;
        if (SUCCEEDED(object->get_RawPosition(&raw)) && raw.X == point.X && raw.Y == point.Y)
            return object;
    }
    return {};
}

unsigned CScrivPageModel::GetForegroundAnnotationIndex(IAnnotation4Base* object)
{
    return GetForegroundAnnotationIndex(GetAnnotationIDForAnn(object));
}

unsigned CScrivPageModel::GetForegroundAnnotationIndex(ANNOTATION_ID id)
{
    const size_t index = m_foregroundList.IndexOf(id);
    return index == size_t(-1) ? 0xFFFFFFFFu : unsigned(index);
}

unsigned CScrivPageModel::GetForegroundAnnotationIndex2(ANNOTATION_ID id)
{
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        if (m_foregroundList[i] == id)
            return unsigned(i);
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (!object)
            return 0xFFFFFFFFu;
        CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(object);
        if (list && list->HasAnnotation(id))
            return unsigned(i);
    }
    return 0xFFFFFFFFu;
}

bool CScrivPageModel::IsInForegroundList(ANNOTATION_ID id)
{
    return m_foregroundList.Has(id);
}

bool CScrivPageModel::HasAnnotationWithLinkOnPage(float zoom)
{
    for (unsigned i = 0; i < GetForegroundAnnotationCount(); ++i) {
        CComPtr<IAnnotation4Base> object = GetForegroundAnnotationByIndex(i);
        if (object && !GetLinkRedrawRect(object, zoom).IsRectEmpty())
            return true;
    }
    return false;
}

CRect CScrivPageModel::GetLinkRedrawRect(CComPtr<IAnnotation4Base> object, float zoom)
{
    if (!object)
        return CRect(0, 0, 0, 0);
    if (!PageModelString(object, 9).IsEmpty() || !PageModelString(object, 12).IsEmpty())
        return CRect(object->get_RedrawRect(false, zoom));
    if (object->GetAnnotationType() != 5)
        return CRect(0, 0, 0, 0);
    CRect linked(0, 0, 0, 0);
    if (CComPtr<IAnnotation4List> children = CAnnotationManipulator::MakeList(object)) {
        for (unsigned i = 0; i < children->GetCount(); ++i) {
            const CRect child = static_cast<IScrivPageModel*>(this)->GetLinkRedrawRect(
                children->GetSubAnnotationByIndex(i), zoom);
            CRect both;
            both.UnionRect(&linked, &child);
            linked = both;
        }
    }
    if (linked.IsRectEmpty())
        return linked;
    return CRect(object->get_RedrawRect(false, zoom));
}

void CScrivPageModel::GetAllAnnotations(CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    // The map's own order, which means nothing.
    for (POSITION pos = m_masterList.GetStartPosition(); pos;)
        objects.Add(m_masterList.GetNextValue(pos));
}

void CScrivPageModel::GetResponseAnnotations(CAtlArray<CComPtr<IAnnotation4Base>>& objects)
{
    m_masterList.GetResponseObjects(objects);
}

void CScrivPageModel::MergeForegroundAnnotations(
    const CAtlArray<ANNOTATION_ID>& removed, CAtlArray<ANNOTATION_ID>& wanted)
{
    for (size_t i = 0; i < wanted.GetCount();) {
        const ANNOTATION_ID id = wanted[i];
        if (!m_foregroundList.Has(id) && PageModelListHas(removed, id))
            wanted.RemoveAt(i);
        else
            ++i;
    }
    // Objects the caller did not know about keep their own place.
    for (size_t k = 0; k < m_foregroundList.GetCount(); ++k) {
        const ANNOTATION_ID id = m_foregroundList[k];
        if (PageModelListHas(wanted, id) || PageModelListHas(removed, id))
            continue;
        if (k <= wanted.GetCount())
            wanted.InsertAt(k, id);
        else
            wanted.Add(id);
    }
}

CComPtr<IAnnotation4Base> CScrivPageModel::FindInMasterList(ANNOTATION_ID id)
{
    CComPtr<IAnnotation4Base> object;
    m_masterList.Lookup(id, object);
    return object;
}

CComPtr<IAnnotation4Base> CScrivPageModel::AnnotationForGUID(CAtlString guid)
{
    ANNOTATION_ID id = kPageModelNoId;
    if (!m_guidMap.Lookup(guid, id))
        return {};
    return FindInMasterList(id);
}

bool CScrivPageModel::IsPageLinkOnPage(PAGE_ID target)
{
    // An empty id names no page; it would match every page link.
    if (target.IsEmpty())
        return false;
    const CAtlString prefix = CAtlString(L"page://") + target.GetText();
    for (size_t i = m_foregroundList.GetCount(); i-- > 0;) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (!object)
            continue;
        const CAtlString link = PageModelString(object, 9);
        if (link.GetLength() >= prefix.GetLength() && link.Left(prefix.GetLength()) == prefix)
            return true;
    }
    return false;
}

bool CScrivPageModel::IsAttachmentLinkOnPage(CAtlArray<CAtlString>& names)
{
    for (size_t i = m_foregroundList.GetCount(); i-- > 0;) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (!object)
            continue;
        CAtlString name;
        if (!SplitAttachmentLink(PageModelString(object, 9), &name) || name.IsEmpty())
            continue;
        for (size_t k = 0; k < names.GetCount(); ++k) {
            if (name.CompareNoCase(names[k]) == 0)
                return true;
        }
    }
    return false;
}

bool CScrivPageModel::IsActiveDownloadOnPage()
{
    return bool(NextPlaceholder(0).second);
}

void CScrivPageModel::ClearDownloadAnnotations(bool flag)
{
    CAtlArray<ANNOTATION_ID> cleared;
    for (auto found = NextPlaceholder(0); found.second; found = NextPlaceholder(found.first + 1)) {
        cleared.Add(GetAnnotationIDForAnn(found.second));
        CAnnotationManipulator::ClearDownloadProperties(found.second);
    }
    if (!flag)
        return;
    // The objects stay registered.
    for (size_t i = 0; i < cleared.GetCount(); ++i)
        RemoveFromForeground(cleared[i]);
}

bool CScrivPageModel::IsDownloadCancelConfirmationRequired()
{
    // A download no other placeholder shares, or one no longer registered.
    for (auto found = NextPlaceholder(0); found.second; found = NextPlaceholder(found.first + 1)) {
        if (CAnnotationManipulator::GetDownloadRefCount(found.second) <= 1)
            return true;
    }
    return false;
}

bool CScrivPageModel::CancelDownloadsIfNecessary()
{
    bool any = false;
    for (auto found = NextPlaceholder(0); found.second; found = NextPlaceholder(found.first + 1)) {
        any = true;
        CAnnotationManipulator::PerformDownloadAnnotationDelete(found.second);
    }
    return any;
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetProtectedNonRepeatingPattern()
{
    return m_nonRepeatingPattern;
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetProtectedRepeatingPattern()
{
    return m_repeatingPattern;
}

HRESULT CScrivPageModel::MoveAnnotationsToProtectedLayer()
{
    boost::shared_ptr<CTemplateInfo> page;
    GetTemplateInfoFromPage(&page);
    if (!page)
        return E_FAIL;
    const HRESULT moved = page->MoveAnnotationsToProtectedLayer();
    if (FAILED(moved))
        return moved;

    // Kept aside: a read that fails half-way would otherwise leave the page
    // partly read and its objects gone.
    ObjectMap formerObjects;
    for (POSITION pos = m_masterList.GetStartPosition(); pos;) {
        const ObjectMap::CPair* entry = m_masterList.GetNext(pos);
        formerObjects.SetAt(entry->m_key, entry->m_value);
    }
    GuidMap formerGuids;
    for (POSITION pos = m_guidMap.GetStartPosition(); pos;) {
        const GuidMap::CPair* entry = m_guidMap.GetNext(pos);
        formerGuids.SetAt(entry->m_key, entry->m_value);
    }
    CAtlArray<ANNOTATION_ID> formerOrder;
    m_foregroundList.CopyTo(formerOrder);
    const unsigned formerBoundary = m_toolBoundary;
    const CComPtr<IAnnotation4Base> formerCorner = m_nonRepeatingPattern;
    const CComPtr<IAnnotation4Base> formerTiles = m_repeatingPattern;

    // The objects are neither unadvised nor unhooked: the description holds
    // them and the read registers them again.
    m_nonRepeatingPattern.Release();
    m_repeatingPattern.Release();
    m_foregroundList.RemoveAll();
    m_toolBoundary = 0;
    m_masterList.RemoveAll();
    m_guidMap.RemoveAll();
    const int read = ReadPageFromTemplateInfo(page);
    if (FAILED(read)) {
        m_masterList.RemoveAll();
        for (POSITION pos = formerObjects.GetStartPosition(); pos;) {
            const ObjectMap::CPair* entry = formerObjects.GetNext(pos);
            m_masterList.SetAt(entry->m_key, entry->m_value);
        }
        m_guidMap.RemoveAll();
        for (POSITION pos = formerGuids.GetStartPosition(); pos;) {
            const GuidMap::CPair* entry = formerGuids.GetNext(pos);
            m_guidMap.SetAt(entry->m_key, entry->m_value);
        }
        m_foregroundList.Copy(formerOrder);
        m_toolBoundary = formerBoundary;
        m_nonRepeatingPattern = formerCorner;
        m_repeatingPattern = formerTiles;
        return read;
    }
    return read > 0 ? S_OK : read;
}

long CScrivPageModel::GetPageHeight()
{
    return m_pageHeight;
}

long CScrivPageModel::GetUsedPageHeight()
{
    long used = 600;
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        long bottom = 0;
        if (PageModelBottomEdge(FindInMasterList(m_foregroundList[i]), bottom) && bottom >= used)
            used = bottom;
    }
    if (used > m_pageHeight)
        used = std::min(used + kPageModelMargin, kPageModelMaxHeight);
    return used;
}

unsigned CScrivPageModel::GetThumbnailWidth()
{
    return m_thumbnailWidth;
}

CAtlString CScrivPageModel::GetPageName()
{
    return m_pageName;
}

unsigned CScrivPageModel::GetScreenShade(CRect& shade)
{
    shade = m_screenShade;
    return m_shadeEdges;
}

unsigned CScrivPageModel::GetBackgroundColor()
{
    if (m_backgroundBrush.GetActiveBrushType() == GXBrushConfigure::Solid)
        return m_backgroundBrush.m_SolidBrush.m_Color.GetValue();
    // The brush's stand-in colour is 0x00BBGGRR; callers get 0x00RRGGBB.
    const unsigned bgr = m_backgroundBrush.Pseudo_GetColor();
    return (bgr & 0xFFu) << 16 | (bgr & 0xFF00u) | (bgr >> 16 & 0xFFu);
}

HRESULT CScrivPageModel::SaveToImage(const COrvanFilePath& file, int width, int height, bool flag)
{
    CAnnotationArray objects;
    GetAnnotationArray(objects);
    return SavePageImage(file, width, height, flag, true, objects);
}

HRESULT CScrivPageModel::SavePageImage(const COrvanFilePath& file, int maxWidth, int maxHeight, bool flag,
    bool transparent, CAnnotationArray& objects)
{
    const float pageHeight = float(std::max(m_pageHeight, 1L));
    // Bounds are upper limits: a picture larger than any side of 16384
    // pixels would only exhaust memory, so it is made smaller instead.
    const float scale = std::min({ float(maxWidth) / 800.0f, float(maxHeight) / pageHeight,
        kPageModelMaxPictureSide / 800.0f, kPageModelMaxPictureSide / pageHeight });
    if (!(scale > 0))
        return E_FAIL;
    const int width = TruncateSaturated<int>(CMathUtilities::Round(800.0f * scale));
    const int height = TruncateSaturated<int>(CMathUtilities::Round(pageHeight * scale));
    if (width <= 0 || height <= 0)
        return E_FAIL;
    GXBackingStore store(width, height, transparent);
    DrawPageHelper2(store.GetGraphics(), CRect(0, 0, width, height), flag, true, objects, m_backgroundBrush,
        m_pageHeight, m_nonRepeatingPattern, m_repeatingPattern, nullptr);
    const boost::shared_ptr<GXBitmap> picture = store.GetOneTimeReadOnlyBitmap();
    // The bitmap writes beside the target and renames over it, so a failed
    // save leaves an earlier picture whole; the format follows the extension.
    if (!picture || FAILED(picture->Save(file.GetFilePathString(), nullptr)))
        return E_FAIL;
    return S_OK;
}

int CScrivPageModel::WritePageToXML(IORVANXMLWriter* writer, XSAVE flavour, long pageNumber)
{
    const boost::shared_ptr<CTemplateInfo> page = NewTemplateInfo();
    FillTemplateInfo(page);
    const HRESULT written = page->WritePageToXML(writer, flavour, pageNumber);
    // A fill written without a usable identifier was given one
    // (GXBrushHelper::IDForSaving): the page keeps it, so that the next save
    // writes the same.
    m_backgroundBrush.m_ID = page->m_Brush.m_ID;
    return written < 0 ? written : 0;
}

HRESULT CScrivPageModel::SaveToGalleryItemFile(const COrvanFilePath& file)
{
    boost::shared_ptr<CTemplateInfo> page;
    GetTemplateInfoFromPage(&page);
    // The package writer packs the whole folder: a folder of this call's
    // own, so that no other save's files reach the package, removed however
    // the call ends.
    GalleryScratchFolder work("orvangallery");
    if (!work.IsValid())
        return E_FAIL;
    const COrvanDirectoryPath& folder = work.GetPath();
    if (m_document) {
        boost::shared_ptr<IScrivPageModel> model;
        boost::shared_ptr<IScrivPageController> controller;
        if (const boost::shared_ptr<IPageListModel> pages = m_document->GetPageListModel())
            model = pages->GetPageModel(m_pageId);
        if (const boost::shared_ptr<IPageListController> controllers = m_document->GetPageListController())
            controller = controllers->GetPageController(m_pageId);
        // Missing files simply do not reach the package.
        if (const boost::shared_ptr<CScrivletRdf> rdf = m_document->GetRdf())
            rdf->serializePageRdfToFile(
                model, controller, folder.CreateFilePath(CAtlString(L"metadata.rdf")).GetFilePathString());
        if (const boost::shared_ptr<CScrivletAssessmentXml> xml = m_document->GetXml())
            xml->serializeXmlToFile(folder.CreateFilePath(CAtlString(L"assessment.xml")).GetFilePathString());
    }
    const HRESULT saved = page->SavePageToGalleryItemFile(file, folder);
    return saved < 0 ? saved : S_OK;
}

HRESULT CScrivPageModel::SavePresentationPageToGalleryItemFile(const COrvanFilePath& file)
{
    bool supported = true;
    if (CComPtr<IAnnotation4Base> question = GetQuestionAnnotation()) {
        CBoolProp property(PROPERTYID(150), false);
        supported = SUCCEEDED(question->GetProperty(&property)) && property.m_Value;
    }
    boost::shared_ptr<CTemplateInfo> page;
    GetTemplateInfoFromPage(&page);
    GalleryScratchFolder work("orvangallery");
    if (!work.IsValid())
        return E_FAIL;
    // The page's own model and controller stay alive until it is written.
    boost::shared_ptr<IScrivPageModel> model;
    boost::shared_ptr<IScrivPageController> controller;
    if (m_document) {
        if (const boost::shared_ptr<IPageListModel> pages = m_document->GetPageListModel())
            model = pages->GetPageModel(m_pageId);
        if (const boost::shared_ptr<IPageListController> controllers = m_document->GetPageListController())
            controller = controllers->GetPageController(m_pageId);
    }
    const HRESULT saved = page->SavePageToCompactGalleryItemFile(file, supported, work.GetPath());
    return saved < 0 ? saved : S_OK;
}

void CScrivPageModel::GetTemplateInfoFromPage(boost::shared_ptr<CTemplateInfo>* page)
{
    if (!page)
        return;
    *page = NewTemplateInfo();
    FillTemplateInfo(*page);
}

HRESULT CScrivPageModel::SaveProtectedLayerToImage(
    const COrvanFilePath& file, int width, int height, bool flag)
{
    if (!m_nonRepeatingPattern && !m_repeatingPattern)
        return E_FAIL;
    CAnnotationArray none;
    return SavePageImage(file, width, height, flag, false, none);
}

void CScrivPageModel::DrawPage(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect target, IAnnotationPropertyRender* render)
{
    CAnnotationArray objects;
    GetAnnotationArray(objects);
    DrawPageHelper2(context, target, false, true, objects, m_backgroundBrush, m_pageHeight,
        m_nonRepeatingPattern, m_repeatingPattern, render);
}

void CScrivPageModel::DrawPageWithoutResultsPanel(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect target, IAnnotationPropertyRender* render)
{
    DrawPage(context, target, render);
}

float CScrivPageModel::DrawPageAsQuestionText(
    const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float dpi)
{
    return DrawQuestionTextInternal(context, x, y, width, dpi, CAtlStringA(), CAtlStringA());
}

float CScrivPageModel::DrawPageAsStudyGuideText(const boost::shared_ptr<GXGraphicsContext>& context, float x,
    float y, float width, float dpi, const CAtlString& studentFilter)
{
    if (HasQuestionCoverPage())
        return 0;
    CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    int index = -1;
    AddPageToResultsTable(studentFilter, students, questions, index);
    return DrawPageAsStudyGuideText(students, questions, index, context, x, y, width, dpi);
}

float CScrivPageModel::DrawPageAsStudyGuideText(const CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    const CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, int index,
    const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float dpi)
{
    if (index < 0 || size_t(index) >= questions.GetCount() || !questions[size_t(index)])
        return DrawQuestionTextInternal(context, x, y, width, dpi, CAtlStringA(), CAtlStringA());
    // Encoded as UTF-8, not cut to low bytes: a character such as U+0133
    // would otherwise read as the digit 3.
    CAtlStringA picked;
    if (students.GetCount() == 1 && students[0] && size_t(index) < students[0]->aAnswers.GetCount())
        picked = MakeUTF8StringFromUnicodeString(students[0]->aAnswers[size_t(index)]);
    const CAtlStringA correct = MakeUTF8StringFromUnicodeString(questions[size_t(index)]->m_strCorrect);
    return DrawQuestionTextInternal(context, x, y, width, dpi, correct, picked);
}

float CScrivPageModel::DrawQuestionTextInternal(const boost::shared_ptr<GXGraphicsContext>& context, float x,
    float y, float width, float dpi, const CAtlStringA& correctChoices, const CAtlStringA& pickedChoices)
{
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    GetQuestionParts(panel, question, choices);

    // The question is laid out 144 units to the inch and scaled to the target.
    const float scale = dpi / kPageModelLayoutDpi;
    const float questionWidth = width * kPageModelLayoutDpi / dpi;
    boost::shared_ptr<GXMatrix> saved;
    if (context) {
        saved = boost::make_shared<GXMatrix>();
        context->GetTransform(saved);
        context->TranslateTransform(x, y);
        context->ScaleTransform(scale, scale);
    }
    float cursor = question ? CQuestionUtilities::DrawToNewWidth(context, question, questionWidth) : 0;
    const GXPen arrowPen(Color(0xFF000000u), 5, false);
    const GXPen ringPen(Color(0xFF000000u), 3, false);
    for (size_t i = 0; i < choices.GetCount(); ++i) {
        const int number = int(std::min<size_t>(i + 1, size_t(INT_MAX)));
        if (context)
            context->TranslateTransform(kPageModelChoiceIndent, cursor);
        const float height
            = CQuestionUtilities::DrawToNewWidth(context, choices[i], questionWidth - kPageModelChoiceIndent);
        if (context && !pickedChoices.IsEmpty()
            && CQuestionUtilities::IsChoiceCorrect(number, pickedChoices)) {
            const RectF label = CQuestionUtilities::GetLabelRect(choices[i]);
            context->DrawEllipse(&ringPen, RectF(-5, -5, label.Width + 10, label.Height + 10));
        }
        if (context && !correctChoices.IsEmpty()
            && CQuestionUtilities::IsChoiceCorrect(number, correctChoices)) {
            const float middle = height * 0.5f - 4;
            const PointF head[3] = { PointF(-18, middle - 10), PointF(-8, middle), PointF(-18, middle + 10) };
            context->DrawLines(&arrowPen, head, 3);
            context->DrawLine(&arrowPen, PointF(-kPageModelChoiceIndent, middle), PointF(-8, middle));
        }
        if (context)
            context->TranslateTransform(-kPageModelChoiceIndent, -cursor);
        cursor += height;
    }
    if (context)
        context->SetTransform(saved);
    return dpi * cursor / kPageModelLayoutDpi;
}

float CScrivPageModel::DrawQuestionMetadata(const CAtlString& studentFilter,
    const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float dpi,
    bool showHistogram)
{
    CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    int index = -1;
    AddPageToResultsTable(studentFilter, students, questions, index);
    if (!HasResults())
        return 0;
    return DrawQuestionMetadata(students, questions, index, context, x, y, width, dpi, showHistogram);
}

float CScrivPageModel::DrawQuestionMetadata(const CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    const CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, int index,
    const boost::shared_ptr<GXGraphicsContext>& context, float x, float y, float width, float dpi,
    bool showHistogram)
{
    CAtlArray<CAtlString> answerLines;
    CAtlArray<CAtlString> responseLines;
    CAtlString explanation;
    if (!MakeQuestionMetadataLines(
            students, questions, index, showHistogram, answerLines, responseLines, explanation))
        return 0;
    return DrawQuestionMetadataInternal(context, x, y, width, dpi, answerLines, responseLines, explanation);
}

bool CScrivPageModel::MakeQuestionMetadataLines(const CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    const CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, int index, bool showHistogram,
    CAtlArray<CAtlString>& answerLines, CAtlArray<CAtlString>& responseLines, CAtlString& explanation)
{
    if (index < 0 || size_t(index) >= questions.GetCount() || !questions[size_t(index)])
        return false;
    const size_t at = size_t(index);
    CQuestionAttributes& attributes = *questions[at];
    const bool numberFormat = PageModelIsDisplayedAsNumber(attributes.m_strFormat);

    if (!attributes.m_strCorrect.IsEmpty()) {
        const CAtlString text
            = PageModelFillTemplate(g_csCorrectAnswerString, attributes.MakeDisplayableAnswer());
        if (text.Find(L'\n') < 0) {
            answerLines.Add(text);
        } else {
            // "Correct answer:" and then each line of the answer.
            int position = 0;
            answerLines.Add(text.Tokenize(L":", position) + L":");
            for (CAtlString token = text.Tokenize(L"\n", position); !token.IsEmpty();
                 token = text.Tokenize(L"\n", position))
                answerLines.Add(token.Trim());
        }
    }
    explanation = attributes.m_strExplanation;

    if (showHistogram) {
        CComPtr<IFlashPanel> panel;
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray choices;
        GetQuestionParts(panel, question, choices);
        const PAGE_ID page = GetUniquePageID();
        CAtlArray<RESPONSE> responses;
        for (size_t i = 0; i < students.GetCount(); ++i) {
            if (!students[i])
                continue;
            RESPONSE response;
            response.id = students[i]->csStudentID;
            response.number = students[i]->csNumber;
            response.question = page.GetText();
            // A student without an entry for the question gave no answer.
            if (at < students[i]->aRawAnswers.GetCount())
                response.value = students[i]->aRawAnswers[at];
            responses.Add(response);
        }
        const CQuestionAttributes copy = attributes;
        CAtlArray<ResponseStats> bars;
        ReadHistogramBars(CVoxtalUtils::MakeResponseHistogram(page,
                              unsigned(std::min<size_t>(choices.GetCount(), UINT_MAX)), copy, responses),
            bars);
        const size_t shown = std::min(bars.GetCount(), kPageModelHistogramBars);
        // Cut before sorting, as the report always did: a long label sorted
        // into the first bars stays whole.
        for (size_t i = 0; i < shown; ++i) {
            if (bars[i].csLabel.GetLength() > kPageModelHistogramLabel)
                bars[i].csLabel = bars[i].csLabel.Left(kPageModelHistogramLabel) + L"...";
        }
        if (attributes.m_strFormat == "short-answer")
            sortResults(bars, SORT_BY_COUNT);
        for (size_t i = 0; i < shown; ++i) {
            const CAtlString label = numberFormat
                ? CQuestionUtilities::GetFormattedNumberDisplay(bars[i].csLabel)
                : bars[i].csLabel;
            responseLines.Add(label + L" = " + CAtlString(std::to_wstring(bars[i].nCount).c_str()) + L"\n");
        }
    } else if (students.GetCount() == 1 && students[0]) {
        const tagSTUDENT& student = *students[0];
        const bool hasRaw = at < student.aRawAnswers.GetCount();
        const CAtlString raw = hasRaw ? student.aRawAnswers[at] : CAtlString();
        const CAtlString shownAnswer = at < student.aAnswers.GetCount() ? student.aAnswers[at] : CAtlString();
        CAtlString line;
        if (raw.IsEmpty())
            line = g_csSkippedString;
        else if (attributes.m_strCorrect.IsEmpty())
            line = shownAnswer;
        else if (numberFormat)
            line = PageModelFillTemplate(
                g_csYourAnswerString, CQuestionUtilities::GetFormattedNumberDisplay(shownAnswer));
        else
            line = PageModelFillTemplate(g_csYourAnswerString, shownAnswer);

        // The gradebook's mark decides; without one the raw answer is compared.
        bool right = false;
        if (at < student.aCorrectness.GetCount() && !student.aCorrectness[at].IsEmpty())
            right = student.aCorrectness[at] == L"correct";
        else if (hasRaw)
            right = raw == attributes.m_strCorrect;
        if (right && !attributes.m_strCorrect.IsEmpty()) {
            answerLines.RemoveAll();
            answerLines.Add(g_csCorrectString);
        }
        responseLines.Add(line);
    }
    return true;
}

void CScrivPageModel::ReadHistogramBars(const CAtlString& histogram, CAtlArray<ResponseStats>& bars)
{
    // Encoded as UTF-8, not cut to low bytes: answers like "caf\u00e9" survive.
    CAtlStringA text("<xml>");
    text += MakeUTF8StringFromUnicodeString(histogram);
    text += "</xml>";
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    if (!guard.Parse(document, text))
        return;
    TiXmlElement* root = document.RootElement();
    if (!root)
        return;
    CAtlArray<TiXmlElement*> bins;
    CXMLElementReader::GetNamedChildNodes(root, bins, "/bin");
    for (size_t i = 0; i < bins.GetCount(); ++i) {
        ResponseStats bar;
        const char* label = bins[i]->Attribute("label");
        bar.csLabel = label ? MakeWideStringFromUTF8String(CAtlStringA(label)) : XMLDescriptionLabel;
        bar.csLabel.Remove(L'\n');
        CAtlArray<TiXmlElement*> responses;
        CXMLElementReader::GetNamedChildNodes(bins[i], responses, "/response");
        bar.nCount = uint32_t(std::min<size_t>(responses.GetCount(), UINT32_MAX));
        bars.Add(bar);
    }
}

float CScrivPageModel::DrawQuestionMetadataInternal(const boost::shared_ptr<GXGraphicsContext>& context,
    float x, float y, float width, float dpi, const CAtlArray<CAtlString>& answerLines,
    const CAtlArray<CAtlString>& responseLines, const CAtlString& explanation)
{
    // Without a target the block is laid out on a scratch bitmap, so the
    // height is the same.
    boost::shared_ptr<GXBitmap> scratch;
    boost::shared_ptr<GXGraphicsContext> gc = context;
    if (!gc) {
        scratch = boost::make_shared<GXBitmap>(10, 10);
        gc = boost::make_shared<GXGraphicsContext>(boost::shared_ptr<GXImage>(scratch));
    }
    const GXFont font(CAtlString(L"Verdana"), dpi * 12 / 72, GXFontStyleRegular, GXUnitPixel);
    const GXFont italic(CAtlString(L"Verdana"), dpi * 10 / 72, GXFontStyleItalic, GXUnitPixel);
    const GXSolidBrush brush(Color(0xFF000000u));
    GXStringFormat format(GXSFTypeDefault);
    format.SetTrimming(GXStringTrimmingEllipsisCharacter);
    format.SetAlignment(GXStringAlignmentNear);

    const auto lineHeight = [&](const CAtlString& text) {
        RectF bounds;
        gc->MeasureString(text, -1, &font, PointF(0, 0), &bounds);
        return bounds.Height;
    };
    const auto drawLine = [&](const CAtlString& text, float left, float top) {
        gc->DrawString(text, -1, &font, RectF(left, y + top, width, kPageModelLineBox), &format, &brush);
    };

    float cursor = 0;
    float total = 0;
    if (answerLines.GetCount() > 0) {
        for (size_t i = 0; i < answerLines.GetCount(); ++i) {
            drawLine(answerLines[i], i == 0 ? x : x + kPageModelMetadataIndent, cursor);
            cursor += lineHeight(answerLines[i]) + 0.03f * dpi;
        }
        cursor += 0.09f * dpi;
        for (size_t i = 0; i < responseLines.GetCount(); ++i) {
            drawLine(responseLines[i], x, cursor);
            cursor += lineHeight(responseLines[i]) + 0.03f * dpi;
        }
        total = cursor + 0.09f * dpi;
    } else if (responseLines.GetCount() > 0) {
        drawLine(g_csTheStudentsAnswerString, x, 0);
        const float heading = lineHeight(g_csTheStudentsAnswerString);
        cursor = heading + 0.03f * dpi;
        for (size_t i = 0; i < responseLines.GetCount(); ++i) {
            drawLine(responseLines[i], x + kPageModelMetadataIndent, cursor);
            cursor += lineHeight(responseLines[i]) + 0.03f * dpi;
        }
        // The heading counts twice, as the report always laid it out.
        total = cursor + heading + 0.09f * dpi;
    } else {
        drawLine(g_csSkippedString, x, 0);
        total = lineHeight(g_csSkippedString) + 0.12f * dpi;
    }
    if (!explanation.IsEmpty()) {
        RectF measured;
        gc->MeasureString(
            explanation, -1, &italic, RectF(x, y + total, width, kPageModelMeasureBox), &format, &measured);
        gc->DrawString(
            explanation, -1, &italic, RectF(x, y + total, width, measured.Height), &format, &brush);
        total += measured.Height + 0.12f * dpi;
    }
    return total;
}

void CScrivPageModel::Draw80x60Thumbnail(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
    unsigned frameColour, unsigned backColour, bool selected, CRect inner, unsigned number, bool flag,
    boost::shared_ptr<GXBitmap> bitmap)
{
    Draw80x60Thumbnail(context, target, Color(PageModelColorFromBgr(frameColour)),
        Color(PageModelColorFromBgr(backColour)), selected, inner, number, flag, bitmap);
}

void CScrivPageModel::Draw80x60Thumbnail(const boost::shared_ptr<GXGraphicsContext>& context, CRect target,
    Color frameColour, Color backColour, bool selected, CRect inner, unsigned number, bool flag,
    boost::shared_ptr<GXBitmap> bitmap)
{
    if (!context)
        return;
    context->SetSmoothingMode(GXSmoothingModeNone);
    const CRect r = Get80x60ThumbnailRect(target);
    const RectF area(float(r.left), float(r.top), float(r.Width()), float(r.Height()));
    DrawThumbnailBitmapIfStale();
    if (m_thumbnailBitmap)
        context->DrawImage(m_thumbnailBitmap, area);
    RectangleDropShadow(context, area, Color(0xFF696969u), 5, 128);
    if (bitmap)
        DrawQuestionStatusIcon(context, r, bitmap);
    if (selected) {
        const GXPen pen(backColour, 2.0f, false);
        context->DrawRectangle(&pen, RectF(area.X - 1, area.Y - 1, area.Width + 2, area.Height + 2));
    }
    DrawThumbnailNumber(context, r, CAtlString(std::to_wstring(number).c_str()), false);
}

void CScrivPageModel::DrawThumbnail(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect target, bool first, bool second)
{
    if (!context)
        return;
    if (!m_multiSizeThumbnail)
        SynchronizeMultiSizeThumbnailWithBackgroundColor(target.Width(), target.Height(), first);
    context->SetSmoothingMode(GXSmoothingModeNone);
    if (m_multiSizeThumbnail) {
        const int width = int(m_multiSizeThumbnail->GetWidth());
        if (first && width < target.Width()) {
            context->DrawImage(m_multiSizeThumbnail,
                RectF(float(target.left + (target.Width() - width) / 2), float(target.top), float(width),
                    float(target.Height())));
        } else {
            context->DrawImage(m_multiSizeThumbnail,
                RectF(float(target.left), float(target.top), float(target.Width()), float(target.Height())));
        }
    }
    if (second) {
        RectangleDropShadow(context,
            RectF(float(target.left), float(target.top), float(target.Width()), float(target.Height())),
            Color(0xFF000000u), 5, 128);
    }
}

CRect CScrivPageModel::Get80x60ThumbnailRect(CRect target)
{
    const int width = int(m_thumbnailWidth);
    const int x = target.left + (target.Width() - (width + 8)) / 2;
    return CRect(x + 1, target.top + 2, x + width - 1, target.top + 60);
}

void CScrivPageModel::Draw80x60ThumbnailQuestion(const boost::shared_ptr<GXGraphicsContext>& context,
    CRect target, Color colour, bool flag, unsigned first, unsigned second,
    boost::shared_ptr<GXBitmap> bitmap)
{
    if (!context)
        return;
    context->SetSmoothingMode(GXSmoothingModeNone);
    const CRect r = Get80x60ThumbnailRect(target);
    const RectF area(float(r.left), float(r.top), float(r.Width()), float(r.Height()));
    DrawThumbnailBitmapIfStale();
    if (m_thumbnailBitmap)
        context->DrawImage(m_thumbnailBitmap, area);
    if (bitmap) {
        RectangleDropShadow(context, area, colour, 5, 500);
        DrawQuestionStatusIcon(context, r, bitmap);
    } else {
        RectangleDropShadow(context, area, colour, 5, 128);
    }
    if (flag) {
        const GXPen pen(Color(0xFF8080FFu), 2.0f, false);
        context->DrawRectangle(&pen, RectF(area.X - 1, area.Y - 1, area.Width + 2, area.Height + 2));
    }
    if (second != 0)
        DrawThumbnailNumber(context, r, CAtlString((L"Q" + std::to_wstring(second)).c_str()), true);
}

void CScrivPageModel::SynchronizeMultiSizeThumbnail(int width, int height, bool flag)
{
    DrawMultiSizeThumbnailBitmap(width, height, flag, false);
}

void CScrivPageModel::SynchronizeMultiSizeThumbnailWithBackgroundColor(int width, int height, bool flag)
{
    DrawMultiSizeThumbnailBitmap(width, height, flag, true);
}

void CScrivPageModel::DrawMultiSizeThumbnailBitmap(int width, int height, bool keepAspect, bool withShade)
{
    // Nothing to draw into: no bitmap rather than a division by zero.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        m_multiSizeThumbnail.reset();
        m_multiSizeThumbnailWidth = 0;
        m_multiSizeThumbnailHeight = 0;
        return;
    }
    const float pageHeight = float(m_pageHeight);
    int thumbWidth = width;
    int thumbHeight = height;
    float scale = 0;
    if (800.0f / pageHeight > float(width) / float(height)) {
        scale = float(width) / 800.0f;
        thumbHeight = std::max(1, int(pageHeight * scale));
    } else {
        scale = float(height) / pageHeight;
        thumbWidth = std::max(1, int(800.0f * scale));
    }
    if (!keepAspect) {
        thumbWidth = width;
        thumbHeight = height;
    }
    if (!m_multiSizeThumbnail || int(m_multiSizeThumbnail->GetWidth()) != thumbWidth
        || int(m_multiSizeThumbnail->GetHeight()) != thumbHeight)
        m_multiSizeThumbnail = boost::make_shared<GXBitmap>(thumbWidth, thumbHeight);
    m_multiSizeThumbnailWidth = thumbWidth;
    m_multiSizeThumbnailHeight = thumbHeight;

    const boost::shared_ptr<GXGraphicsContext> context
        = boost::make_shared<GXGraphicsContext>(boost::shared_ptr<GXImage>(m_multiSizeThumbnail));
    m_backgroundBrush.SetBoundingBox(RectF(0, 0, float(width), float(height)));
    if (std::unique_ptr<GXBrush> fill {
            m_backgroundBrush.GetBrushForThumbnail(255, true, 800, int(m_pageHeight), nullptr) })
        context->FillRectangle(fill.get(), RectF(0, 0, float(width), float(height)));
    context->ScaleTransform(scale, scale);
    context->SetSmoothingMode(GXSmoothingModeHighQuality);
    DrawAnnotationsOnThumbnail(context, withShade);
}

boost::shared_ptr<GXBitmap> CScrivPageModel::GetMultiSizeThumbnail()
{
    return m_multiSizeThumbnail;
}

void CScrivPageModel::DeleteMultiSizeThumbnail()
{
    m_multiSizeThumbnail.reset();
}

void CScrivPageModel::DrawMultiSizeThumbnail(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect target, unsigned first, unsigned second)
{
    if (!context)
        return;
    context->SetSmoothingMode(GXSmoothingModeHighQuality);
    const CRect r = GetMultiSizeThumbnailRect(target);
    if (first != 0xFFFFFFFFu) {
        const GXSolidBrush fill(Color(PageModelColorFromBgr(first)));
        context->FillRectangle(&fill,
            RectF(float(target.left), float(target.top), float(target.Width()), float(target.Height())));
    }
    const RectF area(float(r.left), float(r.top), float(r.Width()), float(r.Height()));
    if (m_multiSizeThumbnail) {
        if (PageModelRightToLeft()) {
            boost::shared_ptr<GXImage> copy = m_multiSizeThumbnail->Clone();
            if (copy) {
                boost::shared_ptr<GXImage> mirrored = copy->GetFlipImage();
                context->DrawImage(mirrored ? mirrored : copy, area);
            }
        } else {
            context->DrawImage(m_multiSizeThumbnail, area);
        }
    }
    if (second != 0xFFFFFFFFu) {
        const GXPen pen(Color(PageModelColorFromBgr(second)), 1.0f, false);
        context->DrawRectangle(&pen, RectF(area.X - 1, area.Y - 1, area.Width + 2, area.Height + 2));
    }
}

CRect CScrivPageModel::GetMultiSizeThumbnailRect(CRect target)
{
    const int left = target.left + (target.Width() - m_multiSizeThumbnailWidth) / 2;
    const int top = target.top + (target.Height() - m_multiSizeThumbnailHeight) / 2;
    return CRect(left, top, left + m_multiSizeThumbnailWidth, top + m_multiSizeThumbnailHeight);
}

void CScrivPageModel::DrawAnnotationsOnThumbnail(
    const boost::shared_ptr<GXGraphicsContext>& context, bool withShade)
{
    CRect page(0, 0, 800, int(m_pageHeight));
    const CRect clip = page;
    DrawProtectedLayerHelper(context, page, m_nonRepeatingPattern, m_repeatingPattern, true, clip);
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (!object)
            continue;
        const ANNOTATION_TYPE type = object->GetAnnotationType();
        const float scale = (type == ANNOTATION_TYPE(8) || type == ANNOTATION_TYPE(11)) ? -1.0f : 1.0f;
        object->DrawAnnotation(context, static_cast<tagRECT*>(nullptr), true, scale);
    }
    if (withShade && m_shadeEdges != 0) {
        const GXSolidBrush shade(Color(0x40808080u));
        context->FillRectangle(&shade,
            RectF(float(m_screenShade.left), float(m_screenShade.top), float(m_screenShade.Width()),
                float(m_screenShade.Height())));
    }
}

void CScrivPageModel::DrawQuestionStatusIcon(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect r, const boost::shared_ptr<GXBitmap>& icon)
{
    const int width = int(icon->GetWidth());
    const int height = int(icon->GetHeight());
    if (width <= 0 || height <= 0)
        return;
    CRect place(r.right - width, r.bottom - height, r.right, r.bottom);
    CLayoutManager::AdjustTargetRecAccordingtoCurrentGUILang(place, r);
    context->DrawImage(icon, RectF(float(place.left), float(place.top), float(width), float(height)));
}

void CScrivPageModel::DrawThumbnailNumber(
    const boost::shared_ptr<GXGraphicsContext>& context, CRect r, const CAtlString& text, bool bottomBand)
{
    RectF band(float(r.left + 3), float(bottomBand ? r.bottom - 20 : r.top), float(r.Width() - 3), 20.0f);
    CLayoutManager::AdjustTargetRecAccordingtoCurrentGUILang(band, r);
    GXFont font(CAtlString(L"Arial"), 10.0f, eGXFontStyle(0), eGXUnit(3));
    DrawTextHelper::DrawWhiteOutlinedText(
        context, &font, CLayoutManager::GetStringFormat(), Color(0xFF000000u), text, band);
}

void CScrivPageModel::SynchronizeThumbnailBitmap()
{
    const float pageHeight = float(std::clamp(m_pageHeight, 600L, kPageModelMaxHeight));
    const float s = 600.0f / pageHeight / 10.0f;
    m_thumbnailWidth = unsigned(int(800.0f * s));
    // Drawn when first shown: a lesson opens without drawing every page,
    // and the page list shows a few of them at a time.
    m_thumbnailStale = true;
}

void CScrivPageModel::DrawThumbnailBitmapIfStale()
{
    if (!m_thumbnailStale)
        return;
    m_thumbnailStale = false;
    const float pageHeight = float(std::clamp(m_pageHeight, 600L, kPageModelMaxHeight));
    const float s = 600.0f / pageHeight / 10.0f;
    const int width = int(m_thumbnailWidth);
    if (!m_thumbnailBitmap || int(m_thumbnailBitmap->GetWidth()) != width)
        m_thumbnailBitmap = boost::make_shared<GXBitmap>(width, 60);
    const boost::shared_ptr<GXGraphicsContext> context
        = boost::make_shared<GXGraphicsContext>(boost::shared_ptr<GXImage>(m_thumbnailBitmap));
    const GXSolidBrush white(Color(0xFFFFFFFFu));
    context->FillRectangle(&white, RectF(0, 0, float(width), 60));
    m_backgroundBrush.SetBoundingBox(RectF(0, 0, float(width), 60));
    if (std::unique_ptr<GXBrush> fill {
            m_backgroundBrush.GetBrushForThumbnail(255, true, 800, int(pageHeight), nullptr) })
        context->FillRectangle(fill.get(), RectF(0, 0, 80, 60));
    const float k = 1.0f / s;
    const float f = (600.0f - 2 * k) * s / 600.0f;
    context->ScaleTransform(f, f);
    context->TranslateTransform(k, k);
    context->SetSmoothingMode(GXSmoothingModeNone);
    DrawAnnotationsOnThumbnail(context, true);
}

bool CScrivPageModel::IsEmpty(bool anyObject, bool patterns, bool background)
{
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        const ANNOTATION_ID id = m_foregroundList[i];
        if (anyObject || (FindInMasterList(id) && !IsItemLocked(id)))
            return false;
    }
    if (patterns && (m_nonRepeatingPattern || m_repeatingPattern))
        return false;
    if (!background)
        return true;
    switch (m_backgroundBrush.GetActiveBrushType()) {
    case GXBrushConfigure::Transparent:
        return true;
    case GXBrushConfigure::Solid:
        return (m_backgroundBrush.m_SolidBrush.m_Color.GetValue() & 0xFFFFFFu) == 0xFFFFFFu;
    default:
        return false;
    }
}

bool CScrivPageModel::IsInked()
{
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        const ANNOTATION_ID id = m_foregroundList[i];
        CComPtr<IAnnotation4Base> object = FindInMasterList(id);
        if (!object)
            return false;
        if (!IsItemLocked(id) && IsItemInk(object))
            return true;
    }
    return false;
}

bool CScrivPageModel::GetQuestionParts(CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts) const
{
    CAnnotationArray answerBoxes;
    return GetQuestionParts(question, parts, answerBoxes);
}

bool CScrivPageModel::GetQuestionParts(
    CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts, CAnnotationArray& others) const
{
    parts.RemoveAll();
    CAnnotationArray objects;
    // Reading the object lists changes nothing; the lookup is just not const.
    const_cast<CScrivPageModel*>(this)->GetAnnotationArray(objects);
    bool found = false;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (CAnnotationManipulator::IsQuestionTextAnnotation(object)) {
            // The top-most question object wins.
            question = object;
            found = true;
        } else if (CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object)) {
            PageModelInsertChoice(parts, object);
        } else if (CAnnotationManipulator::IsNumericInputAnnotation(object)
            || CAnnotationManipulator::IsShortAnswerOrNumericInputAnnotation(object)) {
            others.Add(object);
        }
    }
    return found;
}

void CScrivPageModel::GetQuestionParts(
    CComPtr<IFlashPanel>& panel, CComPtr<IAnnotation4Base>& question, CAnnotationArray& parts)
{
    // No panel is reported: the page keeps none apart from its objects.
    (void)panel;
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (!object)
            continue;
        if (CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object)
            || PageModelIsLeftOrderingPiece(object))
            PageModelInsertChoice(parts, object);
        if (CAnnotationManipulator::IsQuestionTextAnnotation(object))
            question = object;
    }
}

HRESULT CScrivPageModel::GetQuestionTitleBlock(CComPtr<IAnnotation4Base>& block)
{
    block.Release();
    return E_FAIL;
}

HRESULT CScrivPageModel::GetQuestionTitleBlock(CComPtr<IFlashPanel>& block)
{
    block.Release();
    return E_FAIL;
}

bool CScrivPageModel::HasQuestion()
{
    return m_voxtalPageAttr.m_kind == 2;
}

bool CScrivPageModel::HasQuestionCoverPage()
{
    return m_voxtalPageAttr.m_kind == 0;
}

bool CScrivPageModel::HasFlashOrVideo()
{
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (object && CAnnotationManipulator::HasFlashOrVideoAnnotation(object))
            return true;
    }
    return (m_nonRepeatingPattern && CAnnotationManipulator::HasFlashOrVideoAnnotation(m_nonRepeatingPattern))
        || (m_repeatingPattern && CAnnotationManipulator::HasFlashOrVideoAnnotation(m_repeatingPattern));
}

CAtlString CScrivPageModel::GetXmlId()
{
    return m_pageGuid;
}

void CScrivPageModel::SetQuestion(boost::shared_ptr<CQuestion>& question)
{
    m_question = question;
}

boost::shared_ptr<CQuestion> CScrivPageModel::GetQuestion()
{
    return m_question;
}

bool CScrivPageModel::IsSimpleTextQuestion()
{
    if (HasQuestionCoverPage())
        return m_foregroundList.GetCount() == 1;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    return GetQuestionParts(question, choices);
}

HRESULT CScrivPageModel::GetQuestionXML(CAtlStringA& xml)
{
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    GetQuestionParts(panel, question, choices);
    if (!question || !CQuestionUtilities::IsValidQuestion(question, choices))
        return E_UNEXPECTED;

    // Each choice is written by its own writer, so its text is escaped once.
    // A character UTF-8 cannot carry becomes U+FFFD, never an empty text.
    std::vector<CAtlStringA> choiceElements;
    CAtlString labels;
    for (size_t i = 0; i < choices.GetCount(); ++i) {
        const CAtlString label = PageModelChoiceLabel(choices[i]);
        CComPtr<IORVANXMLWriter> writer;
        if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
            return E_OUTOFMEMORY;
        writer->startElement("choice");
        writer->WriteTextAttribute("label", MakeUTF8StringWithReplacement(label).GetString());
        writer->WriteTextAttribute(
            "plaintext", MakeUTF8StringWithReplacement(PageModelSubObjectText(choices[i], 1)).GetString());
        writer->endElement("choice");
        choiceElements.push_back(writer->get_output());
        if (i > 0)
            labels += L" ";
        labels += label;
    }

    const CAtlStringA text = MakeUTF8StringWithReplacement(PageModelSubObjectText(question, 1));
    const CAtlStringA number = MakeUTF8StringWithReplacement(PageModelSubObjectText(question, 0));
    boost::shared_ptr<CQuestionAttributes> attributes = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    if (!DoAnswersExist(attributes, labels))
        return E_INVALIDARG;

    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return E_OUTOFMEMORY;
    writer->startElement("question");
    writer->WriteTextAttribute("id", MakeUTF8StringWithReplacement(GetUniquePageID().GetText()).GetString());
    writer->WriteTextAttribute("format", attributes->m_strFormat.GetString());
    writer->WriteTextAttribute("label", number.GetString());
    if (!PageModelIsNumberFormat(attributes->m_strFormat)) {
        writer->WriteTextAttribute("labelstyle", attributes->m_strLabelStyle.GetString());
        writer->WriteLongAttribute("choices", long(TruncateSaturated<int>(choices.GetCount())));
    }
    writer->WriteTextAttribute("plaintext", text.GetString());
    writer->WriteTextAttribute(
        "correct", MakeUTF8StringWithReplacement(attributes->m_strCorrect).GetString());
    writer->WriteTextAttribute(
        "mathgradingoption", MakeUTF8StringWithReplacement(attributes->m_strMathGradingOption).GetString());
    for (const CAtlStringA& element : choiceElements)
        writer->WriteElementContents(element.GetString());
    writer->endElement("question");
    xml = writer->get_output();
    return S_OK;
}

bool DoAnswersExist(const boost::shared_ptr<CQuestionAttributes const>& attributes, const CAtlString& labels)
{
    if (!attributes)
        return false;
    if (PageModelIsNumberFormat(attributes->m_strFormat))
        return true;
    CAtlArray<CAtlString> correct;
    CAtlArray<CAtlString> choices;
    ExtractLabels(attributes->m_strCorrect, correct);
    ExtractLabels(labels, choices);
    for (size_t i = 0; i < correct.GetCount(); ++i) {
        bool found = false;
        for (size_t j = 0; j < choices.GetCount() && !found; ++j)
            found = choices[j] == correct[i];
        if (!found)
            return false;
    }
    return true;
}

void ExtractLabels(const CAtlString& text, CAtlArray<CAtlString>& labels)
{
    int start = 0;
    for (int space = text.Find(L' '); space >= 0; space = text.Find(L' ', start)) {
        CAtlString piece = text.Mid(start, space - start);
        labels.Add(piece.Trim());
        start = space + 1;
    }
    if (!text.IsEmpty()) {
        CAtlString rest = text.Mid(start);
        labels.Add(rest.Trim());
    }
}

void tokenizeAtlString(CAtlString text, CAtlString delimiters, CAtlArray<CAtlString>& tokens)
{
    int position = 0;
    CAtlString token = text.Tokenize(delimiters.GetString(), position);
    if (position == -1) {
        tokens.Add(token);
        return;
    }
    while (!token.IsEmpty()) {
        tokens.Add(token);
        token = text.Tokenize(delimiters.GetString(), position);
    }
}

CAtlString CScrivPageModel::GetQuestionDisplayName()
{
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    if (!GetQuestionParts(question, choices))
        return {};
    return PageModelSubObjectText(question, 0);
}

CAtlString CScrivPageModel::GetCoverPageTitle()
{
    if (!m_voxtalPageAttr.m_titlePage)
        return {};
    return m_voxtalPageAttr.m_titlePage->title;
}

void CScrivPageModel::AddPageToResultsTable(const CAtlString& text,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, unsigned index, unsigned count)
{
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    GetQuestionParts(panel, question, choices);
    if (!question)
        return;
    if (panel) {
        CComPtr<IAnnotation4Base> panelObject;
        if (SUCCEEDED(panel->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&panelObject.p)))
            && panelObject) {
            CStringProp results(PROPERTYID(77));
            panelObject->GetProperty(&results);
            AddQuestion(text, students, results.m_Value, index, count);
        }
    }
    boost::shared_ptr<CQuestionAttributes> attributes = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, attributes);
    questions.Add(attributes);
}

void CScrivPageModel::sortResults(CAtlArray<ResponseStats>& stats, SortMethod method)
{
    const size_t count = stats.GetCount();
    if (count < 2)
        return;
    // Stable sweeps: by label first, then by count so equal counts stay by label.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < count; ++i) {
            if (wcscmp(stats[i].csLabel.GetString(), stats[i + 1].csLabel.GetString()) > 0) {
                std::swap(stats[i], stats[i + 1]);
                swapped = true;
            }
        }
    }
    if (method != SORT_BY_COUNT)
        return;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < count; ++i) {
            if (stats[i].nCount < stats[i + 1].nCount) {
                std::swap(stats[i], stats[i + 1]);
                swapped = true;
            }
        }
    }
}

CAtlString CScrivPageModel::FindLatestAssessment(
    const boost::shared_ptr<Voxtal::XmlDocument>& gradebook, const CAtlString& pageUrn, int& questionIndex)
{
    questionIndex = -1;
    if (!gradebook)
        return {};
    // The URN is bound as a value, never pasted into the query.
    const Voxtal::StringBuffer urn(pageUrn);
    const Voxtal::XPathVariables variables(u"ID", static_cast<const char16_t*>(urn));
    const Voxtal::XPathExpression found(gradebook,
        u"/voxtal:gradebook/voxtal:assessment[voxtal:questions/voxtal:question[@voxtal:resourceid = $ID]]",
        variables, Voxtal::Namespaces::Defaults);
    const int count = *found.Count;
    if (count <= 0)
        return {};
    xercesc::DOMElement* chosen = PageModelElement(found[count - 1]);
    Voxtal::StringBuffer chosenStart = PageModelStarted(chosen);
    for (int i = count - 2; i >= 0; --i) {
        xercesc::DOMElement* candidate = PageModelElement(found[i]);
        const Voxtal::StringBuffer start = PageModelStarted(candidate);
        if (!start.isEmpty() && (chosenStart.isEmpty() || chosenStart < start)) {
            chosen = candidate;
            chosenStart = start;
        }
    }
    if (!chosen)
        return {};
    const CAtlString id(Voxtal::StringBuffer(
        Voxtal::XmlSchema::GetAttribute(chosen, u"xml:id", Voxtal::Namespaces::Defaults, nullptr)));
    // The position among the questions the results table holds: those the
    // response system supports ("voxtal:supported" present and empty).
    // Counting every question put the answers of a later question under
    // another question's entry once an unsupported one came before it.
    int position = 0;
    for (xercesc::DOMElement* question
         = Voxtal::XmlSchema::FirstChildElement(PageModelNamedChild(chosen, u"voxtal:questions"));
         question; question = Voxtal::XmlSchema::NextElement(question)) {
        if (!Voxtal::XmlSchema::HasAttribute(question, u"voxtal:supported", Voxtal::Namespaces::Defaults)
            || !Voxtal::IsEmptyString(Voxtal::XmlSchema::GetAttribute(
                question, u"voxtal:supported", Voxtal::Namespaces::Defaults, nullptr)))
            continue;
        if (Voxtal::StringBuffer(PageModelResourceId(question)) == urn) {
            questionIndex = position;
            break;
        }
        ++position;
    }
    return id;
}

void CScrivPageModel::FindQuestionObjectGuids(const boost::shared_ptr<Voxtal::XmlDocument>& gradebook,
    const CAtlString& pageUrn, CAtlArray<CAtlString>& guids)
{
    if (!gradebook)
        return;
    const Voxtal::StringBuffer urn(pageUrn);
    const Voxtal::XPathVariables variables(u"resourceid", static_cast<const char16_t*>(urn));
    const Voxtal::XPathExpression found(gradebook,
        u"/voxtal:gradebook/voxtal:assessment/voxtal:questions/voxtal:question[@voxtal:resourceid = "
        u"$resourceid]",
        variables, Voxtal::Namespaces::Defaults);
    xercesc::DOMElement* question = found;
    if (!question)
        return;
    for (xercesc::DOMElement* member = Voxtal::XmlSchema::FirstChildElement(question); member;
         member = Voxtal::XmlSchema::NextElement(member)) {
        const Voxtal::StringBuffer resource(PageModelResourceId(member));
        Voxtal::StringBuffer middle;
        Voxtal::StringBuffer rest;
        if (!resource.isEmpty() && Voxtal::SplitUrn(resource, middle, rest))
            guids.Add(CAtlString(rest));
    }
}

void AddQuestion(const CAtlString& studentFilter, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    const CAtlString& resultsText, unsigned questionIndex, unsigned questionCount)
{
    // Encoded as UTF-8, not cut to low bytes: names like "Zo\u00eb" survive.
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    if (!guard.Parse(document, MakeUTF8StringFromUnicodeString(resultsText)))
        return;
    TiXmlElement* root = document.RootElement();
    if (!root)
        return;
    CAtlArray<TiXmlElement*> bins;
    CXMLElementReader::GetNamedChildNodes(root, bins, "/bin");
    for (size_t i = 0; i < bins.GetCount(); ++i) {
        CAtlArray<TiXmlElement*> responses;
        CXMLElementReader::GetNamedChildNodes(bins[i], responses, "/response");
        for (size_t j = 0; j < responses.GetCount(); ++j)
            AddResult(studentFilter, students, responses[j], questionIndex, questionCount);
    }
}

void AddResult(const CAtlString& studentFilter, CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    TiXmlElement* response, unsigned questionIndex, unsigned questionCount)
{
    if (!response)
        return;
    CAtlString id = PageModelResponseAttribute(response, "id");
    const CAtlString number = PageModelResponseAttribute(response, "number");
    if (id.IsEmpty()) {
        if (number.IsEmpty()) {
            ++s_pageModelNextStudentId;
            id.Format(L"s_%i_%i", rand(), s_pageModelNextStudentId);
        } else {
            id = L"s" + number;
        }
    }
    const CAtlString team = PageModelResponseAttribute(response, "team");
    const CAtlString name = PageModelResponseAttribute(response, "plaintext");
    if (!studentFilter.IsEmpty() && studentFilter.CompareNoCase(id) != 0)
        return;
    const CAtlString raw = PageModelResponseAttribute(response, "rawanswer");
    const CAtlString full = PageModelResponseAttribute(response, "fullanswer");

    boost::shared_ptr<tagSTUDENT> student;
    for (size_t i = 0; i < students.GetCount() && !student; ++i) {
        if (students[i] && students[i]->csStudentID == id)
            student = students[i];
    }
    if (!student) {
        student = boost::make_shared<tagSTUDENT>();
        student->csName = name;
        student->csStudentID = id;
        student->csNumber = number;
        student->csTeam = team;
        student->aAnswers.SetCount(questionCount);
        student->aRawAnswers.SetCount(questionCount);
        students.Add(student);
    }
    // An entry outside the student's arrays counts as no answer.
    if (questionIndex < student->aAnswers.GetCount())
        student->aAnswers[questionIndex] = full;
    if (questionIndex < student->aRawAnswers.GetCount())
        student->aRawAnswers[questionIndex] = raw;
}

void CScrivPageModel::DebugShowSnapTo(const boost::shared_ptr<GXGraphicsContext>& context)
{
    if (context)
        m_pageSnap.DebugShowSnapTo(context);
}

void CScrivPageModel::DebugSaveSnapToPoints(const boost::shared_ptr<GXGraphicsContext>& context)
{
    GXFont font(CAtlString(L"Arial"), 10.0f, eGXFontStyle(0), eGXUnit(3));
    const GXSolidBrush brush(Color(0xFF00FFFFu));
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (!object)
            break;
        const CAtlString comment = PageModelString(object, 8);
        if (comment.IsEmpty())
            continue;
        const PointF centre = CAnnotationManipulator::GetAnnotationCenter(object);
        CSnapPoint* point
            = new CSnapPoint(MakeUTF8StringFromUnicodeString(comment).GetString(), centre, 50.0f);
        const size_t before = m_pageSnap.GetCount();
        m_pageSnap.AddSnap(point);
        if (m_pageSnap.GetCount() == before)
            delete point;
        if (context)
            context->DrawString(comment, comment.GetLength(), &font, centre, &brush);
    }
}

PAGE_ID CScrivPageModel::GetUniquePageID()
{
    return m_pageId;
}

GXBrushConfigure& CScrivPageModel::GetBackgroundBrush()
{
    return m_backgroundBrush;
}

void CScrivPageModel::SetBackgroundBrush(const GXBrushConfigure& brush)
{
    m_backgroundBrush = brush;
    DetachTheme();
}

void CScrivPageModel::SetPageScript(CAtlString script)
{
    m_pageScript = script;
}

CAtlString CScrivPageModel::GetPageScript()
{
    return m_pageScript;
}

void CScrivPageModel::EmptyModel()
{
    for (POSITION pos = m_masterList.GetStartPosition(); pos;) {
        IAnnotation4Base* object = m_masterList.GetNextValue(pos);
        if (!object || !PageModelIsPlayer(object->GetAnnotationType()))
            continue;
        CComPtr<IFlashAnnotation> player;
        if (SUCCEEDED(object->QueryInterface(UUID_IFlashAnnotation, reinterpret_cast<void**>(&player.p)))
            && player)
            player->UnhookControls();
    }
    EmptyMasterList();
    m_guidMap.RemoveAll();
    m_foregroundList.RemoveAll();
    m_toolBoundary = 0;
}

void CScrivPageModel::BackupModel()
{
    // Flash and video objects stay one running player: where the previous
    // backup holds an instance under the same GUID, that instance is kept.
    struct Player {
        ANNOTATION_ID id;
        CComPtr<IAnnotation4Base> live;
        CComPtr<IAnnotation4Base> previous;
    };
    std::vector<Player> players;
    std::unique_ptr<PageModelGuidIndex> liveGuids;
    for (POSITION pos = m_masterList.GetStartPosition(); pos;) {
        const ObjectMap::CPair* entry = m_masterList.GetNext(pos);
        IAnnotation4Base* object = entry->m_value;
        if (!object || !CAnnotationManipulator::IsFlashOrVideoAnnotation(object))
            continue;
        if (!liveGuids)
            liveGuids.reset(new PageModelGuidIndex(m_guidMap));
        const CAtlString* guid = liveGuids->Find(entry->m_key);
        ANNOTATION_ID previousId = kPageModelNoId;
        CComPtr<IAnnotation4Base> previous;
        if (guid && m_backupGuidMap.Lookup(*guid, previousId)
            && m_backupMasterList.Lookup(previousId, previous) && previous)
            players.push_back(Player { entry->m_key, CComPtr<IAnnotation4Base>(object), previous });
    }
    liveGuids.reset();
    // Kept alive by players while the backup is rebuilt.
    m_backupMasterList.RemoveAll();
    m_backupGuidMap.RemoveAll();
    ++m_backupGuidChanges;
    m_backupForegroundList.RemoveAll();
    m_backupToolBoundary = 0;
    for (POSITION pos = m_masterList.GetStartPosition(); pos;) {
        const ObjectMap::CPair* entry = m_masterList.GetNext(pos);
        bool takenOver = false;
        for (size_t i = 0; i < players.size() && !takenOver; ++i)
            takenOver = players[i].id == entry->m_key;
        if (!takenOver)
            m_backupMasterList.SetAt(entry->m_key, entry->m_value);
    }
    for (size_t i = 0; i < players.size(); ++i)
        BackupTakeOverPlayer(players[i].id, players[i].live, players[i].previous);
    for (POSITION pos = m_guidMap.GetStartPosition(); pos;) {
        const GuidMap::CPair* entry = m_guidMap.GetNext(pos);
        m_backupGuidMap.SetAt(entry->m_key, entry->m_value);
    }
    m_foregroundList.CopyTo(m_backupForegroundList);
    m_backupToolBoundary = m_toolBoundary;
    m_backupTaken = true;
}

void CScrivPageModel::RestoreModel()
{
    // Without a backup there is nothing to restore: emptying the lists
    // would lose every object of the page.
    if (!m_backupTaken)
        return;
    EmptyModel();
    for (POSITION pos = m_backupMasterList.GetStartPosition(); pos;) {
        const ObjectMap::CPair* entry = m_backupMasterList.GetNext(pos);
        m_masterList.SetAt(entry->m_key, entry->m_value);
    }
    for (POSITION pos = m_backupGuidMap.GetStartPosition(); pos;) {
        const GuidMap::CPair* entry = m_backupGuidMap.GetNext(pos);
        m_guidMap.SetAt(entry->m_key, entry->m_value);
    }
    m_foregroundList.Copy(m_backupForegroundList);
    m_toolBoundary = m_backupToolBoundary;
}

void CScrivPageModel::RestoreDelta()
{
    const PageModelGuidIndex backupGuids(m_backupGuidMap, &m_backupGuidChanges);
    // The length is read again after every entry: listeners of the events
    // fired here may change the backup.
    for (size_t i = 0; i < m_backupForegroundList.GetCount(); ++i) {
        const ANNOTATION_ID backedUpId = m_backupForegroundList[i];
        CComPtr<IAnnotation4Base> backedUp;
        if (!m_backupMasterList.Lookup(backedUpId, backedUp) || !backedUp)
            continue;
        const CAtlString* guid = backupGuids.Find(backedUpId);
        if (!guid)
            continue;
        ANNOTATION_ID liveId = kPageModelNoId;
        if (m_guidMap.Lookup(*guid, liveId)) {
            if (PageModelIsPlainObject(backedUp)) {
                PageModelWriteId(backedUp, liveId);
                m_masterList.SetAt(liveId, backedUp);
                continue;
            }
            // Compound and running objects stay; only their place comes back.
            CComPtr<IAnnotation4Base> live = FindInMasterList(liveId);
            RectF position;
            if (live && SUCCEEDED(backedUp->get_RawPosition(&position)))
                live->put_RawPosition(position);
            if (m_document)
                m_document->GetNotifier()->AnnotationAdded(
                    m_pageId, liveId, 0, false, POINTER_ID(0xFFFFFFFFu), true);
            continue;
        }
        if (CAnnotationManipulator::IsCollectionAnnotation(backedUp)) {
            // The group holds its parts again: they leave the z-order.
            if (CComPtr<IAnnotation4List> parts = CAnnotationManipulator::MakeList(backedUp)) {
                for (unsigned k = 0; k < parts->GetCount(); ++k) {
                    CAtlString partGuid;
                    ANNOTATION_ID partId = kPageModelNoId;
                    if (PageModelReadGuid(parts->GetSubAnnotationByIndex(k), partGuid)
                        && m_guidMap.Lookup(partGuid, partId))
                        RemoveFromForeground(partId);
                }
            }
        }
        const ANNOTATION_ID id = AddToMasterList(backedUp, false);
        if (id != kPageModelNoId && PageModelListHas(m_backupForegroundList, id)) {
            AddToForeground(id, 0xFFFFFFFFu);
            if (m_document)
                m_document->GetNotifier()->AnnotationAdded(
                    m_pageId, id, 0, false, POINTER_ID(0xFFFFFFFFu), true);
        }
    }
}

void CScrivPageModel::AddAnnotationsToBackupList()
{
    const PageModelGuidIndex liveGuids(m_guidMap);
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        const ANNOTATION_ID id = m_foregroundList[i];
        if (id == kPageModelNoId)
            continue;
        CComPtr<IAnnotation4Base> object = FindInMasterList(id);
        if (!object)
            continue;
        const CAtlString* guid = liveGuids.Find(id);
        ANNOTATION_ID backedUp = kPageModelNoId;
        if (!guid || m_backupGuidMap.Lookup(*guid, backedUp))
            continue;
        AddToBackupForeground(AddToBackupMasterList(object));
    }
}

boost::shared_ptr<CScrivletTheme> CScrivPageModel::GetPageTheme()
{
    return m_pageTheme;
}

void CScrivPageModel::SetPageTheme(boost::shared_ptr<CScrivletTheme> theme)
{
    m_pageTheme = theme;
}

bool CScrivPageModel::IsThemeAppliedOnAPage()
{
    return bool(m_pageTheme);
}

bool CScrivPageModel::IsThemeDesignPage()
{
    return m_themeDesignPage;
}

void CScrivPageModel::SetThemeDesignPageFlag(bool flag)
{
    m_themeDesignPage = flag;
}

void CScrivPageModel::RemoveFromForeground(IAnnotation4Base* object)
{
    if (!object)
        return;
    RemoveFromForeground(GetAnnotationIDForAnn(object));
}

void CScrivPageModel::SetProtectedNonRepeatingPattern(CComPtr<IAnnotation4Base> pattern)
{
    m_nonRepeatingPattern = pattern;
    // The pattern may reach below the page.
    if (m_nonRepeatingPattern)
        RecalculatePageHeight();
    DetachTheme();
}

void CScrivPageModel::SetProtectedRepeatingPattern(CComPtr<IAnnotation4Base> pattern)
{
    m_repeatingPattern = pattern;
    DetachTheme();
}

void CScrivPageModel::GetAnnotationArray(CAnnotationArray& objects)
{
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (object)
            objects.Add(object);
    }
}

void CScrivPageModel::GetOrderingNumberArray(CAtlArray<ANNOTATION_ID>& ids)
{
    for (size_t i = 0; i < m_leftOrderingList.GetCount(); ++i)
        ids.Add(m_leftOrderingList[i]);
}

HRESULT CScrivPageModel::AddToForeground(ANNOTATION_ID id, unsigned index)
{
    if (id == kPageModelNoId)
        return E_INVALIDARG;
    CComPtr<IAnnotation4Base> object = FindInMasterList(id);
    if (!object)
        return E_FAIL;
    const size_t count = m_foregroundList.GetCount();
    const unsigned boundary = unsigned(std::min<size_t>(m_toolBoundary, count));
    try {
        if (index == 0xFFFFFFFDu) {
            m_foregroundList.InsertAt(0, id);
            m_toolBoundary = boundary + 1;
        } else if (index == 0xFFFFFFFFu) {
            // On top of the ordinary objects, below the measuring tools.
            m_foregroundList.InsertAt(boundary, id);
            m_toolBoundary = boundary + 1;
        } else if (index == 0xFFFFFFFEu) {
            m_foregroundList.Add(id);
        } else if (index >= count) {
            // Past the end: on top of the ordinary objects, as at the
            // insertion mark; only 0xFFFFFFFE goes above the tools.
            m_foregroundList.InsertAt(boundary, id);
            m_toolBoundary = boundary + 1;
        } else if (index <= boundary) {
            m_foregroundList.InsertAt(index, id);
            m_toolBoundary = boundary + 1;
        } else {
            // Among the measuring tools.
            m_foregroundList.InsertAt(index, id);
        }
    } catch (const std::bad_alloc&) {
        // The list could not grow: the entry is not added.
    }
    PageModelClearCloner(object);
    return S_OK;
}

HRESULT CScrivPageModel::AddToBackupForeground(ANNOTATION_ID id)
{
    if (id == kPageModelNoId)
        return E_INVALIDARG;
    CComPtr<IAnnotation4Base> object;
    if (!m_backupMasterList.Lookup(id, object) || !object)
        return E_FAIL;
    if (PageModelListHas(m_backupForegroundList, id))
        return E_FAIL;
    const unsigned boundary
        = unsigned(std::min<size_t>(m_backupToolBoundary, m_backupForegroundList.GetCount()));
    m_backupForegroundList.InsertAt(boundary, id);
    m_backupToolBoundary = boundary + 1;
    PageModelClearCloner(object);
    return S_OK;
}

ANNOTATION_ID CScrivPageModel::AddToMasterList(CComPtr<IAnnotation4Base> object, bool newId)
{
    if (!object)
        return kPageModelNoId;
    ANNOTATION_ID id = GetAnnotationIDForAnn(object);
    if (newId || id == kPageModelNoId) {
        if (!m_document)
            return kPageModelNoId;
        id = m_document->GetNextUniqueObjectID();
        PageModelWriteId(object, id);
    }
    m_masterList.SetAt(id, object);
    CAtlString guid;
    if (PageModelReadGuid(object, guid))
        m_guidMap.SetAt(guid, id);
    CComPtr<IThumbnailRedrawAdvisor> advisor;
    if (SUCCEEDED(object->QueryInterface(UUID_IThumbnailRedrawAdvisor, reinterpret_cast<void**>(&advisor.p)))
        && advisor)
        advisor->SetThumbnailRedrawAdvise(static_cast<IThumbnailRedrawAdvise*>(this));
    // Parts that came with the object have no id yet; parts that were on
    // the page before they were grouped keep theirs.
    if (CComPtr<IAnnotation4List> parts = PageModelParts(object)) {
        for (unsigned i = 0; i < parts->GetCount(); ++i) {
            CComPtr<IAnnotation4Base> part = parts->GetSubAnnotationByIndex(i);
            if (part && GetAnnotationIDForAnn(part) == kPageModelNoId)
                AddToMasterList(part, newId);
        }
    }
    return id;
}

ANNOTATION_ID CScrivPageModel::AddToBackupMasterList(CComPtr<IAnnotation4Base> object)
{
    if (!object)
        return kPageModelNoId;
    const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
    m_backupMasterList.SetAt(id, object);
    m_backupTaken = true;
    CAtlString guid;
    if (PageModelReadGuid(object, guid)) {
        m_backupGuidMap.SetAt(guid, id);
        ++m_backupGuidChanges;
    }
    if (CComPtr<IAnnotation4List> parts = PageModelParts(object)) {
        for (unsigned i = 0; i < parts->GetCount(); ++i) {
            CComPtr<IAnnotation4Base> part = parts->GetSubAnnotationByIndex(i);
            if (part && GetAnnotationIDForAnn(part) == kPageModelNoId)
                AddToBackupMasterList(part);
        }
    }
    return id;
}

int CScrivPageModel::ReadPageFromTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page)
{
    if (!page)
        return E_INVALIDARG;
    CTemplateInfo& info = *page;
    m_shadeEdges = unsigned(info.m_nShadeType);
    m_screenShade = info.m_rcScreenShade;
    m_lastShade = info.m_rcScreenShade;
    // Tall objects and older files give descriptions higher than a page can
    // be; thumbnails and page pictures tile down to the page height.
    m_pageHeight = std::clamp(info.m_nPageHeight, 600L, kPageModelMaxHeight);
    m_pageName = info.m_strTitle;
    m_loadedPageName = info.m_strTitle;
    m_backgroundFill = info.m_crBackgroundColor;
    if (info.m_pPageSnap)
        m_pageSnap.CopyFrom(*info.m_pPageSnap);
    m_nonRepeatingPattern = info.m_pNonRepeatingLayer;
    m_repeatingPattern = info.m_pRepeatingLayer;
    m_backgroundBrush = info.m_Brush;
    m_mixedRealityMode = info.m_bMixedRealityMode;
    m_mixedRealityHotspots = info.m_pHotspots ? boost::make_shared<CMixedRealityHotspot>(*info.m_pHotspots)
                                              : boost::shared_ptr<CMixedRealityHotspot>();

    if (info.m_strPageID.IsEmpty()) {
        m_pageGuid = GenUUID::NewId(CAtlString(L"page."));
        info.m_strPageID = m_pageGuid;
    } else {
        m_pageGuid = info.m_strPageID;
    }
    m_pageScript = info.m_strScript;
    m_voxtalPageAttr.m_kind = 1;

    const boost::shared_ptr<CScrivletRdf> rdf = m_document ? m_document->GetRdf() : nullptr;
    const bool titleInRdf = rdf && rdf->isTitlePage(m_pageGuid, false);
    boost::shared_ptr<CQuestionAttributes> question;
    float answerTop = 0;
    bool panelMet = false;
    const size_t formerCount = m_foregroundList.GetCount();
    for (size_t i = 0; i < info.m_arrAnnotations.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = info.m_arrAnnotations[i];
        if (!object)
            continue;
        const ANNOTATION_TYPE type = object->GetAnnotationType();
        if (type == ANNOTATION_FLASHPANEL) {
            panelMet = true;
            CComPtr<IFlashPanel> panel;
            if (SUCCEEDED(object->QueryInterface(UUID_IFlashPanel, reinterpret_cast<void**>(&panel.p)))
                && panel) {
                if (panel->GetPanelType().CompareNoCase(CAtlString(L"votetitleblock")) == 0) {
                    m_voxtalPageAttr.m_kind = 0;
                    CAtlString title = panel->GetPanelVariable(CAtlString(L"QuizName"));
                    if (title.IsEmpty())
                        title = CResourceManagerFactory::GetResourceManager()->GetTranslatedString(
                            "Untitled", nullptr);
                    PageModelFillTitle(m_voxtalPageAttr, title);
                }
                if (panel->GetPanelState().CompareNoCase(CAtlString(L"results")) == 0)
                    m_voxtalPageAttr.m_results = true;
            }
            // Response panels are drawn by the host, never kept on the page.
            continue;
        }
        if (titleInRdf) {
            m_voxtalPageAttr.m_kind = 0;
            const PAGE_ID id = m_document->getPageID(Voxtal::StringBuffer(m_pageGuid));
            const boost::shared_ptr<IPageListModel> pages = m_document->GetPageListModel();
            const boost::shared_ptr<IScrivPageModel> known = pages ? pages->GetPageModel(id) : nullptr;
            if (known)
                PageModelFillTitle(m_voxtalPageAttr, known->GetCoverPageTitle());
        } else if (CAnnotationManipulator::IsQuestionTextAnnotation(object)) {
            m_voxtalPageAttr.m_kind = 2;
            question = boost::make_shared<CQuestionAttributes>();
            CQuestionUtilities::GetQuestionAttributes(object, question);
            float left = 0, top = 0, right = 0, bottom = 0;
            object->get_RawPosition(&left, &top, &right, &bottom);
            answerTop = bottom + 37;
        } else if (CAnnotationManipulator::IsChoiceOrSelectionAnnotation(object)) {
            const CAtlString value = Voxtal::NewId(u"").CreateCAtlString();
            object->PutProperty(CStringAProp(PROPERTYID(106), MakeUTF8StringFromUnicodeString(value)));
        }
        const ANNOTATION_ID id = AddToMasterList(object, true);
        if (id == kPageModelNoId)
            continue;
        size_t at = m_foregroundList.GetCount();
        if (type == ANNOTATION_3D) {
            for (size_t j = m_foregroundList.GetCount(); j > 0; --j) {
                IAnnotation4Base* below = FindInMasterList(m_foregroundList[j - 1]);
                if (below && below->GetAnnotationType() == ANNOTATION_3D) {
                    at = j;
                    break;
                }
            }
        }
        m_foregroundList.InsertAt(at, id);
    }

    // The measuring tools on top of the description stay above the
    // boundary; objects that were on the page before count below it.
    size_t boundary = info.m_arrAnnotations.GetCount();
    if (panelMet && boundary > 0)
        --boundary;
    while (boundary > 0 && boundary <= info.m_arrAnnotations.GetCount() && info.m_arrAnnotations[boundary - 1]
        && PageModelIsMeasuringTool(info.m_arrAnnotations[boundary - 1]->GetAnnotationType()))
        --boundary;
    m_toolBoundary = unsigned(std::min(formerCount + boundary, m_foregroundList.GetCount()));

    if (m_voxtalPageAttr.m_kind == 2 && question)
        AddMissingAnswerBox(info.m_arrAnnotations, *question, answerTop);

    SynchronizeThumbnailBitmap();
    ReparentAnnotations();
    ConnectAnnotations();
    return 0;
}

void CScrivPageModel::AddMissingAnswerBox(
    const CAnnotationArray& objects, const CQuestionAttributes& question, float answerTop)
{
    const CAtlStringA& format = question.m_strFormat;
    bool numeric = false;
    if (format == "numeric" || format == "decimal" || format == "fraction" || format == "fractional")
        numeric = true;
    else if (format != "short-answer")
        return;
    const ANNOTATION_TYPE wanted = numeric ? ANNOTATION_SHORTANSWERNUMERIC : ANNOTATION_SHORTANSWER;
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        if (objects[i] && objects[i]->GetAnnotationType() == wanted)
            return;
    }
    CComPtr<IAnnotation4Base> box = CQuestionUtilities::CreateQuestionShortQuestionAnnotation(
        CComPtr<IAnnotation4Base>(), numeric, SHORTANSWERCREATE_EMPTY_BOX);
    if (!box)
        return;
    float left = 0, top = 0, right = 0, bottom = 0;
    box->get_RawPosition(&left, &top, &right, &bottom);
    box->put_RawPosition(CQuestionUtilities::LEFT_MARGIN, answerTop, right, answerTop + 37, true);
    if (PageModelRightToLeft()) {
        CQuestionUtilities::AlignWholeQuestionAnnotation(box, false, 30, 800);
        box->PutProperty(CBoolProp(PROPERTYID(122), false));
    }
    const ANNOTATION_ID id = AddToMasterList(box, true);
    if (id != kPageModelNoId)
        AddToForeground(id, 0xFFFFFFFFu);
}

void CScrivPageModel::FillTemplateInfo(const boost::shared_ptr<CTemplateInfo>& page)
{
    if (!page)
        return;
    CTemplateInfo& info = *page;
    info.m_nShadeType = int(m_shadeEdges);
    info.m_rcScreenShade = m_screenShade;
    info.m_nPageHeight = m_pageHeight;
    info.m_strTitle = m_pageName;
    info.m_crBackgroundColor = m_backgroundFill;
    if (!info.m_pPageSnap)
        info.m_pPageSnap = boost::make_shared<CPageSnap>();
    info.m_pPageSnap->CopyFrom(m_pageSnap);
    info.m_pNonRepeatingLayer = m_nonRepeatingPattern;
    info.m_pRepeatingLayer = m_repeatingPattern;
    info.m_Brush = m_backgroundBrush;
    info.m_bMixedRealityMode = m_mixedRealityMode;
    info.m_pHotspots = m_mixedRealityHotspots
        ? boost::make_shared<CMixedRealityHotspot>(*m_mixedRealityHotspots)
        : boost::shared_ptr<CMixedRealityHotspot>();
    info.m_strPageID = m_pageGuid;
    info.m_strScript = m_pageScript;
    GetAnnotationArray(info.m_arrAnnotations);
}

boost::shared_ptr<CTemplateInfo> CScrivPageModel::NewTemplateInfo()
{
    ITempFileManager* workingSet = nullptr;
    if (m_document) {
        if (const boost::shared_ptr<ITempFileManager> manager = m_document->GetTempFileManager())
            workingSet = manager.get();
    }
    return boost::make_shared<CTemplateInfo>(workingSet);
}

bool CScrivPageModel::RecalculatePageHeight()
{
    long lowest = m_pageHeight;
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        long bottom = 0;
        if (PageModelBottomEdge(FindInMasterList(m_foregroundList[i]), bottom) && bottom >= lowest)
            lowest = bottom;
    }
    return GrowPageTo(lowest);
}

bool CScrivPageModel::GrowPageToFit(const CAtlArray<ANNOTATION_ID>& shown)
{
    // Only what was just shown is measured: a walk over the whole page at
    // every object added made filling a page cost the square of its size.
    long lowest = m_pageHeight;
    for (size_t i = 0; i < shown.GetCount(); ++i) {
        long bottom = 0;
        if (PageModelBottomEdge(FindInMasterList(shown[i]), bottom) && bottom >= lowest)
            lowest = bottom;
    }
    return GrowPageTo(lowest);
}

bool CScrivPageModel::GrowPageTo(long lowest)
{
    long used = lowest;
    // The repeating pattern fills any height; only the other one counts.
    long patternBottom = 0;
    if (PageModelBottomEdge(m_nonRepeatingPattern, patternBottom) && patternBottom >= m_pageHeight)
        used = std::max(used, patternBottom);
    if (used <= m_pageHeight)
        return false;
    used = std::min(used + kPageModelMargin, kPageModelMaxHeight);
    if (used <= m_pageHeight)
        return false;
    m_pageHeight = used;
    return true;
}

bool CScrivPageModel::HandleRedoDownload()
{
    bool any = false;
    for (auto found = NextPlaceholder(0); found.second; found = NextPlaceholder(found.first + 1)) {
        any = true;
        CAnnotationManipulator::HandleRedoDownload(found.second);
    }
    return any;
}

bool CScrivPageModel::HandleDownloadCancellationConfirmation()
{
    // Only a download this page alone shows is asked about, once per page;
    // an unregistered one (count 0) is not.
    for (auto found = NextPlaceholder(0); found.second; found = NextPlaceholder(found.first + 1)) {
        if (CAnnotationManipulator::GetDownloadRefCount(found.second) != 1)
            continue;
        const bool confirmed = CAnnotationManipulator::ConfirmDownloadCancellationForPage(found.second);
        if (confirmed)
            CancelDownloadsIfNecessary();
        return confirmed;
    }
    return true;
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetQuestionAnnotation()
{
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (object && CAnnotationManipulator::IsQuestionTextAnnotation(object))
            return object;
    }
    return {};
}

bool CScrivPageModel::IsQuestionSupported()
{
    CComPtr<IAnnotation4Base> question = GetQuestionAnnotation();
    if (!question)
        return true;
    // An object that does not answer keeps the question supported.
    CBoolProp supported(PROPERTYID(150), true);
    question->GetProperty(&supported);
    return supported.m_Value;
}

bool CScrivPageModel::GetMixedRealityMode() const
{
    return m_mixedRealityMode;
}

void CScrivPageModel::SetMixedRealityMode(bool mode)
{
    m_mixedRealityMode = mode;
}

bool CScrivPageModel::Has3DObject()
{
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (object && object->GetAnnotationType() == 39)
            return true;
    }
    return false;
}

bool CScrivPageModel::IsPageRenamed()
{
    return m_pageName.Compare(m_loadedPageName) != 0;
}

bool CScrivPageModel::IsMixedRealityHotSpot() const
{
    return m_mixedRealityHotspots && m_mixedRealityHotspots->IsEnable();
}

void CScrivPageModel::SetAsMixedRealityHotSpot()
{
    if (!m_mixedRealityHotspots)
        m_mixedRealityHotspots = boost::make_shared<CMixedRealityHotspot>();
    m_mixedRealityHotspots->SetEnable(true);
}

boost::shared_ptr<CMixedRealityHotspot> CScrivPageModel::GetMixedRealityHotspots() const
{
    return m_mixedRealityHotspots;
}

CAtlString CScrivPageModel::GetThemeID() const
{
    return m_pageTheme ? CAtlString(m_pageTheme->GetThemeID()) : CAtlString();
}

CVoxtalPageAttr* CScrivPageModel::GetVoxtalPageAttr()
{
    return &m_voxtalPageAttr;
}

void CScrivPageModel::RequestThumbnailRedraw()
{
    // Listeners redraw the thumbnail; the model's own is left as it is.
    if (m_document)
        m_document->GetNotifier()->PageThumbnailInvalidated(m_pageId);
}

unsigned CScrivPageModel::GetMeasuringToolBoundary() const
{
    return unsigned(std::min<size_t>(m_toolBoundary, m_foregroundList.GetCount()));
}

unsigned CScrivPageModel::GetForegroundPlace(ANNOTATION_ID id)
{
    const size_t index = m_foregroundList.IndexOf(id);
    if (index == size_t(-1))
        return 0xFFFFFFFFu;
    // A measuring tool at either end of the tools has no index of its own
    // once it is off the page (the boundary and the end read as ordinary
    // places): it goes back on top of the tools.
    const size_t boundary = GetMeasuringToolBoundary();
    if (index >= boundary && (index == boundary || index + 1 == m_foregroundList.GetCount()))
        return 0xFFFFFFFEu;
    return unsigned(index);
}

void CScrivPageModel::RemoveFromForeground(ANNOTATION_ID id)
{
    const size_t index = m_foregroundList.IndexOf(id);
    if (index == size_t(-1))
        return;
    if (index < m_toolBoundary)
        --m_toolBoundary;
    if (boost::shared_ptr<IScrivPageSelection> selection = AllUsersSelection()) {
        if (selection->IsSelected(id))
            selection->RemoveSelection(id, SELECTION_ID(-1));
    }
    // A selection listener may have changed the list meanwhile.
    const size_t now = m_foregroundList.IndexOf(id);
    if (now != size_t(-1))
        m_foregroundList.RemoveAt(now);
}

void CScrivPageModel::RemoveUnselectedFromForeground(ANNOTATION_ID id)
{
    const size_t index = m_foregroundList.IndexOf(id);
    if (index == size_t(-1))
        return;
    if (index < m_toolBoundary)
        --m_toolBoundary;
    m_foregroundList.RemoveAt(index);
}

void CScrivPageModel::ApplyAnnotationIDArray(const CAtlArray<ANNOTATION_ID>& ids)
{
    const size_t before = m_foregroundList.GetCount();
    m_foregroundList.Copy(ids);
    const size_t after = m_foregroundList.GetCount();
    if (after > before)
        m_toolBoundary += unsigned(after - before);
    else
        m_toolBoundary = unsigned(after);
}

HRESULT CScrivPageModel::AddToLeftOrdering(ANNOTATION_ID id, unsigned index)
{
    CComPtr<IAnnotation4Base> object = FindInMasterList(id);
    if (!object || object->GetAnnotationType() != 25)
        return E_FAIL;
    CPositionProp side;
    const HRESULT read = object->GetProperty(&side);
    if (FAILED(read))
        return read;
    // Only left-hand pieces are numbered.
    if (side.m_Value == POSITION_LEFT) {
        if (index < m_leftOrderingList.GetCount())
            m_leftOrderingList.InsertAt(index, id);
        else
            m_leftOrderingList.Add(id);
    }
    return S_OK;
}

void CScrivPageModel::Substitute(ANNOTATION_ID id, CComPtr<IAnnotation4Base> object)
{
    if (!object)
        return;
    CComPtr<IAnnotation4Base> old = FindInMasterList(id);
    m_masterList.SetAt(id, object);
    CAtlString guid;
    const bool hasGuid = PageModelReadGuid(object, guid);
    CAtlString oldGuid;
    if (hasGuid && old && PageModelReadGuid(old, oldGuid))
        m_guidMap.RemoveKey(oldGuid);
    if (hasGuid)
        m_guidMap.SetAt(guid, id);
    PageModelWriteId(object, id);
}

void CScrivPageModel::SwapAnnotations(CComPtr<IAnnotation4Base>& first, CComPtr<IAnnotation4Base>& second)
{
    if (!first || !second)
        return;
    CAtlString firstGuid;
    CAtlString secondGuid;
    if (PageModelReadGuid(first, firstGuid) && PageModelReadGuid(second, secondGuid)) {
        first->PutProperty(CStringProp(PROPERTYID(71), secondGuid));
        second->PutProperty(CStringProp(PROPERTYID(71), firstGuid));
    }
    const ANNOTATION_ID firstId = GetAnnotationIDForAnn(first);
    const ANNOTATION_ID secondId = GetAnnotationIDForAnn(second);
    PageModelWriteId(first, secondId);
    PageModelWriteId(second, firstId);
    for (IAnnotation4Base* object : { first.p, second.p }) {
        const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
        CAtlString guid;
        if (PageModelReadGuid(object, guid))
            m_guidMap.SetAt(guid, id);
        if (id != kPageModelNoId)
            m_masterList.SetAt(id, CComPtr<IAnnotation4Base>(object));
    }
}

void CScrivPageModel::EmptyMasterList()
{
    // The references go after the map is empty, so that an object released
    // here finds the model consistent if it calls back.
    CAtlArray<CComPtr<IAnnotation4Base>> released;
    for (POSITION pos = m_masterList.GetStartPosition(); pos;) {
        CComPtr<IAnnotation4Base> object = m_masterList.GetNextValue(pos);
        if (!object)
            continue;
        CComPtr<IThumbnailRedrawAdvisor> advisor;
        if (SUCCEEDED(
                object->QueryInterface(UUID_IThumbnailRedrawAdvisor, reinterpret_cast<void**>(&advisor.p)))
            && advisor)
            advisor->UnsetThumbnailRedrawAdvise();
        released.Add(object);
    }
    m_masterList.RemoveAll();
}

bool CScrivPageModel::IsItemLocked(ANNOTATION_ID id)
{
    CComPtr<IAnnotation4Base> object = FindInMasterList(id);
    if (!object)
        return false;
    CLongProp lock(PROPERTYID(5), 0);
    object->GetProperty(&lock);
    return lock.m_Value > 0;
}

CComPtr<IAnnotation4Base> CScrivPageModel::ResolveReference(
    const CAtlString& guid, const CAnnotationArray& objects)
{
    // References name the GUID an object was read with; one that took a
    // new GUID on reading is still found by it.
    if (CComPtr<IAnnotation4Base> object = GetAnnotationFromListbyGuid(guid, objects))
        return object;
    return AnnotationForGUID(guid);
}

std::pair<size_t, CComPtr<IAnnotation4Base>> CScrivPageModel::NextPlaceholder(size_t from)
{
    // The length is read at every step: deleting a placeholder may take it
    // out of the list while a walk runs.
    for (size_t i = from; i < m_foregroundList.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = FindInMasterList(m_foregroundList[i]);
        if (object && CAnnotationManipulator::IsDownloadAnnotation(object))
            return { i, object };
    }
    return { m_foregroundList.GetCount(), {} };
}

bool CScrivPageModel::IsItemInk(CComPtr<IAnnotation4Base> object)
{
    if (!object)
        return false;
    switch (int(object->GetAnnotationType())) {
    case 2:
    case 9:
    case 10:
    case 40:
        return true;
    case 5: {
        CComPtr<IAnnotation4List> children;
        if (FAILED(object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&children.p)))
            || !children)
            return false;
        for (unsigned i = 0; i < children->GetCount(); ++i) {
            if (!IsItemInk(children->GetSubAnnotationByIndex(i)))
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

HRESULT CScrivPageModel::UngroupForegroundAnnotation(
    ANNOTATION_ID group, CAtlArray<ANNOTATION_ID>& members, const POINTER_ID& pointer)
{
    CComPtr<IAnnotation4Base> object = FindInMasterList(group);
    if (!object)
        return S_FALSE;
    const unsigned place = GetForegroundAnnotationIndex(static_cast<IAnnotation4Base*>(object));
    if (place == 0xFFFFFFFFu || object->GetAnnotationType() != 5)
        return E_INVALIDARG;
    // Without its member list it would leave the page with its members.
    CComPtr<IAnnotation4List> parts;
    if (FAILED(object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&parts.p))) || !parts)
        return E_INVALIDARG;
    // The group stays registered and keeps its members.
    RemoveFromForeground(GetAnnotationIDForAnn(object));
    CScrivletNotifier* notifier = m_document ? m_document->GetNotifier() : nullptr;
    for (unsigned i = 0; i < parts->GetCount(); ++i) {
        CComPtr<IAnnotation4Base> member = parts->GetSubAnnotationByIndex(i);
        if (!member)
            continue;
        const ANNOTATION_ID memberId = GetAnnotationIDForAnn(member);
        CBoolProp flipX(PROPERTYID(50), false);
        CBoolProp flipY(PROPERTYID(51), false);
        member->GetProperty(&flipX);
        member->GetProperty(&flipY);
        RectF before;
        member->get_RawPosition(&before);

        CAtlArray<CBoolProp> changes;
        float oldAngle = 0;
        float newAngle = 0;
        RectF after;
        CAnnotationManipulator::PositionRelativeToParent(object, member, changes, oldAngle, newAngle, after);

        RectF tracked = before;
        RectF previous = before;
        for (size_t k = 0; k < changes.GetCount(); ++k) {
            const CBoolProp& change = changes[k];
            const CBoolProp* read = nullptr;
            if (int(change.m_ID) == 50) {
                tracked = RectF(after.X, previous.Y, after.Width, after.Height);
                read = &flipX;
            } else if (int(change.m_ID) == 51) {
                previous = tracked;
                tracked = RectF(tracked.X, after.Y, after.Width, after.Height);
                read = &flipY;
            } else {
                continue;
            }
            if (notifier) {
                notifier->AnnotationMoved(m_pageId, memberId, previous, tracked, pointer);
                notifier->PropertyChanged(m_pageId, memberId, read, &change, pointer);
            }
        }
        if (oldAngle != newAngle || std::isnan(oldAngle) || std::isnan(newAngle)) {
            PointF centre = CAnnotationManipulator::GetAnnotationCenter(object);
            // A straight line keeps its rectangle; its angle alone turns it.
            const float first = member->GetAnnotationType() == 4 ? -newAngle : oldAngle;
            if (notifier)
                notifier->AnnotationRotated(m_pageId, memberId, first, newAngle, pointer, &centre);
        }
        members.Add(memberId);
        AddToForeground(memberId, place + i);
    }
    return S_OK;
}

void CScrivPageModel::ConnectAnnotations()
{
    for (unsigned i = 0; i < GetForegroundAnnotationCount();) {
        CComPtr<IAnnotation4Base> object = GetForegroundAnnotationByIndex(i);
        if (!object || !CAnnotationManipulator::IsConnectionAnnotation(object)) {
            ++i;
            continue;
        }
        CAtlString sourceGuid;
        CAtlString sinkGuid;
        CAnnotationManipulator::GetConnectionGuids(object, sourceGuid, sinkGuid);
        CComPtr<IAnnotation4Base> source;
        CComPtr<IAnnotation4Base> sink;
        if (!sourceGuid.IsEmpty() && !sinkGuid.IsEmpty()) {
            CAnnotationArray objects;
            GetAnnotationArray(objects);
            source = ResolveReference(sourceGuid, objects);
            sink = ResolveReference(sinkGuid, objects);
        }
        if (source && sink) {
            CAnnotationManipulator::Connect(object, source, sink);
            CAnnotationManipulator::EnableConnection(object);
            ++i;
            continue;
        }
        // A loose connector leaves the z-order; the next entry moves into
        // its place.
        const unsigned count = GetForegroundAnnotationCount();
        RemoveFromForeground(static_cast<IAnnotation4Base*>(object));
        if (GetForegroundAnnotationCount() >= count)
            ++i;
    }
}

void CScrivPageModel::ReparentAnnotations()
{
    for (unsigned i = 0; i < GetForegroundAnnotationCount(); ++i) {
        CComPtr<IAnnotation4Base> object = GetForegroundAnnotationByIndex(i);
        CComPtr<IAnnotation4Parent> parent;
        if (!object || !CAnnotationManipulator::IsParentAnnotation(object)
            || FAILED(object->QueryInterface(UUID_IAnnotation4Parent, reinterpret_cast<void**>(&parent.p)))
            || !parent)
            continue;
        CAnnotationArray objects;
        GetAnnotationArray(objects);
        CComPtr<IAnnotation4Graph2D> graph;
        if (SUCCEEDED(object->QueryInterface(UUID_IAnnotation4Graph2D, reinterpret_cast<void**>(&graph.p)))
            && graph) {
            for (int kind = 0; kind < 3; ++kind) {
                IAnnotation4Graph2D::LabelType_t label;
                label.value = kind;
                const CAtlString guid = graph->GetLabelGuid(label);
                if (!guid.IsEmpty())
                    graph->SetLabel(GetAnnotationFromListbyGuid(guid, objects), label);
            }
        }
        CAtlArray<CAtlString> children;
        parent->GetChildGUIDList(children);
        for (size_t k = 0; k < children.GetCount(); ++k) {
            CComPtr<IAnnotation4Base> child = ResolveReference(children[k], objects);
            if (!child)
                continue;
            if (!parent->HasAnnotation(GetAnnotationIDForAnn(child)))
                parent->InsertAnnotation(child, -1);
        }
    }
}

void CScrivPageModel::SetBackgroundColor(unsigned colour)
{
    // 0x00BBGGRR in, opaque 0xAARRGGBB kept.
    const unsigned argb = 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu);
    m_backgroundBrush.m_BrushType = GXBrushConfigure::Solid;
    m_backgroundBrush.m_SolidBrush.m_Color = Color(argb);
    DetachTheme();
}

void CScrivPageModel::SetScreenShade(CRect shade, unsigned state)
{
    m_screenShade = shade;
    m_shadeEdges = state;
    // A pulled edge close to the page border goes back onto it.
    const long snap = 14;
    bool onBorder = false;
    switch (state) {
    case 2:
        if (shade.top <= snap) {
            m_screenShade.top = 0;
            onBorder = true;
        }
        break;
    case 1:
        if (shade.bottom >= GetPageHeight() - snap) {
            m_screenShade.bottom = GetPageHeight();
            onBorder = true;
        }
        break;
    case 8:
        if (shade.left <= snap) {
            m_screenShade.left = 0;
            onBorder = true;
        }
        break;
    case 4:
        if (shade.right > 785) {
            m_screenShade.right = 800;
            onBorder = true;
        }
        break;
    default:
        break;
    }
    if (onBorder)
        m_shadeEdges = 15;
}

void CScrivPageModel::ShadeLayerMouseUp(CRect shade)
{
    m_oldShade = m_lastShade;
    m_lastShade = shade;
}

unsigned CScrivPageModel::GetOldShade(CRect& shade)
{
    shade = m_oldShade;
    return m_shadeEdges;
}

void CScrivPageModel::SetPageName(const CAtlString& name)
{
    m_pageName = name;
}

void CScrivPageModel::SetPageHeight(int height)
{
    if (height > kPageModelMaxHeight)
        return;
    m_pageHeight = 600;
    RecalculatePageHeight();
    // Never below what the content needs.
    m_pageHeight = std::max(m_pageHeight, long(height));
    SynchronizeThumbnailBitmap();
}

void CScrivPageModel::RestorePageHeight(long height)
{
    if (height <= 0 || height > kPageModelMaxHeight || height == m_pageHeight)
        return;
    m_pageHeight = height;
    SynchronizeThumbnailBitmap();
}

bool CScrivPageModel::SnapObject(
    ANNOTATION_ID id, PointF point, const char* snapInformation, PointF& snapped, ANNOTATION_ID& target)
{
    target = kPageModelNoId;
    const char* hint = snapInformation ? snapInformation : "";
    if (m_pageSnap.GetBestSnap(point, hint, snapped))
        return true;
    CComPtr<IAnnotation4Base> moving = FindInMasterList(id);
    if (!moving)
        return false;
    const ANNOTATION_TYPE type = moving->GetAnnotationType();
    if (type != 24 && type != 25)
        return false;
    RectF movingRect;
    moving->get_RawPosition(&movingRect);
    for (size_t i = 0; i < m_foregroundList.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> other = FindInMasterList(m_foregroundList[i]);
        if (!other)
            break;
        const ANNOTATION_ID otherId = GetAnnotationIDForAnn(other);
        if (otherId == id || !CAnnotationManipulator::CanSnapTogether(moving, other))
            continue;
        CSnapRectPtrProp snapRect;
        if (FAILED(other->GetProperty(&snapRect)) || !snapRect.m_pSnapRect)
            continue;
        float distance = 0;
        if (snapRect.m_pSnapRect->DoesHandleSnapHint(hint, movingRect, point, &distance, snapped)) {
            target = otherId;
            return true;
        }
    }
    return false;
}

int CScrivPageModel::ReadPageFromXML(TiXmlElement* element)
{
    const boost::shared_ptr<CTemplateInfo> page = NewTemplateInfo();
    const HRESULT read = page->ReadPageFromXML(element, false, false);
    if (FAILED(read))
        return read;
    return ReadPageFromTemplateInfo(page);
}

int CScrivPageModel::ReadPageFrom_ZWK_or_SVK_File(TiXmlElement* element)
{
    return ReadPageFromXML(element);
}

CComPtr<IAnnotation4Base> CScrivPageModel::GetAnnotationFromListbyGuid(
    const CAtlString& guid, const CAnnotationArray& objects)
{
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        CStringProp fileGuid(PROPERTYID(118));
        if (SUCCEEDED(object->GetProperty(&fileGuid)) && !fileGuid.m_Value.IsEmpty()
            && fileGuid.m_Value.Compare(guid) == 0)
            return objects[i];
    }
    return {};
}

void CScrivPageModel::DetachTheme()
{
    // A page changed by hand no longer follows its theme; the controller
    // forgets it and clears the page's theme.
    if (!m_pageTheme || !m_document)
        return;
    if (boost::shared_ptr<IScrivletThemeController> themes = m_document->GetThemeController())
        themes->Update(m_pageId);
}

boost::shared_ptr<IScrivPageSelection> CScrivPageModel::AllUsersSelection()
{
    if (!m_document)
        return {};
    boost::shared_ptr<IPageListController> pages = m_document->GetPageListController();
    if (!pages)
        return {};
    boost::shared_ptr<IScrivPageController> controller = pages->GetPageController(m_pageId);
    if (!controller)
        return {};
    return controller->GetAllUsersPageSelection();
}

void CScrivPageModel::BackupTakeOverPlayer(
    ANNOTATION_ID id, IAnnotation4Base* live, IAnnotation4Base* previous)
{
    RectF position;
    const bool placed = SUCCEEDED(live->get_RawPosition(&position));
    CComPtr<IFlashAnnotation> player;
    if (SUCCEEDED(live->QueryInterface(UUID_IFlashAnnotation, reinterpret_cast<void**>(&player.p))) && player)
        player->UnhookControls();
    PageModelWriteId(previous, id);
    if (placed)
        previous->put_RawPosition(position);
    m_backupMasterList.SetAt(id, CComPtr<IAnnotation4Base>(previous));
    // A selected player is swapped on the page too, so that the selection
    // holds the instance that keeps running.
    boost::shared_ptr<IScrivPageSelection> selection = AllUsersSelection();
    if (selection && selection->IsSelected(id)) {
        selection->RemoveSelection(id, SELECTION_ID(-1));
        m_masterList.SetAt(id, CComPtr<IAnnotation4Base>(previous));
        selection->AddSelection(previous, SELECTION_ID(-1));
    }
}
