// The eraser of a page and clearing a page: objects erase themselves while
// the eraser moves; at the end of the stroke what remains of each erased
// object takes its place, reported as one change that undo records.

#include "AnnotationFactory.h"
#include "CAnnotationGeometry.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CPageGeometry.h"
#include "CRect.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivPageSelection.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CVoxtalPageAttr.h"
#include "GXRegion.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IScrivPageSelection.h"
#include "IUndoRedoManager.h"
#include "TruncateSaturated.h"
#include "tagUNDOREDOTYPE.h"

#include <set>

namespace {

// Erases parts of a page's foreground objects, settles the result and clears pages. While the
// eraser moves, the DoErase methods let each unlocked object erase itself and announce the touched
// area, but leave the foreground list as it is. CleanupEraserMess then walks that list, puts
// fragments or rebuilt groups in place of the erased objects and reports the stroke as a whole.
// PutAnnotationsErased puts back a given order together with the recorded places. The two clearing
// methods remove whole objects, inside an undo command when there is an undo manager.
const CRect kEraseWholePage(0, 0, 800, 6000);
const ANNOTATION_ID kEraseNoId = 0xFFFFFFFFu;

// The property starts at 0 and the result of GetProperty is not looked at, so an object that
// leaves the value alone counts as unlocked. Any other value than 0 counts as locked.
bool EraseIsLocked(IAnnotation4Base* object)
{
    CLongProp flags(PROPERTYID(5), 0);
    object->GetProperty(&flags);
    return flags.m_Value != 0;
}

int EraseToInt(float value)
{
    // A plain cast of a float outside the range of int is undefined in C++, so coordinates are
    // converted through this helper.
    return TruncateSaturated<int>(value);
}

// An empty rectangle at the point, where a touched area starts.
CRect EraseStartArea(const PointF& point)
{
    const int x = EraseToInt(point.X);
    const int y = EraseToInt(point.Y);
    return CRect(x, y, x, y);
}

} // namespace

long CScrivPageController::DoErasePolygonInForegroundList(const PointF* polygon)
{
    if (!polygon)
        return 0;
    // The eraser's polygon has four corners.
    for (int k = 0; k < 4; ++k) {
        // All four corners are checked before the first object is asked to erase, so a rejected
        // polygon leaves the page untouched.
        if (!CPageGeometry::Accepts(polygon[k]))
            return E_INVALIDARG;
    }
    m_dirty = true;
    CRect touched = EraseStartArea(polygon[0]);
    const unsigned count = m_model->GetForegroundAnnotationCount();
    for (unsigned i = 0; i < count; ++i) {
        CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i);
        if (!object || EraseIsLocked(object))
            continue;
        CRect changed(0, 0, 0, 0);
        // An object that fails or reports an empty rectangle adds nothing, so the touched area
        // stays empty when the eraser met nothing and no event is sent.
        if (SUCCEEDED(object->ErasePolygon(polygon, &changed)) && !changed.IsRectEmpty())
            touched |= changed;
    }
    if (!touched.IsRectEmpty())
        m_document->GetNotifier()->PageAreaChanged(m_model->GetUniquePageID(), touched);
    return 0;
}

long CScrivPageController::DoEraseCircleInForegroundList(PointF centre, float radius)
{
    if (!CPageGeometry::Accepts({ centre.X, centre.Y, radius }))
        return E_INVALIDARG;
    m_dirty = true;
    CRect touched = EraseStartArea(centre);
    // The objects take whole numbers, so a centre of (10.7, 20.2) is passed on as (10, 20). The
    // check above is made on the float values, before this conversion.
    const tagPOINT point { EraseToInt(centre.X), EraseToInt(centre.Y) };
    const int size = EraseToInt(radius);
    const unsigned count = m_model->GetForegroundAnnotationCount();
    for (unsigned i = 0; i < count; ++i) {
        CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i);
        if (!object || EraseIsLocked(object))
            continue;
        CRect changed(0, 0, 0, 0);
        if (SUCCEEDED(object->EraseCircle(point, size, &changed)) && !changed.IsRectEmpty())
            touched |= changed;
    }
    if (!touched.IsRectEmpty())
        m_document->GetNotifier()->PageAreaChanged(m_model->GetUniquePageID(), touched);
    return 0;
}

