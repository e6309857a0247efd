/*
 * Implements a group of page objects that behaves as one object. Its members are in m_Annotations,
 * and m_Descendants keeps a flat record of what lies below the group with line widths, whose
 * largest value sizes the redraw area. A group fresh from XML sets m_bJustRead so that an
 * enclosing group can copy its record; inserting or removing a member, or passing a property on to
 * the members, clears it. Properties are either the group's own or spread over and combined from
 * the members. Drawing, and erasing by circle or polygon, pass through the group's transform and
 * mirroring.
 */
#include "CoAnnotationCollection.h"

#include "AnnotationFactory.h"
#include "CAnnotationArrayPtrProp.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CMatrixRestore.h"
#include "CRect.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "IORVANXMLWriter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kMiterLimit = 10.0f;

// Ids that the group answers for itself through CAnnotationBase instead of combining its members'
// answers.
bool isOwnProperty(int id)
{
    switch (id) {
    case 5:
    case 6:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 37:
    case 50:
    case 51:
    case 75:
    case 118:
    case 153:
    case 154:
        return true;
    default:
        return id >= 65 && id <= 73;
    }
}

// Ids stored on the group itself when put. The list is shorter than the one for reading: a put of
// 14 goes to the members although a get of 14 is answered by the group. Id 71 is absent because
// PutProperty treats it apart.
bool isOwnPut(int id)
{
    switch (id) {
    case 5:
    case 6:
    case 8:
    case 9:
    case 11:
    case 12:
    case 13:
    case 50:
    case 51:
    case 72:
    case 73:
        return true;
    default:
        return id >= 65 && id <= 70;
    }
}

// Gives an empty pointer for null and for other types. QueryInterface already counts a reference,
// which the smart pointer takes over through list.p.
CComPtr<IAnnotation4List> listOf(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4List> list;
    if (object && object->GetAnnotationType() == ANNOTATION_COLLECTION)
        object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
    return list;
}

// The type does not prove the class, since another class may report ANNOTATION_COLLECTION too;
// hence the dynamic_cast. The result is borrowed and adds no reference.
CoAnnotationCollection* asGroup(IAnnotation4Base* object)
{
    return object && object->GetAnnotationType() == ANNOTATION_COLLECTION
        ? dynamic_cast<CoAnnotationCollection*>(object)
        : nullptr;
}

// Levels of page objects from object down to its deepest child, as they
// nest when written (compound children through their child list), counted
// no further than limit + 1.
int levelsFrom(IAnnotation4Base* object, int limit)
{
    if (!object)
        return 0;
    // For a group holding a group holding a childless pen, with a limit of 10, the pen gives 1,
    // the inner group 2 and the outer 3. Once below reaches limit the loop stops, since no further
    // child could raise it.
    int below = 0;
    CAnnotationArrayPtrProp children(PROPERTYID(60));
    if (limit > 0 && object->GetProperty(&children) == S_OK && children.m_pArray) {
        const CAnnotationArray& list = *children.m_pArray;
        for (size_t i = 0; i < list.GetCount() && below < limit; ++i)
            below = std::max(below, levelsFrom(list[i], limit - 1));
    } else if (limit <= 0) {
        // Deeper than asked about: one more level says so.
        return 1;
    }
    return below + 1;
}

} // namespace

CoAnnotationCollection::CoAnnotationCollection(ITempFileManager* workingSet)
    : CCompoundAnnotation(workingSet)
{
}

CoAnnotationCollection::~CoAnnotationCollection()
{
    // Named with its class because overrides in a derived class are out of reach from a
    // destructor.
    CoAnnotationCollection::RemoveAll();
}

HRESULT CoAnnotationCollection::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    // The cast picks the list interface's own part of the object, and the caller receives a
    // counted reference. Other ids are left to the base.
    if (iid == UUID_IAnnotation4List) {
        *object = static_cast<IAnnotation4List*>(this);
        AddRef();
        return S_OK;
    }
    return CCompoundAnnotation::QueryInterface(iid, object);
}

unsigned int CoAnnotationCollection::GetCount()
{
    return unsigned(m_Annotations.GetCount());
}

