// Where objects stand: their place in the page's z-order, and their
// positions aligned or spread out relative to each other.

#include "CScrivPageController.h"

#include "CPageGeometry.h"
#include "CRect.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CToolManager.h"
#include "IAnnotation4Base.h"

#include <set>

namespace {

// PutAnnotationOrder reports this area as changed, since a new order can alter what covers what
// anywhere, while the single moves redraw object by object.
const CRect kArrangeWholePage(0, 0, 800, 6000);
// What the aligning forms that work out their own reference redraw.
const CRect kArrangeAlignedArea(0, 0, 2000, 800);
// Given as the index to MoveInForeground, it means the top of the z-order.
// GetForegroundAnnotationIndex returns the same value for an object that is not on the page, so
// test a looked-up index before doing arithmetic on it.
const unsigned kArrangeInsertionMark = 0xFFFFFFFFu;

// AlignAll passes these values through the same int as the letters 'h' and 'v', so no enumerator
// may take either character's value.
enum ArrangeAlignment { AlignLeft, AlignRight, AlignCentreAcross, AlignTop, AlignCentreDown, AlignBottom };

POINTER_ID ArrangeActingPointer()
{
    return pGlobalToolManager_G ? pGlobalToolManager_G->GetCurrentPointerId() : POINTER_ID(0xFFFFFFFFu);
}

bool ArrangeIsModel3D(IAnnotation4Base* object)
{
    // Null counts as not 3-D, so callers can pass the result of a lookup unchecked.
    return object && int(object->GetAnnotationType()) == ANNOTATION_3D;
}

// Holds edges, not a size: width is right minus left. The zeros matter because ArrangeBoxOf does
// not look at the result of get_RawPosition.
struct ArrangeBox {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

ArrangeBox ArrangeBoxOf(IAnnotation4Base* object)
{
    ArrangeBox box;
    object->get_RawPosition(&box.left, &box.top, &box.right, &box.bottom);
    return box;
}

// An object whose bounds are not finite takes no part in lining up: its
// edges would make every reference and every spacing NaN.
CComPtr<IAnnotation4Base> ArrangeFinite(const CComPtr<IAnnotation4Base>& object)
{
    // Callers test only this result for null, so one check skips both an id that was not found and
    // an object with unusable bounds.
    return CPageGeometry::HasFiniteBounds(object) ? object : CComPtr<IAnnotation4Base>();
}

} // namespace

// Because the object is taken out first, the index is its place in the finished order: with A B C
// D, moving B to 2 gives A C B D. Only the object is redrawn here; telling listeners about the new
// order is left to the caller, once all moves are done.
void CScrivPageController::MoveInForeground(ANNOTATION_ID id, unsigned index)
{
    m_model->RemoveFromForeground(id);
    m_model->AddToForeground(id, index);
    RedrawAnnotation(id);
}

void CScrivPageController::StepInForeground(ANNOTATION_ID id, int step)
{
    const unsigned index = m_model->GetForegroundAnnotationIndex(id);
    // A negative step works through unsigned wrap-around: index 3 with step -1 gives 2.
    unsigned target = index + unsigned(step);
    // A step down from the bottom stays there: index -1 would be the
    // insertion mark at the top of the page.
    if (step < 0 && index == 0)
        target = 0;
    MoveInForeground(id, target);
}

// Index 0 is the bottom of the page, so topDown walks the array from its end. Models are appended
// to ids without clearing it, so callers pass an empty array. The direction has to suit the move
// that follows, or neighbouring models would swap places.
void CScrivPageController::AllThreeDModels(bool topDown, CAtlArray<ANNOTATION_ID>& ids)
{
    CAtlArray<ANNOTATION_ID> order;
    m_model->GetAnnotationIDArray(order);
    for (size_t i = 0; i < order.GetCount(); ++i) {
        const ANNOTATION_ID id = order[topDown ? order.GetCount() - 1 - i : i];
        if (ArrangeIsModel3D(m_model->FindInMasterList(id)))
            ids.Add(id);
    }
}

// Raises objects by one place each. The argument steps is not a distance but the highest position
// in ids that takes part: with three ids and steps 1, ids[1] and then ids[0] move and ids[2] is
// left out. The ids are expected bottom to top.
long CScrivPageController::DoMoveForward(CAtlArray<ANNOTATION_ID>& ids, int steps)
{
    // The old order has to be copied before the first move, because FireShuffled is given it at
    // the end.
    CAtlArray<ANNOTATION_ID> before;
    m_model->GetAnnotationIDArray(before);
    bool blockMoved = false;
    const long last = long(ids.GetCount()) - 1;
    // Top-down, so that the moved objects keep their order.
    for (long k = std::min(long(steps), last); k >= 0; --k) {
        const ANNOTATION_ID id = ids[size_t(k)];
        CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
        if (!object)
            continue;
        const unsigned count = m_model->GetForegroundAnnotationCount();
        const unsigned index = m_model->GetForegroundAnnotationIndex(id);
        const unsigned next = index + 1;
        // The top ordinary object stays below the measuring tools, the top
        // tool on top.
        const unsigned tools = m_model->GetMeasuringToolBoundary();
        // With 6 objects and the boundary at 4, the object at 3 stops because next is 4, while the
        // tool at 4 may still go to 5. An absent object is tested for first, since its next has
        // wrapped to 0.
        if (index == 0xFFFFFFFFu || next >= (index < tools ? tools : count))
            continue;
        const bool model3D = ArrangeIsModel3D(object);
        const bool above3D = ArrangeIsModel3D(m_model->GetForegroundAnnotationByIndex(next));
        if (model3D == above3D) {
            StepInForeground(id, 1);
        } else if (above3D) {
            // Over the whole run of 3-D models at once.
            unsigned j = next;
            while (j < count && ArrangeIsModel3D(m_model->GetForegroundAnnotationByIndex(j)))
                ++j;
            // Taking the object out shifts the run down by one, hence j - 1. An object at 1 under
            // models at 2 and 3 ends with j at 4 and goes to 3, leaving the models at 1 and 2.
            MoveInForeground(id, j - 1);
        } else if (!blockMoved) {
            // The 3-D models of the page move as one block.
            CAtlArray<ANNOTATION_ID> block;
            // Unselected models move too. The upper one steps first: with models at 1 and 2 under
            // an object at 3, 2 goes to 3 and then 1 to 2. The flag keeps a second selected model
            // from lifting the block again.
            AllThreeDModels(true, block);
            for (size_t b = 0; b < block.GetCount(); ++b)
                StepInForeground(block[b], 1);
            blockMoved = true;
        }
    }
    FireShuffled(before, ids, ArrangeActingPointer());
    return 0;
}

// Mirror of DoMoveForward: here steps is the first position in ids that takes part, and the walk
// runs upwards so that the lowest object makes room for the next.
long CScrivPageController::DoMoveBackward(CAtlArray<ANNOTATION_ID>& ids, int steps)
{
    if (steps < 0)
        return 0;
    CAtlArray<ANNOTATION_ID> before;
    m_model->GetAnnotationIDArray(before);
    bool blockMoved = false;
    for (size_t k = size_t(steps); k < ids.GetCount(); ++k) {
        const ANNOTATION_ID id = ids[k];
        CComPtr<IAnnotation4Base> object = m_model->FindInMasterList(id);
        if (!object)
            continue;
        // Signed, so that the bottom index 0 gives -1 instead of wrapping to a huge index.
        const long prev = long(int(m_model->GetForegroundAnnotationIndex(id))) - 1;
        if (prev < 0) {
            StepInForeground(id, -1);
            continue;
        }
        const bool model3D = ArrangeIsModel3D(object);
        const bool below3D = ArrangeIsModel3D(m_model->GetForegroundAnnotationByIndex(unsigned(prev)));
        if (model3D == below3D) {
            StepInForeground(id, -1);
        } else if (below3D) {
            unsigned j = unsigned(prev);
            while (j > 0 && ArrangeIsModel3D(m_model->GetForegroundAnnotationByIndex(j)))
                --j;
            // The loop also stops at index 0, which may itself be a model. With models at 0 and 1
            // the object goes to 0; with an ordinary object at 1 and models at 2 and 3 it goes to
            // 2. Nothing is subtracted for the removal, as the object was above its target.
            const bool runToBottom = ArrangeIsModel3D(m_model->GetForegroundAnnotationByIndex(j));
            MoveInForeground(id, runToBottom ? 0 : j + 1);
        } else if (!blockMoved) {
            CAtlArray<ANNOTATION_ID> block;
            // Bottom-up this time, so that each model steps into the place the one below has just
            // left.
            AllThreeDModels(false, block);
            for (size_t b = 0; b < block.GetCount(); ++b)
                StepInForeground(block[b], -1);
            blockMoved = true;
        }
    }
    FireShuffled(before, ids, ArrangeActingPointer());
    return 0;
}

// Each object is put on top of the one before, so ids given bottom to top keep their order. With
// M1 A M2 B on the page, M1 and M2 being models, and A and M1 selected, A goes up first, then both
// models, then M1 again: B A M2 M1.
long CScrivPageController::DoMoveToFront(CAtlArray<ANNOTATION_ID>& ids)
{
    m_dirty = true;
    CAtlArray<ANNOTATION_ID> before;
    m_model->GetAnnotationIDArray(before);
    CAtlArray<ANNOTATION_ID> selected3D;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        if (ArrangeIsModel3D(m_model->FindInMasterList(ids[i])))
            selected3D.Add(ids[i]);
    }
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        if (selected3D.IsEmpty() || !ArrangeIsModel3D(m_model->FindInMasterList(ids[i]))) {
            MoveInForeground(ids[i], kArrangeInsertionMark);
            continue;
        }
        // The first selected 3-D model carries all of them; the ids after
        // it are left where they are.
        CAtlArray<ANNOTATION_ID> block;
        // Bottom-up, so that the models keep their order among themselves before the selected ones
        // are lifted above the rest.
        AllThreeDModels(false, block);
        for (size_t b = 0; b < block.GetCount(); ++b)
            MoveInForeground(block[b], kArrangeInsertionMark);
        for (size_t s = 0; s < selected3D.GetCount(); ++s)
            MoveInForeground(selected3D[s], kArrangeInsertionMark);
        break;
    }
    FireShuffled(before, ids, ArrangeActingPointer());
    return 0;
}