// Works like the polygon and circle erasers, but keeps no union of the changed areas. It notes
// only whether something changed and then announces the whole page once.
long CScrivPageController::DoEraseRegionInForegroundList(GXRegion& region)
{
    m_dirty = true;
    bool any = false;
    const unsigned count = m_model->GetForegroundAnnotationCount();
    for (unsigned i = 0; i < count; ++i) {
        CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i);
        if (!object || EraseIsLocked(object))
            continue;
        CRect changed(0, 0, 0, 0);
        if (SUCCEEDED(object->EraseRegion(region, &changed)) && !changed.IsRectEmpty())
            any = true;
    }
    if (any) {
        CScrivletNotifier* notifier = m_document->GetNotifier();
        const PAGE_ID page = m_model->GetUniquePageID();
        notifier->PageAreaChanged(page, kEraseWholePage);
        notifier->PageRegionInvalidated(page, nullptr);
    }
    return 0;
}

// Replaces one erased object, not a group, by its fragments at the same place in the foreground
// order. Returns by how much the list has grown, which the caller needs to go on at the right
// index. When the object was not erased, it returns 0 and the list stays as it was.
int CScrivPageController::CleanUpSingleAnnotationEraserMess(
    CComPtr<IAnnotation4Base>& object, bool& erased, CAtlArray<ANNOTATION_ID>& newIds)
{
    m_dirty = true;
    erased = false;
    // Read before anything is inserted, because the fragments push the object itself towards the
    // end of the list.
    const unsigned index = m_model->GetForegroundAnnotationIndex(object.p);
    CAnnotationArray pieces;
    if (FAILED(CAnnotationManipulator::TurnErasedAnnotationIntoFragments(object, pieces, &erased)) || !erased)
        return 0;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    unsigned at = index;
    int added = 0;
    for (size_t i = 0; i < pieces.GetCount(); ++i) {
        if (!pieces[i])
            continue;
        const ANNOTATION_ID id = AddToMasterList(pieces[i], true);
        m_model->AddToForeground(id, at);
        // The special value is left alone: adding 1 to 0xFFFFFFFF would wrap to 0 and send the
        // next fragment to the front of the list.
        if (at != kEraseNoId)
            ++at;
        newIds.Add(id);
        ++added;
        notifier->AnnotationInserted(page, id);
    }
    const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
    m_model->RemoveFromForeground(id);
    notifier->AnnotationRemoved(page, id);
    CAtlArray<ANNOTATION_ID> gone;
    gone.Add(id);
    notifier->AnnotationsRemoved(page, gone);
    notifier->PageAreaChanged(page, kEraseWholePage);
    // The object itself has gone, hence the minus one: three fragments give 2, and an object
    // erased without remains gives -1.
    return added - 1;
}

