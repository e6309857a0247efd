// Groups of a page: making and dissolving them, and the automatic groups
// that gather the strokes of one pointer written close together.

#include "AnnotationFactory.h"
#include "CAnnotationGeometry.h"
#include "CAnnotationIdSet.h"
#include "CAnnotationManipulator.h"
#include "CAutoUndoCommand.h"
#include "CColorProp.h"
#include "CFakeAnnotation4List.h"
#include "CLongProp.h"
#include "CRect.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CStringProp.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IAnnotation4Parent.h"
#include "IPageListController.h"
#include "IScrivPageSelection.h"
#include "ITempFileManager.h"
#include "IUndoRedoManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

namespace {

// A stroke joins a group of its pointer that received a stroke this long ago at most.
const uint32_t kGroupingJoinWindowMs = 3000;
// Every this many members the group object is made afresh.
const unsigned kGroupingRenewalEvery = 10;
const CRect kGroupingWholePage(0, 0, 800, 6000);

// What a stroke must share with a group to join it.
struct GroupingLook {
    explicit GroupingLook(IAnnotation4Base* object)
    {
        object->GetProperty(&colour);
        object->GetProperty(&width);
        object->GetProperty(&opacity);
    }
    bool operator==(const GroupingLook& other) const
    {
        return colour.m_Value == other.colour.m_Value && width.m_Value == other.width.m_Value
            && opacity.m_Value == other.opacity.m_Value;
    }
    CColorProp colour { PROPERTYID(1), 0xFFFFFFFEu };
    CLongProp width { PROPERTYID(3), 0 };
    CLongProp opacity { PROPERTYID(4), 0 };
};

struct GroupingBox {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

GroupingBox GroupingRawBox(IAnnotation4Base* object)
{
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    // Truncated toward zero, as the nearness rule counts whole units.
    return { long(std::trunc(left)), long(std::trunc(top)), long(std::trunc(right)),
        long(std::trunc(bottom)) };
}

// The stroke is near the group when both, widened, overlap by more than one
// unit of area; a tall stroke widens the group's reach sideways.
bool GroupingNear(IAnnotation4Base* group, IAnnotation4Base* stroke)
{
    GroupingBox g = GroupingRawBox(group);
    GroupingBox s = GroupingRawBox(stroke);
    long width = s.right - s.left;
    if (width < 40)
        width = 40;
    const long height = s.bottom - s.top;
    const long margin = std::max(width, long(double(height) * 0.5));
    s.left -= 20;
    s.right += 20;
    s.top -= 10;
    s.bottom += 10;
    g.left -= margin;
    g.right += margin;
    g.top -= 10;
    g.bottom += 10;
    const long long across = std::min(s.right, g.right) - std::max(s.left, g.left);
    const long long down = std::min(s.bottom, g.bottom) - std::max(s.top, g.top);
    return across > 0 && down > 0 && across * down > 1;
}

bool GroupingSameBox(IAnnotation4Base* object, IAnnotation4List* list)
{
    float before[4] = {};
    float after[4] = {};
    object->get_RawPosition(&before[0], &before[1], &before[2], &before[3]);
    list->RecalculateBoundingRect(true);
    object->get_RawPosition(&after[0], &after[1], &after[2], &after[3]);
    return std::equal(before, before + 4, after);
}

ITempFileManager* GroupingWorkingSet(CScrivletDocument* document)
{
    return document ? document->GetTempFileManager().get() : nullptr;
}

} // namespace

void CScrivPageController::SetWritingClock(std::function<uint32_t()> clock)
{
    m_writingClock = std::move(clock);
}

uint32_t CScrivPageController::WritingNow() const
{
    if (m_writingClock)
        return m_writingClock();
    // The wall clock jumps when the system time is set; this one never does.
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void CScrivPageController::ClearAllAutoGroups()
{
    // Ending an entry leaves the page as it is.
    m_autoGroups.clear();
}

void CScrivPageController::ForceGroupableWritingFinish(POINTER_ID)
{
    ClearAllAutoGroups();
}

bool CScrivPageController::AutoGroupTakes(const AutoGroup& entry, const CComPtr<IAnnotation4Base>& stroke)
{
    if (!entry.group)
        return false;
    const unsigned count = entry.group->GetCount();
    CComPtr<IAnnotation4Base> asObject = CAnnotationManipulator::MakeBase(entry.group);
    CComPtr<IAnnotation4Base> first
        = count ? entry.group->GetSubAnnotationByIndex(0) : CComPtr<IAnnotation4Base>();
    CComPtr<IAnnotation4Base> subject = count == 1 ? first : asObject;
    if (subject) {
        if (AnnotationIsBeingManipulated(subject))
            return false;
        boost::shared_ptr<IScrivPageSelection> selected = GetAllUsersPageSelection();
        if (selected && selected->IsSelected(GetAnnotationIDForAnn(subject)))
            return false;
    }
    if (!asObject || int(asObject->GetAnnotationType()) != ANNOTATION_COLLECTION || count == 0 || !first
        || first->GetAnnotationType() != stroke->GetAnnotationType())
        return false;
    if (count == 1 && m_model->GetForegroundAnnotationIndex(GetAnnotationIDForAnn(first)) == 0xFFFFFFFFu)
        return false;
    if (!(GroupingLook(asObject) == GroupingLook(stroke)))
        return false;
    CStringProp groupPattern(PROPERTYID(85));
    CStringProp strokePattern(PROPERTYID(85));
    if (asObject->GetProperty(&groupPattern) == S_OK && stroke->GetProperty(&strokePattern) == S_OK
        && groupPattern.m_Value != strokePattern.m_Value)
        return false;
    // A lone stroke that was moved or resized since it was written keeps to itself.
    if (count == 1 && !GroupingSameBox(asObject, entry.group))
        return false;
    return GroupingNear(asObject, stroke);
}

long CScrivPageController::JoinAutoGroup(
    int key, const CComPtr<IAnnotation4Base>& stroke, const POINTER_ID& pointer, uint32_t now)
{
    CComPtr<IAnnotation4List> group = m_autoGroups[key].group;
    if (group->GetCount() == 1) {
        CComPtr<IAnnotation4Base> asObject = CAnnotationManipulator::MakeBase(group);
        if (!asObject)
            return E_FAIL;
        CComPtr<IAnnotation4Base> first = group->GetSubAnnotationByIndex(0);
        static_cast<IScrivPageController*>(this)->RemoveFromForeground(GetAnnotationIDForAnn(first), pointer);
        const ANNOTATION_ID groupId = AddToMasterList(asObject, true);
        static_cast<IScrivPageController*>(this)->AddToForeground(groupId, 0xFFFFFFFFu, nullptr, pointer);
    }
    const ANNOTATION_ID strokeId = GetAnnotationIDForAnn(stroke);
    group->InsertAnnotation(stroke, -1);
    RedrawAnnotation(strokeId);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->AnnotationInserted(page, ANNOTATION_ID(0xFFFFFFFFu));
    notifier->AnnotationInserted(page, strokeId);
    // Listeners may have ended the entry; the page keeps what was done.
    auto entry = m_autoGroups.find(key);
    if (entry == m_autoGroups.end() || entry->second.group != group)
        return S_OK;
    entry->second.time = now;

    const unsigned count = group->GetCount();
    if (count % kGroupingRenewalEvery != 0)
        return S_OK;
    CAutoUndoCommand command(m_document, UNDOREDO_WRITING, pointer, 0);
    CComPtr<IAnnotation4List> renewed = CreateCollectionObject(GroupingWorkingSet(m_document));
    CComPtr<IAnnotation4Base> renewedObject = CAnnotationManipulator::MakeBase(renewed);
    if (!renewedObject)
        return S_OK;
    for (unsigned i = 0; i < count; ++i) {
        if (CComPtr<IAnnotation4Base> member = group->GetSubAnnotationByIndex(i))
            renewed->InsertAnnotation(member, -1);
    }
    static_cast<IScrivPageController*>(this)->RemoveFromForeground(
        GetAnnotationIDForAnn(CAnnotationManipulator::MakeBase(group)), pointer);
    const ANNOTATION_ID renewedId = AddToMasterList(renewedObject, true);
    static_cast<IScrivPageController*>(this)->AddToForeground(renewedId, 0xFFFFFFFFu, nullptr, pointer);
    entry = m_autoGroups.find(key);
    if (entry != m_autoGroups.end() && entry->second.group == group)
        entry->second.group = renewed;
    return S_OK;
}

long CScrivPageController::AddGroupableWritingToPage(ANNOTATION_ID id, POINTER_ID pointer)
{
    m_dirty = true;
    if (!m_model)
        return E_FAIL;
    CComPtr<IAnnotation4Base> stroke = m_model->FindInMasterList(id);
    if (!stroke)
        return E_FAIL;

    const uint32_t now = WritingNow();
    for (auto entry = m_autoGroups.begin(); entry != m_autoGroups.end();) {
        if (uint32_t(now - entry->second.time) > kGroupingJoinWindowMs)
            entry = m_autoGroups.erase(entry);
        else
            ++entry;
    }

    const INPUT_ID input = GetInputId(pointer);
    const int pointerBits = int(pointer.GetValue() & 0xFFu);
    for (auto entry = m_autoGroups.rbegin(); entry != m_autoGroups.rend(); ++entry) {
        if (entry->second.pointer != pointerBits || entry->second.input != input)
            continue;
        if (AutoGroupTakes(entry->second, stroke))
            return JoinAutoGroup(entry->first, stroke, pointer, now);
    }

    IUndoRedoManager* undo = m_document->GetUndoRedoManager();
    const int status = undo ? undo->StartCommand(UNDOREDO_WRITING, pointer, 0, CAtlString()) : -1;
    AutoGroup fresh;
    fresh.time = now;
    fresh.pointer = pointerBits;
    fresh.input = input;
    fresh.group = CreateCollectionObject(GroupingWorkingSet(m_document));
    if (fresh.group)
        fresh.group->InsertAnnotation(stroke, -1);
    int key = int(m_autoGroups.size());
    while (m_autoGroups.count(key))
        ++key;
    m_autoGroups[key] = fresh;
    static_cast<IScrivPageController*>(this)->AddToForeground(id, 0xFFFFFFFFu, nullptr, pointer);
    RedrawAnnotation(id);
    m_document->GetNotifier()->AnnotationInserted(m_model->GetUniquePageID(), id);
    if (undo)
        undo->FinishCommand(status, pointer);
    return S_OK;
}

void CScrivPageController::FireShuffled(
    const CAtlArray<ANNOTATION_ID>& before, const CAtlArray<ANNOTATION_ID>& given, const POINTER_ID& pointer)
{
    CAtlArray<ANNOTATION_ID> after;
    CAtlArray<ANNOTATION_ID> removed;
    CAtlArray<ANNOTATION_ID> added;
    m_model->GetAnnotationIDArray(after);
    ListShuffledIDs(m_model, before, after, removed, added);
    m_document->GetNotifier()->AnnotationsShuffled(
        m_model->GetUniquePageID(), before, after, removed, added, given, pointer);
}

long CScrivPageController::DoGroup(
    CAtlArray<ANNOTATION_ID>& ids, CAtlArray<ANNOTATION_ID>& notGrouped, const POINTER_ID& pointer)
{
    if (ids.IsEmpty() || !m_model)
        return -1;
    // Each object is looked up once for the whole grouping: on a large page
    // every look-up is a cache miss.
    std::vector<CComPtr<IAnnotation4Base>> objects;
    objects.reserve(ids.GetCount());
    for (size_t i = 0; i < ids.GetCount(); ++i)
        objects.push_back(m_model->FindInMasterList(ids[i]));
    return DoGroup(ids, objects, notGrouped, pointer);
}

long CScrivPageController::DoGroup(CAtlArray<ANNOTATION_ID>& ids,
    const std::vector<CComPtr<IAnnotation4Base>>& objects, CAtlArray<ANNOTATION_ID>& notGrouped,
    const POINTER_ID& pointer)
{
    // No first object to stand in for: no group, and the page stays as it is.
    if (ids.IsEmpty() || !m_model || objects.size() != ids.GetCount())
        return -1;
    // Only objects on the page itself: a member of another group (or of a
    // table cell) would end up in two parents, and moving one of them
    // would move it out from under the other.
    CAtlArray<ANNOTATION_ID> foreground;
    m_model->GetAnnotationIDArray(foreground);
    const CAnnotationIdSet shown(foreground.GetData(), foreground.GetData() + foreground.GetCount());
    bool anyGroupable = false;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (object && !shown.contains(ids[i]))
            return E_INVALIDARG;
        anyGroupable = anyGroupable || (object && CAnnotationManipulator::CanGroupAnnotation(object));
    }
    // Nothing the group would take: an empty group is nothing the user can
    // see or keep (it is not saved), so the page stays as it is and the
    // caller hears that no group was made.
    if (!anyGroupable) {
        for (size_t i = 0; i < ids.GetCount(); ++i) {
            if (objects[i])
                notGrouped.Add(ids[i]);
        }
        return E_FAIL;
    }
    m_dirty = true;
    CComPtr<IAnnotation4List> group = CreateCollectionObject(GroupingWorkingSet(m_document));
    CComPtr<IAnnotation4Base> groupObject = CAnnotationManipulator::MakeBase(group);
    if (!groupObject)
        return -1;
    const unsigned index = m_model->GetForegroundAnnotationIndex(ids[0]);

    // The members go in together, so that the group works out its bounds
    // once rather than at each member.
    CComPtr<IAnnotation4List> members;
    members.Attach(new CFakeAnnotation4List);
    CAtlArray<ANNOTATION_ID> grouped;
    // Each object goes in once, however often it is named (a graph's child
    // comes with its graph too); one the group does not take stays out.
    CAnnotationIdSet taken(ids.GetCount());
    auto take = [&](IAnnotation4Base* object) {
        const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
        if (taken.contains(id))
            return true;
        // What the group itself would refuse.
        if (!CAnnotationManipulator::CanGroupAnnotation(object))
            return false;
        members->InsertAnnotation(object, -1);
        taken.insert(id);
        grouped.Add(id);
        return true;
    };
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        IAnnotation4Base* object = objects[i];
        if (!object)
            continue;
        if (!take(object)) {
            notGrouped.Add(ids[i]);
            continue;
        }
        if (!CAnnotationManipulator::Is2DGraphAnnotation(object))
            continue;
        // A graph's plotted children go into the group beside it.
        CComPtr<IAnnotation4Parent> graph = CAnnotationManipulator::MakeParent(object);
        const unsigned children = graph ? graph->GetCount() : 0;
        for (unsigned c = 0; c < children; ++c) {
            if (CComPtr<IAnnotation4Base> child = graph->GetSubAnnotationByIndex(c))
                take(child);
        }
    }
    group->InsertAnnotations(members);