CComPtr<IAnnotation4Base> CoAnnotationCollection::GetSubAnnotationByIndex(unsigned int index)
{
    // An index past the end gives an empty pointer, so callers walking a list test the result
    // first.
    return index < m_Annotations.GetCount() ? m_Annotations[index] : CComPtr<IAnnotation4Base>();
}

// Compares addresses, not content, and gives the first place if an object was added twice.
int CoAnnotationCollection::GetIndexForAnnotation(IAnnotation4Base* annotation)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
        if (m_Annotations[i].p == annotation)
            return int(i);
    return -1;
}

// Tells whether this group is object or lies somewhere inside it, not the reverse. If A holds B,
// B.IsSelfOrBelow(A) is true, and that is what stops A from being put into B.
bool CoAnnotationCollection::IsSelfOrBelow(IAnnotation4Base* object)
{
    if (object == static_cast<IAnnotation4Base*>(this))
        return true;
    CComPtr<IAnnotation4List> list = listOf(object);
    if (!list)
        return false;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        if (IsSelfOrBelow(list->GetSubAnnotationByIndex(i)))
            return true;
    return false;
}

// Folds the members' widths into one answer: members without a width are passed over, equal widths
// keep it, different ones give E_FAIL and 0. For 2, 3, 2 the second sets mixed; without that flag
// the E_FAIL would look like no answer yet, and the last 2 would pass as common to the group.
void CoAnnotationCollection::Combine(LineWidth& combined, bool& mixed, const LineWidth& member)
{
    if (mixed || member.result != S_OK)
        return;
    if (combined.result != S_OK) {
        combined = member;
    } else if (member.value != combined.value) {
        combined = LineWidth { E_FAIL, 0 };
        mixed = true;
    }
}

// Raises the field and does not lower it, so after a removal it may exceed what is left, which
// errs toward a larger redraw area. Widths above INT32_MAX are held at that value.
void CoAnnotationCollection::RaiseLargestLineWidth(int64_t width)
{
    if (width > m_nLargestLineWidth)
        m_nLargestLineWidth = int(std::min<int64_t>(width, INT32_MAX));
}

// Adds object and what lies below it to m_Descendants, children before their parent, and returns
// the line width that object answers with. justRead says that object was made by the reading in
// progress.
CoAnnotationCollection::LineWidth CoAnnotationCollection::EnterDescendant(
    IAnnotation4Base* object, bool justRead)
{
    LineWidth answer;
    CoAnnotationCollection* group = asGroup(object);
    // Both flags are needed: the caller's word that the object is new, and the group's own mark
    // that it has not been changed since it was read. Then its record and combined width are
    // copied and its members need not be asked again.
    if (group && justRead && group->m_bJustRead) {
        m_Descendants.AppendAll(group->m_Descendants);
        int64_t width = 0;
        if (group->m_Descendants.LargestWidth(width))
            RaiseLargestLineWidth(width);
        answer = group->m_readLineWidth;
    } else if (group) {
        // Members are walked with justRead false, so deeper groups are walked as well and no older
        // record is reused.
        bool mixed = false;
        for (size_t i = 0; i < group->m_Annotations.GetCount(); ++i)
            if (IAnnotation4Base* member = group->m_Annotations[i])
                Combine(answer, mixed, EnterDescendant(member, false));
    } else {
        // A group of another class: its members, then its own answer.
        if (CComPtr<IAnnotation4List> list = listOf(object)) {
            // The members' answers are dropped, because this kind of group reports a width of its
            // own through property 3 below.
            for (unsigned i = 0; i < list->GetCount(); ++i)
                if (CComPtr<IAnnotation4Base> member = list->GetSubAnnotationByIndex(i))
                    EnterDescendant(member, false);
        }
        // Starts at 0, so an object that leaves the property alone is recorded with no width.
        CLongProp width(PROPERTYID(3), 0);
        answer.result = object->GetProperty(&width);
        answer.value = width.m_Value;
    }
    // A group of mixed widths is recorded with 0; its members have already raised the largest
    // width by then.
    m_Descendants.Append(object, answer.value);
    RaiseLargestLineWidth(answer.value);
    return answer;
}