// Rebuilds a group into the list, which starts empty and is filled only from the first change on.
// The result is the number of children in the list, so 0 means an untouched group when changed is
// false and a group erased away when it is true. Nested groups are handled by recursion, each with
// a list and a flag of its own.
int CScrivPageController::CleanupCompoundAnnotationEraserMess(
    CComPtr<IAnnotation4Base>& group, CComPtr<IAnnotation4List>& list, bool& changed)
{
    CComPtr<IAnnotation4List> children = CAnnotationManipulator::MakeList(group);
    if (!children || !list)
        return 0;
    // The next free position in the new list. With five children, of which number 2 breaks into
    // two pieces, the first change copies children 0 and 1 and sets w to 2. The pieces go to 2 and
    // 3, the remaining children to 4 and 5, and the result is 6.
    unsigned w = 0;
    const unsigned count = children->GetCount();
    // The first change fills the new list with the children before it.
    auto firstChange = [&](unsigned c) {
        if (changed)
            return;
        CreatePartialCollection(list, children, c);
        changed = true;
        w = c;
    };
    for (unsigned c = 0; c < count; ++c) {
        CComPtr<IAnnotation4Base> child = children->GetSubAnnotationByIndex(c);
        if (!child)
            continue;
        if (CAnnotationManipulator::IsCollectionAnnotation(child)) {
            CComPtr<IAnnotation4List> sub = CreateCollectionObject(m_document->GetTempFileManager().get());
            bool subChanged = false;
            // If no list could be made, k is 0 and subChanged stays false, so the nested group is
            // treated as untouched and kept.
            const int k = sub ? CleanupCompoundAnnotationEraserMess(child, sub, subChanged) : 0;
            if (k == 1) {
                // A group left with one child dissolves into that child.
                firstChange(c);
                // Needs no AddToMasterList: the child is either an old one or was added when the
                // recursion created it.
                list->InsertAnnotation(sub->GetSubAnnotationByIndex(0), int(w++));
            } else if (k >= 2) {
                firstChange(c);
                CComPtr<IAnnotation4Base> rebuilt = CAnnotationManipulator::MakeBase(sub);
                AddToMasterList(rebuilt, true);
                list->InsertAnnotation(rebuilt, int(w++));
            } else if (subChanged) {
                // The nested group has vanished. Starting the new list without inserting anything
                // is what leaves it out.
                firstChange(c);
            } else if (changed) {
                // Before the first change nothing is copied, as firstChange will bring over the
                // earlier children in one go.
                list->InsertAnnotation(child, int(w++));
            }
            continue;
        }
        CAnnotationArray pieces;
        bool erased = false;
        if (SUCCEEDED(CAnnotationManipulator::TurnErasedAnnotationIntoFragments(child, pieces, &erased))
            && erased) {
            firstChange(c);
            for (size_t i = 0; i < pieces.GetCount(); ++i) {
                if (!pieces[i])
                    continue;
                AddToMasterList(pieces[i], true);
                list->InsertAnnotation(pieces[i], int(w++));
            }
        } else if (changed) {
            list->InsertAnnotation(child, int(w++));
        }
    }
    return int(list->GetCount());
}