    const ANNOTATION_ID groupId = AddToMasterList(groupObject, true);
    CAtlArray<ANNOTATION_ID> before;
    m_model->GetAnnotationIDArray(before);
    m_model->AddToForeground(groupId, index);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    // The model lets go of a selected object through the page's registered
    // controller; when that is this one, the steps are taken here directly.
    boost::shared_ptr<IPageListController> pages = m_document->GetPageListController();
    const bool registered = pages && pages->GetPageController(page).get() == this;
    for (size_t i = 0; i < grouped.GetCount(); ++i) {
        if (registered) {
            TakeGroupedOffPage(grouped[i]);
            m_model->RemoveUnselectedFromForeground(grouped[i]);
        } else {
            m_model->RemoveFromForeground(grouped[i]);
        }
        if (CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(grouped[i])) {
            CRect area(object->get_RedrawRect(false, 1.0f));
            notifier->PageAreaChanged(page, area);
            notifier->PageRegionInvalidated(page, &area);
        }
    }
    FireShuffled(before, ids, pointer);
    return long(groupId);
}

long CScrivPageController::UngroupForegroundAnnotation(
    ANNOTATION_ID group, CAtlArray<ANNOTATION_ID>& members, const POINTER_ID& pointer)
{
    m_dirty = true;
    if (!m_model)
        return E_FAIL;
    CAtlArray<ANNOTATION_ID> before;
    m_model->GetAnnotationIDArray(before);
    // The members are placed on the page turned and mirrored as the group
    // showed them, each reported as moved and turned: where each stood in
    // the group is what undo puts back.
    std::map<ANNOTATION_ID, CAnnotationGeometry> stood;
    if (CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(m_model->FindInMasterList(group))) {
        for (unsigned i = 0; i < list->GetCount(); ++i) {
            CComPtr<IAnnotation4Base> member = list->GetSubAnnotationByIndex(i);
            if (member)
                stood.emplace(GetAnnotationIDForAnn(member), CAnnotationGeometry(member));
        }
    }
    const std::map<ANNOTATION_ID, CAnnotationGeometry>* outer = m_reportedMembers;
    m_reportedMembers = &stood;
    HRESULT result = E_FAIL;
    try {
        result = m_model->UngroupForegroundAnnotation(group, members, pointer);
    } catch (...) {
        m_reportedMembers = outer;
        throw;
    }
    m_reportedMembers = outer;
    if (result < 0)
        return result;
    CAtlArray<ANNOTATION_ID> after;
    CAtlArray<ANNOTATION_ID> removed;
    CAtlArray<ANNOTATION_ID> added;
    m_model->GetAnnotationIDArray(after);
    ListShuffledIDs(m_model, before, after, removed, added);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageAreaChanged(page, kGroupingWholePage);
    notifier->AnnotationsShuffled(page, before, after, removed, added, members, pointer);
    notifier->AnnotationsRemoved(page, removed);
    notifier->PageAreaChanged(page, kGroupingWholePage);
    notifier->PageAreaChanged(page, kGroupingWholePage);
    return S_OK;
}