// Refusals come first, so a rejected object leaves the group unchanged. The depth test uses >=
// because this group adds a level of its own: with a limit of 10, an object 9 levels deep fits and
// one of 10 does not. An index of -1, or at or past the count, appends; with three members, 1
// places the object second and 7 places it last.
HRESULT CoAnnotationCollection::Insert(IAnnotation4Base* annotation, int index, bool recalculate)
{
    // Deeper than a page may be read, it would be cut when saved or cloned;
    // measured first, so the walk below stays within that depth.
    if (index < -1
        || levelsFrom(annotation, CXMLAnnotationHelper::MaxLoadDepth) >= CXMLAnnotationHelper::MaxLoadDepth)
        return E_INVALIDARG;
    // A group inside itself would make every walk over it endless.
    if (IsSelfOrBelow(annotation))
        return E_INVALIDARG;
    // From here m_readLineWidth may be out of date, so an enclosing group has to walk the members
    // again.
    m_bJustRead = false;
    if (index == -1 || size_t(index) >= m_Annotations.GetCount())
        m_Annotations.Add(CComPtr<IAnnotation4Base>(annotation));
    else
        m_Annotations.InsertAt(size_t(index), CComPtr<IAnnotation4Base>(annotation));
    // Passes false because an inserted object may have been changed since it was read.
    EnterDescendant(annotation, false);
    if (recalculate)
        RecalculateBoundingRect(true);
    return S_OK;
}

HRESULT CoAnnotationCollection::InsertAnnotation(IAnnotation4Base* annotation, int index)
{
    return InsertGroupable(annotation, index, true);
}

// Asks the object through property 24 whether it may be grouped; no answer counts as a refusal.
// InsertAnnotation2 leaves this question out but still goes through the depth and cycle tests in
// Insert.
HRESULT CoAnnotationCollection::InsertGroupable(IAnnotation4Base* annotation, int index, bool recalculate)
{
    if (!annotation)
        return E_INVALIDARG;
    CBoolProp canGroup(PROPERTYID(24), false);
    if (annotation->GetProperty(&canGroup) != S_OK || !canGroup.m_Value)
        return E_INVALIDARG;
    return Insert(annotation, index, recalculate);
}

HRESULT CoAnnotationCollection::InsertAnnotation2(IAnnotation4Base* annotation, int index)
{
    // Insert relies on this test: a null counts as depth 0 and lies in no group, so it would pass
    // the checks there and be used by EnterDescendant.
    if (!annotation)
        return E_INVALIDARG;
    return Insert(annotation, index, true);
}

// Objects that may not be grouped are left out without a report. Accepted ones stay in other as
// well, so both lists then hold the same objects.
void CoAnnotationCollection::InsertAnnotations(IAnnotation4List* other)
{
    if (!other)
        return;
    // The bounds once at the end: each member's own recalculation walked
    // every member before it, so a large group took the square of its size.
    for (unsigned i = 0; i < other->GetCount(); ++i)
        InsertGroupable(other->GetSubAnnotationByIndex(i), -1, false);
    RecalculateBoundingRect(true);
}

// Looks among direct members; an object inside a nested group gives S_FALSE. The bounds are not
// recalculated here and the largest line width is kept.
HRESULT CoAnnotationCollection::RemoveAnnotation(IAnnotation4Base* annotation)
{
    const int at = GetIndexForAnnotation(annotation);
    if (at < 0)
        return S_FALSE;
    m_bJustRead = false;
    m_Annotations.RemoveAt(size_t(at));
    m_Descendants.RemoveFirst(annotation);
    return S_OK;
}

void CoAnnotationCollection::RemoveAll()
{
    m_Descendants.Clear();
    CCompoundAnnotation::RemoveAll();
}