// Ends an eraser stroke. Single objects are replaced at once during the walk, while old groups
// stay in the list until the walk is over. The ids of what went and what came are gathered along
// the way for one closing report.
void CScrivPageController::CleanupEraserMess(float zoom)
{
    m_dirty = true;
    CAtlArray<ANNOTATION_ID> erased;
    CAtlArray<ANNOTATION_ID> replacements;
    CAtlArray<ANNOTATION_ID> takeOut;
    std::set<ANNOTATION_ID> takingOut;
    CAtlArray<tagErasedAnnotationInfo> recordsBefore;
    CAtlArray<tagErasedAnnotationInfo> recordsAfter;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    CAtlArray<ANNOTATION_ID> orderBefore;
    // The order has to be taken before the walk starts to change the list, as it is handed out
    // during the report below.
    m_model->GetAnnotationIDArray(orderBefore);
    // The count is asked for on every round because the walk itself adds and removes objects.
    for (unsigned i = 0; i < m_model->GetForegroundAnnotationCount();) {
        CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i);
        const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
        // A rebuilt group stands before the old one, which the walk meets
        // next: the old one is already settled.
        if (!object || takingOut.count(id)) {
            ++i;
            continue;
        }
        if (!CAnnotationManipulator::IsCollectionAnnotation(object)) {
            CAtlArray<ANNOTATION_ID> pieces;
            bool wasErased = false;
            const int t = CleanUpSingleAnnotationEraserMess(object, wasErased, pieces);
            // Steps past the fragments: an object at 4 that became three gives 4 + 2 + 1 = 7, the
            // first object after them. With no fragments left the result is 4 again, where the
            // next object has moved in.
            i = unsigned(int(i) + t + 1);
            if (wasErased) {
                erased.Add(id);
                replacements.Append(pieces);
            }
            continue;
        }
        CComPtr<IAnnotation4List> list = CreateCollectionObject(m_document->GetTempFileManager().get());
        bool changed = false;
        const int k = list ? CleanupCompoundAnnotationEraserMess(object, list, changed) : 0;
        if (k >= 1) {
            // Unlike a nested group, a group on the page itself stays a group even when a single
            // child is left.
            CComPtr<IAnnotation4Base> rebuilt = CAnnotationManipulator::MakeBase(list);
            const ANNOTATION_ID rebuiltId = AddToMasterList(rebuilt, true);
            // The children's records are taken on both sides of PositionRelativeToParent, so the
            // report holds their places before and after that call. Moving either line would make
            // the two sets alike.
            GetAnnotationInfo(recordsBefore, list);
            CAnnotationManipulator::PositionRelativeToParent(object, rebuilt);
            GetAnnotationInfo(recordsAfter, list);
            // Inserting at i moves the old group to i + 1, where the next round meets it and skips
            // it through takingOut.
            m_model->AddToForeground(rebuiltId, i);
            takeOut.Add(id);
            takingOut.insert(id);
            erased.Add(id);
            replacements.Add(rebuiltId);
            notifier->AnnotationInserted(page, rebuiltId);
            notifier->AnnotationRemoved(page, id);
        } else if (changed) {
            // Erased away completely.
            takeOut.Add(id);
            takingOut.insert(id);
            erased.Add(id);
            notifier->AnnotationRemoved(page, id);
        }
        ++i;
    }
    // Done after the walk, so that taking out the old groups cannot shift the indexes the loop is
    // using.
    for (size_t i = 0; i < takeOut.GetCount(); ++i)
        m_model->RemoveFromForeground(takeOut[i]);

    CAtlArray<ANNOTATION_ID> gone;
    CAtlArray<ANNOTATION_ID> come;
    ListShuffledIDs(m_model, erased, replacements, gone, come);
    if (!gone.IsEmpty() || !come.IsEmpty()) {
        const CAtlArray<ANNOTATION_ID>* outer = m_reportedErasing;
        // Points to a local array for the length of the call only. The earlier pointer is put back
        // on the normal path and on an exception alike, since otherwise the member would point to
        // an array that no longer exists. Saving the earlier value also lets such reports be
        // nested.
        m_reportedErasing = &orderBefore;
        try {
            notifier->AnnotationsErased(page, erased, replacements, recordsBefore, recordsAfter);
        } catch (...) {
            m_reportedErasing = outer;
            throw;
        }
        m_reportedErasing = outer;
    }
}

long CScrivPageController::PutAnnotationsErased(
    const CAtlArray<ANNOTATION_ID>& ids, const CAtlArray<tagErasedAnnotationInfo>& records)
{
    // All or nothing: the order and the places go back together.
    for (size_t i = 0; i < records.GetCount(); ++i) {
        // Every record is checked before ShuffleAnnotations runs, so one bad position or rotation
        // refuses the whole request with the page still unchanged.
        if (!CPageGeometry::Accepts(records[i].position) || !CPageGeometry::Accepts({ records[i].rotation }))
            return E_INVALIDARG;
    }
    CAtlArray<ANNOTATION_ID> before;
    CAtlArray<ANNOTATION_ID> after;
    CAtlArray<ANNOTATION_ID> added;
    CAtlArray<ANNOTATION_ID> removed;
    ShuffleAnnotations(ids, before, after, added, removed);
    for (size_t i = 0; i < records.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(records[i].id);
        if (!object)
            continue;
        // Exactly, when the record holds the whole geometry.
        if (records[i].geometry && records[i].geometry->ApplyTo(object))
            continue;
        // The fallback for a record without geometry, or with one that could not be applied:
        // bounds first, then rotation.
        CAnnotationGeometry::PutBounds(object, records[i].position);
        object->put_Rotation(records[i].rotation, nullptr);
    }
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->AnnotationsErased(page, before, after, CAtlArray<tagErasedAnnotationInfo>(), records);
    notifier->PageAreaChanged(page, kEraseWholePage);
    notifier->PageRegionInvalidated(page, nullptr);
    return S_OK;
}