long CScrivPageController::DoMoveToBack(CAtlArray<ANNOTATION_ID>& ids)
{
    m_dirty = true;
    CAtlArray<ANNOTATION_ID> before;
    m_model->GetAnnotationIDArray(before);
    CAtlArray<ANNOTATION_ID> selected3D;
    // Collected from the last id to the first, because each later insertion at 0 slides under the
    // one before.
    for (size_t i = ids.GetCount(); i-- > 0;) {
        if (ArrangeIsModel3D(m_model->FindInMasterList(ids[i])))
            selected3D.Add(ids[i]);
    }
    bool blockMoved = false;
    for (size_t k = ids.GetCount(); k-- > 0;) {
        const ANNOTATION_ID id = ids[k];
        const unsigned index = m_model->GetForegroundAnnotationIndex(id);
        // At the bottom already, or not on the page.
        if (index == 0 || index == 0xFFFFFFFFu)
            continue;
        // Has the effect of the break in DoMoveToFront: once the block is at the back, the
        // remaining ids, ordinary objects included, stay where they are.
        if (!selected3D.IsEmpty() && blockMoved)
            continue;
        if (selected3D.IsEmpty() || !ArrangeIsModel3D(m_model->FindInMasterList(id))) {
            MoveInForeground(id, 0);
            continue;
        }
        CAtlArray<ANNOTATION_ID> block;
        // With A M1 B M2 and M2 selected, the block goes down as M2, then M1, giving M1 M2 A B; M2
        // is then put under it, giving M2 M1 A B.
        AllThreeDModels(false, block);
        for (size_t b = block.GetCount(); b-- > 0;)
            MoveInForeground(block[b], 0);
        for (size_t s = 0; s < selected3D.GetCount(); ++s)
            MoveInForeground(selected3D[s], 0);
        blockMoved = true;
    }
    FireShuffled(before, ids, ArrangeActingPointer());
    return 0;
}