// Takes the first member that answers property 23 with S_OK, whatever the value. If there is none,
// found keeps its content and the result is S_FALSE, which SUCCEEDED would let through.
HRESULT CoAnnotationCollection::FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>& found)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        CStringAProp hint(PROPERTYID(23));
        if (m_Annotations[i] && m_Annotations[i]->GetProperty(&hint) == S_OK) {
            found = m_Annotations[i];
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CoAnnotationCollection::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    const int id = property->m_ID;
    if (isOwnProperty(id) || id == 7)
        return CAnnotationBase::GetProperty(property);
    // Property 60 is the child list that levelsFrom walks to measure depth.
    if (id == 17 || id == 60)
        return CCompoundAnnotation::GetProperty(property);
    // A yes or no given by the result alone: S_FALSE as soon as a direct member is a metafile,
    // S_OK otherwise, also for an empty group. The property itself is not written.
    if (id == 57) {
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
            if (m_Annotations[i] && m_Annotations[i]->GetAnnotationType() == ANNOTATION_METAFILE)
                return S_FALSE;
        return S_OK;
    }
    return GetCombinedProperty(property);
}

// Returns S_OK whatever the base or the members answer, so a caller cannot see that a put was
// refused.
HRESULT CoAnnotationCollection::PutProperty(const CAnnProp& property)
{
    const int id = property.m_ID;
    if (isOwnPut(id) || id == 7) {
        CAnnotationBase::PutProperty(property);
    } else if (id == 71) {
        // Copied before the put, which may replace m_strId; the earlier id goes into m_strLoadedId
        // if the put succeeds.
        const CAtlString replaced = m_strId;
        if (SUCCEEDED(CAnnotationBase::PutProperty(property)))
            m_strLoadedId = replaced;
    } else if (id == 3) {
        m_bJustRead = false;
        const CLongProp* width = dynamic_cast<const CLongProp*>(&property);
        // Set outright, not through RaiseLargestLineWidth, because the members are about to be
        // given this width: going from 12 to 3 must bring the field down to 3. A value such as
        // 5000000000 is held at 2147483647.
        if (width && !m_Descendants.IsEmpty()) {
            m_nLargestLineWidth = int(std::clamp<int64_t>(width->m_Value, INT32_MIN, INT32_MAX));
        }
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
            if (m_Annotations[i])
                m_Annotations[i]->PutProperty(property);
    } else {
        // The group cannot tell which of these ids alter a member's width, so the stored answer is
        // given up for all of them.
        m_bJustRead = false;
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
            if (m_Annotations[i])
                m_Annotations[i]->PutProperty(property);
    }
    // Comes after the loops above so that it can see the members' new values.
    if (id == 3 || id == 19 || id == 20)
        m_fLineThicknessInflation = GetLineThicknessInflation();
    if (id == 1 || id == 28)
        RecalculateBoundingRect(true);
    return S_OK;
}

HRESULT CoAnnotationCollection::LoadFromXML(TiXmlElement* element)
{
    // Cleared first, so that a failed reading does not leave the mark standing.
    m_bJustRead = false;
    // Children already held were not made by this reading.
    const size_t kept = m_Annotations.GetCount();
    const HRESULT result = CCompoundAnnotation::LoadFromXML(element);
    if (FAILED(result))
        return result;
    m_Descendants.Clear();
    LineWidth combined;
    bool mixed = false;
    // Children held before are walked in full, as they may have changed. With kept at 2 and three
    // children read, 0 and 1 are walked while 2, 3 and 4 may hand over their own record.
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
        if (m_Annotations[i])
            Combine(combined, mixed, EnterDescendant(m_Annotations[i], i >= kept));
    // Holds the index of the first new child while FixGroupRotations runs; afterwards SIZE_MAX
    // puts it past any index again.
    m_nReadFrom = kept;
    CAnnotationManipulator::FixGroupRotations(
        static_cast<IAnnotation4List*>(this), m_Annotations, get_Rotation());
    m_nReadFrom = SIZE_MAX;
    m_readLineWidth = combined;
    // Set last, because FixGroupRotations is given this group and could clear the mark by calling
    // its methods.
    m_bJustRead = true;
    return S_OK;
}