// Removes the unlocked ink objects from the foreground. The ids are collected first and removed
// later, because removing during the walk would shift the indexes and skip objects. A page with no
// such ink returns before an undo command is started.
void CScrivPageController::ClearInk()
{
    CAtlArray<ANNOTATION_ID> ink;
    const unsigned count = m_model->GetForegroundAnnotationCount();
    for (unsigned i = 0; i < count; ++i) {
        CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i);
        const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
        if (object && IsAllInk(object) && !m_model->IsItemLocked(id))
            ink.Add(id);
    }
    if (ink.IsEmpty())
        return;
    m_dirty = true;
    IUndoRedoManager* undo = m_document->GetUndoRedoManager();
    CAtlArray<ANNOTATION_ID> selected;
    m_allUsersSelection->GetSelection(selected);
    // A command number of 0 stands for no command, either because there is no undo manager or
    // because none was started. FinishCommand is then left out at the end.
    const int command = undo ? undo->StartCommand(UNDOREDO_UNKNOWN, selected, POINTER_ID(), 0) : 0;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageRdfDeleted(page);
    // The cast selects the interface's form of RemoveFromForeground, which also takes a pointer
    // id.
    for (size_t i = 0; i < ink.GetCount(); ++i)
        static_cast<IScrivPageController*>(this)->RemoveFromForeground(ink[i], POINTER_ID());
    notifier->AnnotationsRemoved(page, ink);
    ClearAllAutoGroups();
    if (undo && command != 0)
        undo->FinishCommand(command, POINTER_ID());
}

// Takes the objects out one by one while walking the list. Locked objects stay, except on a title
// page. An empty page returns early, without events or an undo command.
void CScrivPageController::ClearAllExceptTemplateAndLocked()
{
    if (m_model->GetForegroundAnnotationCount() == 0)
        return;
    m_dirty = true;
    IUndoRedoManager* undo = m_document->GetUndoRedoManager();
    const int command = undo ? undo->StartCommand(UNDOREDO_CLEARPAGE, POINTER_ID(), 0, CAtlString()) : 0;
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    notifier->PageRdfDeleted(page);
    const CVoxtalPageAttr* attributes = m_model->GetVoxtalPageAttr();
    // A title page keeps nothing, not even its locked objects.
    const bool titlePage = attributes && attributes->m_kind == 0;
    CAtlArray<ANNOTATION_ID> cleared;
    for (unsigned i = 0; i < m_model->GetForegroundAnnotationCount();) {
        CComPtr<IAnnotation4Base> object = m_model->GetForegroundAnnotationByIndex(i);
        const ANNOTATION_ID id = GetAnnotationIDForAnn(object);
        const bool locked = m_model->IsItemLocked(id);
        if (!object || (locked && !titlePage)) {
            ++i;
            continue;
        }
        static_cast<IScrivPageController*>(this)->RemoveFromForeground(id, POINTER_ID());
        if (!locked)
            cleared.Add(id);
        // Whatever refuses to leave is passed over.
        if (m_model->GetForegroundAnnotationIndex(id) == i)
            ++i;
    }
    notifier->AnnotationsRemoved(page, cleared);
    notifier->PageCleared(page);
    ClearAllAutoGroups();
    // Closes the command after the last event, so the removals and the reports above all fall
    // between its start and its end.
    if (undo && command != 0)
        undo->FinishCommand(command, POINTER_ID());
}