// The four output arrays are emptied before order is read, so order must not be one of them.
void CScrivPageController::ShuffleAnnotations(const CAtlArray<ANNOTATION_ID>& order,
    CAtlArray<ANNOTATION_ID>& before, CAtlArray<ANNOTATION_ID>& after, CAtlArray<ANNOTATION_ID>& added,
    CAtlArray<ANNOTATION_ID>& removed)
{
    before.RemoveAll();
    after.RemoveAll();
    added.RemoveAll();
    removed.RemoveAll();
    m_model->GetAnnotationIDArray(before);
    // The z-order names each object of the page once: unknown and repeated
    // ids would leave entries that stand for nothing, or one object twice.
    CAtlArray<ANNOTATION_ID> kept;
    std::set<ANNOTATION_ID> seen;
    for (size_t i = 0; i < order.GetCount(); ++i) {
        // The first mention of an id decides its place: 5, 7, 5, 9 with 9 unknown becomes 5, 7.
        if (m_model->FindInMasterList(order[i]) && seen.insert(order[i]).second)
            kept.Add(order[i]);
    }
    m_model->ApplyAnnotationIDArray(kept);
    // Read back from the model, not taken from kept, so that the lists report the order the model
    // really holds.
    m_model->GetAnnotationIDArray(after);
    // Here removed comes before added, the reverse of this method's own parameters. Both have the
    // same type, so the compiler would not catch a swap.
    ListShuffledIDs(m_model, before, after, removed, added);
}