HRESULT CoAnnotationCollection::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // Decided before anything is written, because the legacy form takes the place of the whole
    // element.
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("g");
    // groupClassType reads this value back as a collection, or as a 3-D model if there is an
    // object3d child. It refuses a "group" without child elements.
    writer->WriteTextAttribute("class", "group");
    CAtlStringA number;
    auto writeLong = [&](const char* name, long value) {
        number.Format("%ld", value);
        writer->WriteTextAttribute(name, number);
    };
    if (!m_strShortcut.IsEmpty()) {
        writer->WriteTextAttributeW("shortcut", m_strShortcut);
        if (m_nLinkLaunchMode == 0 || m_nLinkLaunchMode == 1)
            writeLong("shortcutArea", m_nLinkLaunchMode);
    }
    if (!m_strAnimationType.IsEmpty())
        writer->WriteTextAttributeW("animationType", m_strAnimationType);
    if (!m_strAnimationPath.IsEmpty())
        writer->WriteTextAttributeW("animationPath", m_strAnimationPath);
    // For speed, options and occurs 0 is a real value and a negative one is left out; for the
    // repeats it is 0 that is left out.
    if (m_nAnimationSpeed >= 0)
        writeLong("animationSpeed", m_nAnimationSpeed);
    if (m_nAnimationOptions >= 0)
        writeLong("animationOptions", m_nAnimationOptions);
    if (m_nAnimationOccurs >= 0)
        writeLong("animationOccurs", m_nAnimationOccurs);
    if (m_nAnimationRepeats != 0)
        writeLong("animationRepeats", m_nAnimationRepeats);
    // The fraction is cut toward zero, so 12.9 is written as 12. The comparison is exact: an unset
    // origin must hold UnsetCoordinate itself.
    if (m_fAnimationOriginX != UnsetCoordinate)
        writeLong("animationOriginalPositionX", long(m_fAnimationOriginX));
    if (m_fAnimationOriginY != UnsetCoordinate)
        writeLong("animationOriginalPositionY", long(m_fAnimationOriginY));
    if (!m_strId.IsEmpty())
        writer->WriteTextAttributeW("xml:id", m_strId);
    if (m_nLockFlags != 0)
        writeLong("locked", m_nLockFlags);
    if (m_bCloner)
        writer->WriteTextAttribute("cloner", "1");
    if (!m_strSoundToken.IsEmpty() && flavour != XSAVE_LEGACY1 && flavour != XSAVE_LEGACY2) {
        writer->WriteTextAttributeW("soundtoken", m_strSoundToken);
        writeLong("soundlaunch", m_nSoundLaunchMode);
    }
    if (!m_strComment.IsEmpty())
        writer->WriteTextAttributeW("comment", m_strComment);
    if (flavour != XSAVE_WEBEXPORT)
        writer->WriteTextAttribute("zwk_transform", FormatTransform());
    // Children that did not save are the children's affair, except a group
    // too deep to be read back: the page must not be saved cut.
    if (SaveSubAnnotationsToXML(flavour, writer) == CXMLAnnotationHelper::NestedTooDeep)
        return CXMLAnnotationHelper::NestedTooDeep;
    // The early return above leaves g, and a link if one was started, unclosed, so what has been
    // written by then is not a complete element.
    writer->endElement("g");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return S_OK;
}

// The ink becomes one new pen beside the existing members. It goes in through InsertAnnotation, so
// the pen must allow grouping, and the bounds are recalculated there.
HRESULT CoAnnotationCollection::LoadFromISF(long* data, int count, long flags, float scale, long reserved)
{
    CComPtr<IAnnotation4Base> pen = CreateAnnotationObject(ANNOTATION_PEN, m_pTempFileManager);
    if (!pen)
        return E_FAIL;
    const HRESULT result = pen->LoadFromISF(data, count, flags, scale, reserved);
    if (FAILED(result))
        return result;
    return InsertAnnotation(pen, -1);
}

tagRECT CoAnnotationCollection::get_RedrawRect(bool extendAbove, float scale)
{
    if (m_Descendants.IsEmpty())
        return CAnnotationBase::get_RedrawRect(extendAbove, scale);
    RectF r = m_rcBounds;
    AdjustBoundingRectToSelectionRect(r, scale);
    AdjustSelectionRectToResizeHandleRect(r, scale);
    if (extendAbove) {
        AdjustBoundingRectToSelectionRect(r, scale);
        // Divided by scale so that the margins keep their size on screen: at scale 2 the 32 on top
        // becomes 16.
        const float left = 9 / scale, top = 32 / scale, right = 14 / scale, bottom = 14 / scale;
        r = RectF(r.X - left, r.Y - top, r.Width + left + right, r.Height + top + bottom);
    }
    // A mitred corner can reach past the path by half the line width times the miter limit: a
    // width of 4 gives 4 * 10 * 0.5 = 20 on each side. The result is then joined with the
    // selection frame, whichever reaches further.
    const float h = float(m_nLargestLineWidth) * kMiterLimit * 0.5f;
    RectF inked(m_rcBounds.X - h, m_rcBounds.Y - h, m_rcBounds.Width + 2 * h, m_rcBounds.Height + 2 * h);
    const float left = std::min(r.X, inked.X), top = std::min(r.Y, inked.Y);
    const float right = std::max(r.X + r.Width, inked.X + inked.Width);
    const float bottom = std::max(r.Y + r.Height, inked.Y + inked.Height);
    r = RectF(left, top, right - left, bottom - top);
    PointF corners[4];
    // A turned rectangle no longer lies along the axes, so its four corners are transformed and
    // the smallest upright box around them is used.
    Transform2dRectangle(r, corners);
    float minX = corners[0].X, maxX = corners[0].X, minY = corners[0].Y, maxY = corners[0].Y;
    for (const PointF& c : corners) {
        minX = std::min(minX, c.X);
        maxX = std::max(maxX, c.X);
        minY = std::min(minY, c.Y);
        maxY = std::max(maxY, c.Y);
    }
    // LONG drops the fraction, and the 2 makes up for it on the right and bottom: 100.7 becomes
    // 102.
    return tagRECT { LONG(minX), LONG(minY), LONG(maxX) + 2, LONG(maxY) + 2 };
}

// Children are erased in the group's own frame. The centre goes in by undoing the transform and
// then the mirroring; changed rectangles come out in the opposite order, mirrored and then
// transformed. Swapping the steps could misplace them when a group is both turned and flipped.
HRESULT CoAnnotationCollection::EraseCircle(tagPOINT centre, int radius, CRect* changed)
{
    // Starts empty at the centre. UnionRect ignores empty rectangles, so the result covers just
    // what the children changed, or stays empty if nothing did.
    CRect total(centre.x, centre.y, centre.x, centre.y);
    PointF p(float(centre.x), float(centre.y));
    UntransformAroundPoint(p, GetCenterPoint());
    MirrorPointIfNeeded(p);
    const tagPOINT local { LONG(p.X), LONG(p.Y) };
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        CRect r;
        if (!m_Annotations[i] || FAILED(m_Annotations[i]->EraseCircle(local, radius, &r)) || r.IsRectEmpty())
            continue;
        MirrorRectangleIfNeeded(r);
        Transform2dRectangle(&r);
        total.UnionRect(&total, &r);
    }
    if (changed)
        *changed = total;
    return S_OK;
}

// Takes the same path in and out of the group's frame as EraseCircle. Four points are read, so
// polygon must hold at least that many.
HRESULT CoAnnotationCollection::ErasePolygon(const PointF* polygon, CRect* changed)
{
    if (!polygon)
        return E_INVALIDARG;
    CRect total(LONG(polygon[0].X), LONG(polygon[0].Y), LONG(polygon[0].X), LONG(polygon[0].Y));
    PointF local[4];
    for (int i = 0; i < 4; ++i) {
        local[i] = polygon[i];
        UntransformAroundPoint(local[i], GetCenterPoint());
        MirrorPointIfNeeded(local[i]);
    }
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        CRect r;
        if (!m_Annotations[i] || FAILED(m_Annotations[i]->ErasePolygon(local, &r)) || r.IsRectEmpty())
            continue;
        MirrorRectangleIfNeeded(r);
        Transform2dRectangle(&r);
        total.UnionRect(&total, &r);
    }
    if (changed)
        *changed = total;
    return S_OK;
}