long CScrivPageController::PutAnnotationOrder(const CAtlArray<ANNOTATION_ID>& ids)
{
    m_dirty = true;
    CAtlArray<ANNOTATION_ID> before;
    CAtlArray<ANNOTATION_ID> after;
    CAtlArray<ANNOTATION_ID> added;
    CAtlArray<ANNOTATION_ID> removed;
    ShuffleAnnotations(ids, before, after, added, removed);
    CScrivletNotifier* notifier = m_document->GetNotifier();
    const PAGE_ID page = m_model->GetUniquePageID();
    // Listeners get the ids as requested, unknown and repeated ones included, beside the order
    // that resulted.
    notifier->AnnotationsShuffled(page, before, after, removed, added, ids, ArrangeActingPointer());
    notifier->PageAreaChanged(page, kArrangeWholePage);
    return 0;
}

RectF CScrivPageController::GetSelectionBounds(const CAtlArray<ANNOTATION_ID>& ids)
{
    bool any = false;
    ArrangeBox all;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = ArrangeFinite(m_model->FindInMasterList(ids[i]));
        if (!object)
            continue;
        const ArrangeBox box = ArrangeBoxOf(object);
        if (!any) {
            // The first usable object sets the box; starting from the zero box would stretch the
            // bounds to the page origin.
            all = box;
            any = true;
            continue;
        }
        all.left = std::min(all.left, box.left);
        all.top = std::min(all.top, box.top);
        all.right = std::max(all.right, box.right);
        all.bottom = std::max(all.bottom, box.bottom);
    }
    // Boxes (10, 20)-(30, 40) and (50, 10)-(70, 30) give X 10, Y 10, width 60, height 30. With no
    // usable object the result is a default RectF.
    return any ? RectF(all.left, all.top, all.right - all.left, all.bottom - all.top) : RectF();
}

// Shifts each object along one axis only, the other offset staying 0, so sizes are kept. An
// unacceptable reference is refused before anything has moved.
long CScrivPageController::AlignTo(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids, int how)
{
    if (!CPageGeometry::Accepts(reference))
        return E_INVALIDARG;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = ArrangeFinite(m_model->FindInMasterList(ids[i]));
        if (!object)
            continue;
        const ArrangeBox box = ArrangeBoxOf(object);
        float dx = 0;
        float dy = 0;
        switch (how) {
        case AlignLeft:
            dx = reference.X - box.left;
            break;
        case AlignRight:
            dx = (reference.X + reference.Width) - box.right;
            break;
        case AlignCentreAcross:
            // A reference at X 100 with width 200 has its centre at 200; a box from 10 to 50 has
            // its centre at 30 and moves by 170.
            dx = (reference.X + 0.5f * reference.Width) - (box.left + 0.5f * (box.right - box.left));
            break;
        case AlignTop:
            dy = reference.Y - box.top;
            break;
        case AlignCentreDown:
            dy = (reference.Y + 0.5f * reference.Height) - (box.top + 0.5f * (box.bottom - box.top));
            break;
        // AlignBottom lands here, and so would any value without a case of its own.
        default:
            dy = (reference.Y + reference.Height) - box.bottom;
            break;
        }
        // The pointer id is the one ArrangeActingPointer falls back to, so the shift is not put
        // down to the pointer in use.
        static_cast<IScrivPageController*>(this)->OffsetAnnotation(
            ids[i], dx, dy, 1.0f, POINTER_ID(0xFFFFFFFFu));
    }
    return 0;
}

// Lays the objects out in the order of ids, not by their present positions. Three objects 40 wide
// in a reference 300 wide at 0 leave 180, so the spacing is 60 and they start at 0, 100 and 200,
// the last ending at 240.
long CScrivPageController::DistributeIn(
    const RectF& reference, CAtlArray<ANNOTATION_ID>& ids, bool horizontal)
{
    if (!CPageGeometry::Accepts(reference))
        return E_INVALIDARG;
    // An empty list would make the divisor below zero.
    if (ids.IsEmpty())
        return 0;
    float used = 0;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        if (CComPtr<IAnnotation4Base> object = ArrangeFinite(m_model->FindInMasterList(ids[i]))) {
            const ArrangeBox box = ArrangeBoxOf(object);
            used += horizontal ? box.right - box.left : box.bottom - box.top;
        }
    }
    // Every id counts in the divisor, found or not; the room left over
    // follows each object, the last one too.
    float spacing = ((horizontal ? reference.Width : reference.Height) - used) / float(ids.GetCount());
    // When the objects need more room than there is, they run past the reference instead of
    // overlapping: two 60 wide in a width of 100 start at 0 and 70 and end at 130.
    if (spacing < 0)
        spacing = 10;
    float at = horizontal ? reference.X : reference.Y;
    for (size_t i = 0; i < ids.GetCount(); ++i) {
        CComPtr<IAnnotation4Base> object = ArrangeFinite(m_model->FindInMasterList(ids[i]));
        if (!object)
            continue;
        const ArrangeBox box = ArrangeBoxOf(object);
        const float width = box.right - box.left;
        const float height = box.bottom - box.top;
        // Only the coordinate along the spreading direction changes; the other one and the size
        // are handed back as they were.
        const RectF place
            = horizontal ? RectF(at, box.top, width, height) : RectF(box.left, at, width, height);
        static_cast<IScrivPageController*>(this)->PutPosition(ids[i], place, POINTER_ID(0xFFFFFFFFu));
        at += (horizontal ? width : height) + spacing;
    }
    return 0;
}

// Uses the selection's own bounds as the reference, measured once before anything moves, and then
// reports a redraw area, which the forms with a given reference do not. It returns 0 even if the
// reference was refused.
long CScrivPageController::AlignAll(CAtlArray<ANNOTATION_ID>& ids, int how)
{
    const RectF reference = GetSelectionBounds(ids);
    if (how == 'h')
        DistributeIn(reference, ids, true);
    else if (how == 'v')
        DistributeIn(reference, ids, false);
    else
        AlignTo(reference, ids, how);
    m_document->GetNotifier()->PageAreaChanged(m_model->GetUniquePageID(), kArrangeAlignedArea);
    return 0;
}

long CScrivPageController::DoVerticalAlignLeft(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignTo(reference, ids, AlignLeft);
}

long CScrivPageController::DoVerticalAlignRight(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignTo(reference, ids, AlignRight);
}

// In the aligning names, vertical is the line the objects are lined up on, so the objects
// themselves move across the page.
long CScrivPageController::DoVerticalAlignCenter(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignTo(reference, ids, AlignCentreAcross);
}

long CScrivPageController::DoHorizontalAlignTop(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignTo(reference, ids, AlignTop);
}

long CScrivPageController::DoHorizontalAlignCenter(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignTo(reference, ids, AlignCentreDown);
}

long CScrivPageController::DoHorizontalAlignBottom(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignTo(reference, ids, AlignBottom);
}

// For distribution the word names the direction of movement instead: horizontal changes X here,
// whereas the horizontal aligning methods change Y.
long CScrivPageController::DoHorizontalDistribution(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids)
{
    return DistributeIn(reference, ids, true);
}

long CScrivPageController::DoVerticalDistribution(const RectF& reference, CAtlArray<ANNOTATION_ID>& ids)
{
    return DistributeIn(reference, ids, false);
}

long CScrivPageController::DoVerticalAlignLeft(CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignAll(ids, AlignLeft);
}

long CScrivPageController::DoVerticalAlignRight(CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignAll(ids, AlignRight);
}

// The centre is that of the joint bounds, not the average of the centres: boxes from 0 to 20 and
// from 80 to 180 line up on 90, not 70.
long CScrivPageController::DoVerticalAlignCenter(CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignAll(ids, AlignCentreAcross);
}

long CScrivPageController::DoHorizontalAlignTop(CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignAll(ids, AlignTop);
}

long CScrivPageController::DoHorizontalAlignCenter(CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignAll(ids, AlignCentreDown);
}

long CScrivPageController::DoHorizontalAlignBottom(CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignAll(ids, AlignBottom);
}

// Since room also follows the last object, the outer one can move inwards: boxes from 0 to 40 and
// 160 to 200 get a spacing of 60, and the second ends up from 100 to 140.
long CScrivPageController::DoHorizontalDistribution(CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignAll(ids, 'h');
}

long CScrivPageController::DoVerticalDistribution(CAtlArray<ANNOTATION_ID>& ids)
{
    return AlignAll(ids, 'v');
}