HRESULT CoAnnotationCollection::EraseRegion(GXRegion& region, CRect* changed)
{
    CRect total(0, 0, 0, 0);
    // The index is unsigned, so test and step are joined: with three members it visits 2, 1, 0 and
    // stops before it could wrap round.
    for (size_t i = m_Annotations.GetCount(); i-- > 0;) {
        CRect r;
        if (!m_Annotations[i] || FAILED(m_Annotations[i]->EraseRegion(region, &r)) || r.IsRectEmpty())
            continue;
        total.UnionRect(&total, &r);
    }
    if (changed)
        *changed = total;
    return S_OK;
}

// Appends to points and keeps what is there. A member fills an array of its own first, so one that
// fails partway adds nothing.
HRESULT CoAnnotationCollection::GetAnnotationAsVectorList(
    bool flag, CAtlArray<tagPenPointF>& points, bool flag2)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        CAtlArray<tagPenPointF> own;
        if (m_Annotations[i] && SUCCEEDED(m_Annotations[i]->GetAnnotationAsVectorList(flag, own, flag2)))
            for (size_t k = 0; k < own.GetCount(); ++k)
                points.Add(own[k]);
    }
    return S_OK;
}

// Calls draw on the members with the group's matrices applied to the context. restore must be made
// before they change, since it puts the old matrix back on return; what the callers draw next
// through the base is then free of them.
template <typename Draw> void CoAnnotationCollection::DrawChildren(const Context& context, Draw draw)
{
    if (m_Annotations.GetCount() == 0)
        return;
    CMatrixRestore restore(context);
    ApplySelectionDrawingMatrix(context);
    ApplyFlipDrawingMatrix(context);
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
        if (m_Annotations[i])
            draw(*m_Annotations[i]);
}

// Members come first and their results are dropped; the group's own part follows through the base
// and gives the result. DrawLink and DrawSound work the same way.
HRESULT CoAnnotationCollection::DrawAnnotationLinkAnimation(
    const Context& context, float scale, unsigned int start)
{
    DrawChildren(context, [&](auto& child) { child.DrawAnnotationLinkAnimation(context, scale, start); });
    return CAnnotationBase::DrawAnnotationLinkAnimation(context, scale, start);
}

HRESULT CoAnnotationCollection::DrawLink(const Context& context, float scale)
{
    DrawChildren(context, [&](auto& child) { child.DrawLink(context, scale); });
    return CAnnotationBase::DrawLink(context, scale);
}

HRESULT CoAnnotationCollection::DrawSound(const Context& context, float scale)
{
    DrawChildren(context, [&](auto& child) { child.DrawSound(context, scale); });
    return CAnnotationBase::DrawSound(context, scale);
}

void CoAnnotationCollection::GoingOutOfScope()
{
    // The count is asked again in each round and the child is held by a reference, so a call that
    // removes members can neither run the loop past the end nor free the child while it is in use.
    for (unsigned i = 0; i < GetCount(); ++i)
        if (CComPtr<IAnnotation4Base> child = GetSubAnnotationByIndex(i))
            child->GoingOutOfScope();
}

// One member that refuses is enough; an empty group may be dropped.
bool CoAnnotationCollection::CanBeDroppedIntoTable() const
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
        if (m_Annotations[i] && !m_Annotations[i]->CanBeDroppedIntoTable())
            return false;
    return true;
}

bool CoAnnotationCollection::NeedsLegacySave(XSAVE flavour) const
{
    // In this flavour the members must share one rotation, compared exactly with the first: 0, 0,
    // 90 asks for the legacy form. Otherwise, and for an empty group, the base decides.
    if (flavour == XSAVE_LEGACY2 && m_Annotations.GetCount() > 0 && m_Annotations[0]) {
        const float first = m_Annotations[0]->get_Rotation();
        for (size_t i = 1; i < m_Annotations.GetCount(); ++i)
            if (m_Annotations[i] && m_Annotations[i]->get_Rotation() != first)
                return true;
    }
    return CAnnotationBase::NeedsLegacySave(flavour);
}
