// The undo manager learns every change from the document's hub: each
// change event fired while a command is open becomes one bit of that
// command's record.

#include "CUndoRedoManager.h"

#include "CAddPageGroup.h"
#include "CAnnotation3DRotateBit.h"
#include "CAnnotationAddedBit.h"
#include "CAnnotationDeletedBit.h"
#include "CAnnotationManipulator.h"
#include "CAnnotationMovedBit.h"
#include "CAnnotationReplacedBit.h"
#include "CAnnotationRotatedBit.h"
#include "CAnnotationRotationPointMovedBit.h"
#include "CAnnotationsErasedBit.h"
#include "CAnnotationsOrderedBit.h"
#include "CAttachmentAddedBit.h"
#include "CAttachmentDeletedBit.h"
#include "CCurrentPageChangedBit.h"
#include "CDeleteMultiplePages.h"
#include "CDeletePageGroup.h"
#include "CGroupNameUndoBit.h"
#include "CLongProp.h"
#include "CMoveMultiplePages.h"
#include "CPageAddedUndoBit.h"
#include "CPageDeletedUndoBit.h"
#include "CPageNameUndoBit.h"
#include "CPageReorderedBit.h"
#include "CPanelVariableChanged.h"
#include "CPropertyChangedBit.h"
#include "CRect.h"
#include "CReorderPageGroup.h"
#include "CResponseQuestionPropertyChanged.h"
#include "CScreenShadeUndoBit.h"
#include "CScrivPageController.h"
#include "CScrivletDocument.h"
#include "CScrivletThemeApplied.h"
#include "CScrivletThemeDeleted.h"
#include "CTableAnnotationReplacedBit.h"
#include "CUndoAddRdf.h"
#include "CUndoBackgroundAddedBit.h"
#include "CUndoCellColor.h"
#include "CUndoCellLayout.h"
#include "CUndoDeleteRdf.h"
#include "CUndoFinishVote.h"
#include "CUndoOQVClearResults.h"
#include "CUndoPageBackgroundBrushChangeBit.h"
#include "CUndoPageBackgroundChangeBit.h"
#include "CUndoPageRecordingChangeBit.h"
#include "CUndoRedoRecord.h"
#include "CUndoSVRdf.h"
#include "CUndoStartVote.h"
#include "CWidgetActionAddedBit.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IFlashPanel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "PageDeleteRecord.h"
#include "PointF.h"
#include "RectF.h"

#include <boost/bind/bind.hpp>

namespace {

// Compared with the code of the changed property in OnPropertyChanged; on a match the new value is
// read as a set of lock bits and decides which waiting redo records survive.
constexpr int kUndoEventsLockFlags = 5;
// This bit is tested first and outweighs the other one: flags of 10 (2 + 8) give a nonzero 10 & 2,
// so the full-lock branch runs and the rotation bit is not looked at.
constexpr int64_t kUndoEventsLockFully = 2;
// Read only when the full-lock bit is clear. While this bit is clear, rotation records join the
// types spared from clearing; once it is set, they are left out of that set.
constexpr int64_t kUndoEventsLockKeepsRotation = 8;

// Properties whose change is a geometry change of a group member.
bool UndoEventsIsGroupProperty(int code)
{
    // For these codes OnPropertyChanged calls EmptyGroupRedoQueue, just as the move and rotate
    // handlers do. A new property that alters the geometry of group members has to be listed here,
    // or stale group records stay waiting for redo.
    return code == 6 || code == 116 || code == 141;
}

// Where a move or turn the page controller reports started from; null
// when another part of the library reports it.
const CAnnotationGeometry* UndoEventsGeometryBefore(
    const boost::shared_ptr<IScrivPageController>& controller, ANNOTATION_ID id)
{
    // The cast gives null both for a null controller and for another implementation of the
    // interface. The returned pointer is borrowed, so callers keep their controller reference
    // alive and copy the geometry out at once.
    const auto page = boost::dynamic_pointer_cast<CScrivPageController>(controller);
    return page ? page->GeometryBeforeChange(id) : nullptr;
}

// A table's geometry holds its grid with the cells' contents: a newer table
// command drops the record, whose redo would put back contents it took out.
void UndoEventsMarkTableGeometry(const boost::shared_ptr<CUndoRedoRecord>& record, IAnnotation4Base* object)
{
    // The table flag is OR-ed in, so a class the record already carries, such as the page-list
    // one, stays set. A null object or one that is no table leaves the record as it was.
    if (object && CAnnotationManipulator::IsTableAnnotation(object))
        record->SetRedoClass(record->GetRedoClass() | EMPTY_UNDOREDO_QUEUE_TABLE);
}

// Takes over a bit passed as a bare new expression, so the caller must neither delete it nor use
// it afterwards. The record must not be null; handlers test it, or a controller that is only
// looked up when a record exists, before they get here.
void UndoEventsAppend(const boost::shared_ptr<CUndoRedoRecord>& record, CUndoBit* bit)
{
    // Owned at once, so a throwing append releases it.
    const boost::shared_ptr<CUndoBit> owned(bit);
    record->AddUndoBit(owned);
}

} // namespace

// Registers one handler for each hub event and keeps the returned handle in a member, because
// DisconnectDocumentEvents can remove a listener only by its handle. A second call without a
// disconnect in between would overwrite those handles. The handlers are bound to a raw this, so
// they must be removed before the manager is destroyed.
void CUndoRedoManager::ConnectDocumentEvents()
{
    using namespace boost::placeholders;
    // All the handlers share this one priority, so none of them is ranked ahead of another here.
    const auto priority = ListenerPriority::PriorityValue(0);
    // The placeholders pass the event's arguments on by position. A change to the order or number
    // of an event's arguments must be matched both in the bind and in the handler's parameters.
    m_currentPageChangedListener = Notifier()->CurrentPageChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnCurrentPageChanged, this, _1, _2), priority);
    m_pageDeletedListener = Notifier()->PageDeleted.addEventListener(
        boost::bind(&CUndoRedoManager::OnPageDeleted, this, _1, _2, _3), priority);
    m_pageRenamedListener = Notifier()->PageRenamed.addEventListener(
        boost::bind(&CUndoRedoManager::OnPageRenamed, this, _1, _2, _3), priority);
    m_pageAddedListener = Notifier()->PageAdded.addEventListener(
        boost::bind(&CUndoRedoManager::OnPageAdded, this, _1, _2), priority);
    m_screenShadeChangedListener = Notifier()->ScreenShadeChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnScreenShadeChanged, this, _1, _2, _3, _4, _5), priority);
    // The hub's last flag is not the handlers' business.
    m_annotationAddedListener = Notifier()->AnnotationAdded.addEventListener(
        boost::bind(&CUndoRedoManager::OnAnnotationAdded, this, _1, _2, _3, _4, _5), priority);
    m_annotationDeletedListener = Notifier()->AnnotationDeleted.addEventListener(
        boost::bind(&CUndoRedoManager::OnAnnotationDeleted, this, _1, _2, _3, _4, _5), priority);
    m_pagesReorderedListener = Notifier()->PagesReordered.addEventListener(
        boost::bind(&CUndoRedoManager::OnPagesReordered, this, _1, _2, _3, _4, _5), priority);
    m_annotationMovedListener = Notifier()->AnnotationMoved.addEventListener(
        boost::bind(&CUndoRedoManager::OnAnnotationMoved, this, _1, _2, _3, _4, _5), priority);
    // The sixth argument is the pointer to the centre of the turn, which the handler hands on to
    // the bit.
    m_annotationRotatedListener = Notifier()->AnnotationRotated.addEventListener(
        boost::bind(&CUndoRedoManager::OnAnnotationRotated, this, _1, _2, _3, _4, _5, _6), priority);
    m_annotation3DRotateListener = Notifier()->Annotation3DRotate.addEventListener(
        boost::bind(&CUndoRedoManager::OnAnnotation3DRotate, this, _1, _2, _3, _4, _5), priority);
    // This event is bound with four arguments and none of them is a pointer id, so its handler
    // asks for the record of POINTER_ID(-1).
    m_annotationRotationPointMovedListener = Notifier()->AnnotationRotationPointMoved.addEventListener(
        boost::bind(&CUndoRedoManager::OnAnnotationRotationPointMoved, this, _1, _2, _3, _4), priority);
    m_widgetActionAddedListener = Notifier()->WidgetActionAdded.addEventListener(
        boost::bind(&CUndoRedoManager::OnWidgetActionAdded, this, _1, _2, _3, _4, _5), priority);
    // All seven arguments are bound although the handler leaves two of the id arrays unnamed: the
    // moved ids and the pointer come after them and have to land in the right place.
    m_annotationsShuffledListener = Notifier()->AnnotationsShuffled.addEventListener(
        boost::bind(&CUndoRedoManager::OnAnnotationsShuffled, this, _1, _2, _3, _4, _5, _6, _7), priority);
    m_annotationsErasedListener = Notifier()->AnnotationsErased.addEventListener(
        boost::bind(&CUndoRedoManager::OnAnnotationsErased, this, _1, _2, _3, _4, _5), priority);
    m_propertyChangedListener = Notifier()->PropertyChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnPropertyChanged, this, _1, _2, _3, _4, _5), priority);
    m_annotationReplacedListener = Notifier()->AnnotationReplaced.addEventListener(
        boost::bind(&CUndoRedoManager::OnAnnotationReplaced, this, _1, _2, _3, _4, _5), priority);
    m_attachmentAddedListener = Notifier()->AttachmentAdded.addEventListener(
        boost::bind(&CUndoRedoManager::OnAttachmentAdded, this, _1, _2), priority);
    m_attachmentDeletedListener = Notifier()->AttachmentDeleted.addEventListener(
        boost::bind(&CUndoRedoManager::OnAttachmentDeleted, this, _1, _2), priority);
    m_pageBackgroundChangedListener = Notifier()->PageBackgroundChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnPageBackgroundChanged, this, _1, _2, _3), priority);
    m_pageRecordingChangedListener = Notifier()->PageRecordingChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnPageRecordingChanged, this, _1, _2, _3), priority);
    m_tableCellLayoutChangedListener = Notifier()->TableCellLayoutChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnTableCellLayoutChanged, this, _1, _2, _3, _4, _5), priority);
    m_tableCellColorChangedListener = Notifier()->TableCellColorChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnTableCellColorChanged, this, _1, _2, _3, _4, _5), priority);
    m_tableAnnotationReplacedListener = Notifier()->TableAnnotationReplaced.addEventListener(
        boost::bind(&CUndoRedoManager::OnTableAnnotationReplaced, this, _1, _2, _3, _4, _5, _6, _7),
        priority);
    m_addPageGroupListener = Notifier()->AddPageGroup.addEventListener(
        boost::bind(&CUndoRedoManager::OnAddPageGroup, this, _1, _2), priority);
    m_deletePageGroupListener = Notifier()->DeletePageGroup.addEventListener(
        boost::bind(&CUndoRedoManager::OnDeletePageGroup, this, _1, _2), priority);
    m_reorderPageGroupListener = Notifier()->ReorderPageGroup.addEventListener(
        boost::bind(&CUndoRedoManager::OnReorderPageGroup, this, _1, _2, _3), priority);
    m_moveMultiplePagesListener = Notifier()->MoveMultiplePages.addEventListener(
        boost::bind(&CUndoRedoManager::OnMoveMultiplePages, this, _1), priority);
    m_deleteMultiplePagesListener = Notifier()->DeleteMultiplePages.addEventListener(
        boost::bind(&CUndoRedoManager::OnDeleteMultiplePages, this, _1), priority);
    m_groupRenamedListener = Notifier()->GroupRenamed.addEventListener(
        boost::bind(&CUndoRedoManager::OnGroupRenamed, this, _1, _2, _3), priority);
    m_themeAppliedListener = Notifier()->ScrivletThemeApplied.addEventListener(
        boost::bind(&CUndoRedoManager::OnScrivletThemeApplied, this, _1), priority);
    m_themeDeletedListener = Notifier()->ScrivletThemeDeleted.addEventListener(
        boost::bind(&CUndoRedoManager::OnScrivletThemeDeleted, this, _1), priority);
    m_backgroundBrushChangedListener = Notifier()->BackgroundBrushChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnBackgroundBrushChanged, this, _1, _2, _3, _4), priority);
    m_backgroundAddedListener = Notifier()->BackgroundAdded.addEventListener(
        boost::bind(&CUndoRedoManager::OnBackgroundAdded, this, _1, _2, _3), priority);
    m_addCurrentVoteListener = Notifier()->AddCurrentVote.addEventListener(
        boost::bind(&CUndoRedoManager::OnAddCurrentVote, this, _1, _2, _3), priority);
    m_finishVotingListener = Notifier()->FinishVoting.addEventListener(
        boost::bind(&CUndoRedoManager::OnFinishVoting, this, _1, _2, _3), priority);
    m_clearVoteResultsListener = Notifier()->ClearVoteResults.addEventListener(
        boost::bind(&CUndoRedoManager::OnClearVoteResults, this, _1, _2), priority);
    m_svRdfUpdatedListener = Notifier()->SVRdfUpdated.addEventListener(
        boost::bind(&CUndoRedoManager::OnSVRdfUpdated, this, _1, _2, _3, _4), priority);
    m_panelVariableChangedListener = Notifier()->PanelVariableChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnPanelVariableChanged, this, _1, _2, _3, _4, _5), priority);
    m_questionPropertyChangedListener = Notifier()->ResponseQuestionPropertyChanged.addEventListener(
        boost::bind(&CUndoRedoManager::OnResponseQuestionPropertyChanged, this, _1, _2, _3, _4), priority);
    m_pageRdfDeletedListener = Notifier()->PageRdfDeleted.addEventListener(
        boost::bind(&CUndoRedoManager::OnPageRdfDeleted, this, _1), priority);
    m_pageRdfAddedListener = Notifier()->PageRdfAdded.addEventListener(
        boost::bind(&CUndoRedoManager::OnPageRdfAdded, this, _1), priority);
}

// Mirrors ConnectDocumentEvents event by event. An event added there needs its removal here,
// otherwise the hub keeps a callback to a manager that may be gone.
void CUndoRedoManager::DisconnectDocumentEvents()
{
    Notifier()->CurrentPageChanged.removeEventListener(m_currentPageChangedListener);
    Notifier()->PageDeleted.removeEventListener(m_pageDeletedListener);
    Notifier()->PageRenamed.removeEventListener(m_pageRenamedListener);
    Notifier()->PageAdded.removeEventListener(m_pageAddedListener);
    Notifier()->ScreenShadeChanged.removeEventListener(m_screenShadeChangedListener);
    Notifier()->AnnotationAdded.removeEventListener(m_annotationAddedListener);
    Notifier()->AnnotationDeleted.removeEventListener(m_annotationDeletedListener);
    Notifier()->PagesReordered.removeEventListener(m_pagesReorderedListener);
    Notifier()->AnnotationMoved.removeEventListener(m_annotationMovedListener);
    Notifier()->AnnotationRotated.removeEventListener(m_annotationRotatedListener);
    Notifier()->Annotation3DRotate.removeEventListener(m_annotation3DRotateListener);
    Notifier()->AnnotationRotationPointMoved.removeEventListener(m_annotationRotationPointMovedListener);
    Notifier()->WidgetActionAdded.removeEventListener(m_widgetActionAddedListener);
    Notifier()->AnnotationsShuffled.removeEventListener(m_annotationsShuffledListener);
    Notifier()->AnnotationsErased.removeEventListener(m_annotationsErasedListener);
    Notifier()->PropertyChanged.removeEventListener(m_propertyChangedListener);
    Notifier()->AnnotationReplaced.removeEventListener(m_annotationReplacedListener);
    Notifier()->AttachmentAdded.removeEventListener(m_attachmentAddedListener);
    Notifier()->AttachmentDeleted.removeEventListener(m_attachmentDeletedListener);
    Notifier()->PageBackgroundChanged.removeEventListener(m_pageBackgroundChangedListener);
    Notifier()->PageRecordingChanged.removeEventListener(m_pageRecordingChangedListener);
    Notifier()->TableCellLayoutChanged.removeEventListener(m_tableCellLayoutChangedListener);
    Notifier()->TableCellColorChanged.removeEventListener(m_tableCellColorChangedListener);
    Notifier()->TableAnnotationReplaced.removeEventListener(m_tableAnnotationReplacedListener);
    Notifier()->AddPageGroup.removeEventListener(m_addPageGroupListener);
    Notifier()->DeletePageGroup.removeEventListener(m_deletePageGroupListener);
    Notifier()->ReorderPageGroup.removeEventListener(m_reorderPageGroupListener);
    Notifier()->MoveMultiplePages.removeEventListener(m_moveMultiplePagesListener);
    Notifier()->DeleteMultiplePages.removeEventListener(m_deleteMultiplePagesListener);
    Notifier()->GroupRenamed.removeEventListener(m_groupRenamedListener);
    Notifier()->ScrivletThemeApplied.removeEventListener(m_themeAppliedListener);
    Notifier()->ScrivletThemeDeleted.removeEventListener(m_themeDeletedListener);
    Notifier()->BackgroundBrushChanged.removeEventListener(m_backgroundBrushChangedListener);
    Notifier()->BackgroundAdded.removeEventListener(m_backgroundAddedListener);
    Notifier()->AddCurrentVote.removeEventListener(m_addCurrentVoteListener);
    Notifier()->FinishVoting.removeEventListener(m_finishVotingListener);
    Notifier()->ClearVoteResults.removeEventListener(m_clearVoteResultsListener);
    Notifier()->SVRdfUpdated.removeEventListener(m_svRdfUpdatedListener);
    Notifier()->PanelVariableChanged.removeEventListener(m_panelVariableChangedListener);
    Notifier()->ResponseQuestionPropertyChanged.removeEventListener(m_questionPropertyChangedListener);
    Notifier()->PageRdfDeleted.removeEventListener(m_pageRdfDeletedListener);
    Notifier()->PageRdfAdded.removeEventListener(m_pageRdfAddedListener);
}

boost::shared_ptr<CUndoRedoRecord> CUndoRedoManager::RecordForPage(
    const PAGE_ID& page, const POINTER_ID& pointer)
{
    // The cancellation test comes before the record lookup, so a change on a cancelled page yields
    // null even while a command is open. Handlers treat that null like having no open command and
    // record nothing.
    if (IsUndoRedoCancelledPage(page))
        return nullptr;
    // The pointer id selects the record. Handlers whose event carries no pointer pass
    // POINTER_ID(-1).
    return GetUndoRedoRecord(pointer);
}

CComPtr<IAnnotation4Base> CUndoRedoManager::FindObjectOnPage(const PAGE_ID& page, ANNOTATION_ID id)
{
    // Looks for the object through the page's own model, unlike m_document->FindAnnotation, which
    // is given no page. A missing page list or page model ends in an empty pointer, so callers
    // have to test the result.
    const boost::shared_ptr<IPageListModel> pages = m_document->GetPageListModel();
    const boost::shared_ptr<IScrivPageModel> model = pages ? pages->GetPageModel(page) : nullptr;
    // The empty CComPtr gives both branches a smart pointer result, so a missing model comes back
    // as null rather than being dereferenced.
    return model ? model->FindInMasterList(id) : CComPtr<IAnnotation4Base>();
}

void CUndoRedoManager::EmptyRedoQueueForPageGuid(const PAGE_ID& page)
{
    // The page's XML id is read from its model, so this works only while the page list can still
    // supply that model. If it cannot, the function returns and the redo stack stays untouched.
    const boost::shared_ptr<IPageListModel> pages = m_document->GetPageListModel();
    const boost::shared_ptr<IScrivPageModel> model = pages ? pages->GetPageModel(page) : nullptr;
    if (!model)
        return;
    // The queue is cleared by a list of ids, so the single page id is wrapped in an array. The
    // element type also picks the overload: strings here, annotation ids or group ids elsewhere.
    CAtlArray<CAtlString> guids;
    guids.Add(model->GetXmlId());
    EmptyUndoRedoQueue(m_redoStack, guids, false);
}

// Page objects. A page the lesson has no controller for records nothing:
// its bit could never be replayed.

void CUndoRedoManager::OnAnnotationDeleted(
    PAGE_ID page, ANNOTATION_ID id, unsigned int zIndex, bool record, const POINTER_ID& pointer)
{
    // Two separate conditions stop recording: no usable record for this page, and an event sent
    // with record false. In both cases the redo stack is left alone too.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    if (!open || !record)
        return;
    // The controller is checked before anything is cleared, so a page without one loses no redo
    // records for a deletion that is not recorded.
    const boost::shared_ptr<IScrivPageController> controller = GetPageController(page);
    if (!controller)
        return;
    CAtlArray<ANNOTATION_ID> ids;
    // The list grows in three steps: the deleted object, the other choices of its question, then
    // the members of the object. It only decides which redo records are dropped; the bit itself
    // receives just the one id and its z index.
    ids.Add(id);
    // The other choices of a yes/no or true/false question go with it.
    CAtlArray<ANNOTATION_ID> choices;
    GetYnTfChoices(page, id, choices, true);
    ids.Append(choices);
    const CComPtr<IAnnotation4Base> object = m_document->FindAnnotation(id);
    // Redo records may name a member instead of its container, so the member ids join the list.
    // Without them a redo could address a member that went away with its group.
    AppendMemberIds(object, ids);
    // Redo records that touch the collected ids are dropped before the deletion is added, since
    // their redo would act on objects that are no longer on the page.
    EmptyUndoRedoQueue(m_redoStack, ids);
    // The z index is stored with the id so that undo has the place in the stacking order at hand,
    // not just the object.
    UndoEventsAppend(open, new CAnnotationDeletedBit(m_document, controller, id, zIndex));
}

void CUndoRedoManager::OnAnnotationAdded(
    PAGE_ID page, ANNOTATION_ID id, unsigned int zIndex, bool record, const POINTER_ID& pointer)
{
    // Members of a group or table come with record false: the group's own
    // bit brings them back.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    // With record false nothing is appended even though a command is open, so one group yields one
    // bit and not one for the group plus one per member.
    if (!open || !record)
        return;
    if (const boost::shared_ptr<IScrivPageController> controller = GetPageController(page))
        UndoEventsAppend(open, new CAnnotationAddedBit(m_document, controller, id, zIndex));
}

void CUndoRedoManager::OnAnnotationMoved(
    PAGE_ID page, ANNOTATION_ID id, RectF oldBounds, RectF newBounds, const POINTER_ID& pointer)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    // The lookup is skipped without a record, so the single null test below covers a cancelled
    // page, no open command and a page without a controller. Several handlers that follow use the
    // same form.
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (!controller)
        return;
    // A move changes the geometry of a group that the object takes part in, so redo records
    // depending on the old group geometry are dropped before the new bit is added.
    EmptyGroupRedoQueue(m_redoStack, id);
    // Null unless the page controller itself is reporting this move. The geometry is copied into
    // the bit further down, while the controller is still held.
    const CAnnotationGeometry* before = UndoEventsGeometryBefore(controller, id);
    // Must precede neither the record check nor the controller check: it changes the redo class of
    // the open record and therefore needs one that is not null.
    UndoEventsMarkTableGeometry(open, FindObjectOnPage(page, id));
    // The geometry after the move is read from the object as it stands now, so the event has to
    // fire once the new state is in place. Without a starting geometry both values are left
    // default; the bit never gets a real end paired with an empty start, and has the two
    // rectangles to go by.
    UndoEventsAppend(open,
        new CAnnotationMovedBit(controller, id, oldBounds, newBounds,
            before ? *before : CAnnotationGeometry(),
            before ? CAnnotationGeometry(FindObjectOnPage(page, id)) : CAnnotationGeometry()));
}

void CUndoRedoManager::OnAnnotationRotated(
    PAGE_ID page, ANNOTATION_ID id, float oldAngle, float newAngle, const POINTER_ID& pointer, PointF* centre)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (!controller)
        return;
    // A turn is handled like a move: group records that rely on the old geometry go first, then
    // the bit is added.
    EmptyGroupRedoQueue(m_redoStack, id);
    // Follows the same rule as in OnAnnotationMoved: either both geometries are filled or both are
    // default, depending on whether the controller knows where the turn started.
    const CAnnotationGeometry* before = UndoEventsGeometryBefore(controller, id);
    UndoEventsMarkTableGeometry(open, FindObjectOnPage(page, id));
    // In contrast to a move, the bit also receives the pointer id and the centre, next to the old
    // and new angles.
    UndoEventsAppend(open,
        new CAnnotationRotatedBit(controller, id, oldAngle, newAngle, pointer, centre,
            before ? *before : CAnnotationGeometry(),
            before ? CAnnotationGeometry(FindObjectOnPage(page, id)) : CAnnotationGeometry()));
}

void CUndoRedoManager::OnAnnotation3DRotate(PAGE_ID page, ANNOTATION_ID id, const CAtlStringA& oldOrientation,
    const CAtlStringA& newOrientation, const POINTER_ID& pointer)
{
    // A 3D turn is recorded by its two orientation strings alone. No geometry is captured and no
    // group or table redo record is dropped for it.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (controller)
        UndoEventsAppend(open, new CAnnotation3DRotateBit(controller, id, oldOrientation, newOrientation));
}

void CUndoRedoManager::OnAnnotationRotationPointMoved(
    PAGE_ID page, ANNOTATION_ID id, PointF oldPoint, PointF newPoint)
{
    // The event names no pointer, so the change goes to the record kept under POINTER_ID(-1). Both
    // points are stored, one for each direction of replay.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, POINTER_ID(-1));
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (controller)
        UndoEventsAppend(
            open, new CAnnotationRotationPointMovedBit(m_document, controller, id, oldPoint, newPoint));
}

void CUndoRedoManager::OnWidgetActionAdded(
    PAGE_ID page, const POINTER_ID& pointer, const ANNOTATION_ID& id, const CAtlString& action, int number)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    // The controller is looked up only to prove that the page has one; the bit itself is given the
    // page id and the document, not the controller.
    if (open && GetPageController(page))
        UndoEventsAppend(open, new CWidgetActionAddedBit(m_document, page, id, action, number));
}

void CUndoRedoManager::OnAnnotationsShuffled(PAGE_ID page, const CAtlArray<ANNOTATION_ID>& before,
    const CAtlArray<ANNOTATION_ID>& after, const CAtlArray<ANNOTATION_ID>&, const CAtlArray<ANNOTATION_ID>&,
    const CAtlArray<ANNOTATION_ID>& moved, const POINTER_ID& pointer)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (!controller)
        return;
    // The ids of the order before the shuffle select the redo records to drop. A waiting record
    // about one of these objects counts on an order that no longer holds.
    EmptyUndoRedoQueue(m_redoStack, before);
    // The bit replays as the command that reordered (a reorder, a choice
    // inserted, ...).
    UndoEventsAppend(
        open, new CAnnotationsOrderedBit(m_document, controller, before, after, moved, open->GetType()));
}

void CUndoRedoManager::OnAnnotationsErased(PAGE_ID page, const CAtlArray<ANNOTATION_ID>& idsBefore,
    const CAtlArray<ANNOTATION_ID>& idsAfter, const CAtlArray<tagErasedAnnotationInfo>& recordsBefore,
    const CAtlArray<tagErasedAnnotationInfo>& recordsAfter)
{
    // Erasing carries no pointer id either, so the record of POINTER_ID(-1) is used.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, POINTER_ID(-1));
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (!controller)
        return;
    // Only the ids present before the erasure are cleared from redo. Ids that appear just in the
    // after list, such as pieces an erasure may leave, do not take part in the clearing.
    EmptyUndoRedoQueue(m_redoStack, idsBefore);
    // Only a CScrivPageController can tell the order from before the erasure. For another
    // implementation the bit receives null in its place and has the id lists and records alone.
    const auto reporting = boost::dynamic_pointer_cast<CScrivPageController>(controller);
    UndoEventsAppend(open,
        new CAnnotationsErasedBit(controller, idsBefore, idsAfter, recordsBefore, recordsAfter,
            reporting ? reporting->OrderBeforeErasing() : nullptr));
}

void CUndoRedoManager::OnPropertyChanged(PAGE_ID page, ANNOTATION_ID id, const CAnnProp* oldProperty,
    const CAnnProp* newProperty, const POINTER_ID& pointer)
{
    // The guard is written out here instead of going through RecordForPage, so that a cancelled
    // page returns before the object is looked up.
    if (IsUndoRedoCancelledPage(page))
        return;
    const CComPtr<IAnnotation4Base> onPage = FindObjectOnPage(page, id);
    // Worked out before the record is known but used only after the null checks, so a change that
    // is not recorded cannot clear any table records.
    const bool table = onPage && CAnnotationManipulator::IsTableAnnotation(onPage);
    const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(pointer);
    // A change without both values cannot be replayed either way.
    if (!open || !oldProperty || !newProperty)
        return;
    // Tested ahead of the clearing steps: a page without a controller gets no bit and must not
    // lose its redo records either.
    const boost::shared_ptr<IScrivPageController> controller = GetPageController(page);
    if (!controller)
        return;
    // The code is taken from the new property; the old one is only handed on to the bit.
    const int code = int(newProperty->m_ID);
    if (UndoEventsIsGroupProperty(code))
        EmptyGroupRedoQueue(m_redoStack, id);
    // A property change on a table places this command in the table class and drops the table
    // records waiting for redo, as their stored grid may no longer fit the table.
    if (table) {
        open->SetRedoClass(EMPTY_UNDOREDO_QUEUE_TABLE);
        EmptyTableRedoQueue();
    }
    if (code == kUndoEventsLockFlags) {
        // A value that is not a CLongProp counts as flags 0. That selects the partial branch below
        // with move, drag and drop, and rotation all spared.
        const CLongProp* lock = dynamic_cast<const CLongProp*>(newProperty);
        const int64_t flags = lock ? lock->m_Value : 0;
        CAtlArray<ANNOTATION_ID> ids;
        ids.Add(id);
        const CComPtr<IAnnotation4Base> object = m_document->FindAnnotation(id);
        // The lock is applied to the members as well when it comes to clearing, so redo records
        // that name only a member of a locked group are found too.
        AppendMemberIds(object, ids);
        // A full lock spares no type: redo records touching the object or its members are dropped
        // whatever they did, because replaying them would alter a locked object.
        if (flags & kUndoEventsLockFully) {
            EmptyUndoRedoQueue(m_redoStack, ids);
        } else {
            // An object locked in place may still be moved back or forth
            // by the redo of a move made before; rotation only while the
            // lock allows it.
            std::set<tagUNDOREDOTYPE> keep { UNDOREDO_MOVE, UNDOREDO_DRAGANDDROP };
            // The types gathered here are the ones left waiting. Flags of 0 spare move, drag and
            // drop, and rotation; flags of 8 spare only move and drag and drop, so a waiting
            // rotation of these objects is dropped.
            if (!(flags & kUndoEventsLockKeepsRotation))
                keep.insert(UNDOREDO_ROTATE);
            EmptyUndoRedoQueue(m_redoStack, ids, keep);
        }
    }
    // Appended after the clearing steps, which work on the redo stack and the record's class but
    // not on the bits of the open record. The lock change itself is thus recorded like other
    // property changes.
    UndoEventsAppend(open, new CPropertyChangedBit(controller, id, oldProperty, newProperty, pointer));
}

void CUndoRedoManager::OnAnnotationReplaced(PAGE_ID page, ANNOTATION_ID replaced, ANNOTATION_ID replacing,
    ANNOTATION_ID parent, const POINTER_ID& pointer)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (!controller)
        return;
    // Only the replaced id is cleared from redo, since a waiting record that names it would look
    // for an object that has given way to another. The replacing id is not in the list.
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(replaced);
    EmptyUndoRedoQueue(m_redoStack, ids);
    const auto reporting = boost::dynamic_pointer_cast<CScrivPageController>(controller);
    // Stays false when the controller is not a CScrivPageController, so the bit then treats the
    // replacement as an ordinary one and not as a text clone.
    const bool textClone = reporting && reporting->IsReportingTextClone(replaced, replacing);
    UndoEventsAppend(
        open, new CAnnotationReplacedBit(controller, replaced, replacing, parent, pointer, textClone));
}

void CUndoRedoManager::OnAttachmentAdded(tagATTACHMENT_ID attachment, const POINTER_ID& pointer)
{
    // The event names no page, so there is neither a cancellation test nor a page controller
    // lookup; an open record is enough.
    if (const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(pointer))
        UndoEventsAppend(open, new CAttachmentAddedBit(m_document->GetAttachmentsController(), attachment));
}

void CUndoRedoManager::OnAttachmentDeleted(tagATTACHMENT_ID attachment, const POINTER_ID& pointer)
{
    // Like an addition, a deletion is tied to the attachments controller of the document, so it is
    // recorded even if the current page has its recording cancelled.
    if (const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(pointer))
        UndoEventsAppend(open, new CAttachmentDeletedBit(m_document->GetAttachmentsController(), attachment));
}

// Tables: their commands form the table class of redo records.

void CUndoRedoManager::OnTableCellColorChanged(
    PAGE_ID page, ANNOTATION_ID table, int cell, unsigned int oldColour, unsigned int newColour)
{
    // The colour event has no pointer id, in contrast to the two table events below, and so uses
    // the record of POINTER_ID(-1).
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, POINTER_ID(-1));
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (!controller)
        return;
    // Marks the whole command, not just this bit: once it waits for redo, a later table command
    // can find it by its class and drop it.
    open->SetRedoClass(EMPTY_UNDOREDO_QUEUE_TABLE);
    UndoEventsAppend(open, new CUndoCellColor(controller, table, cell, oldColour, newColour));
}

void CUndoRedoManager::OnTableCellLayoutChanged(
    PAGE_ID page, ANNOTATION_ID table, IUnknown* before, IUnknown* after, const POINTER_ID& pointer)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (!controller)
        return;
    // The two steps act on different records: the open one is put in the table class, then the
    // table records already waiting for redo are dropped, since the grid they describe has just
    // changed.
    open->SetRedoClass(EMPTY_UNDOREDO_QUEUE_TABLE);
    EmptyTableRedoQueue();
    // The layouts before and after are handed to the bit as a pair, one for undo and one for redo;
    // they arrive as plain IUnknown pointers and are not inspected here.
    UndoEventsAppend(open, new CUndoCellLayout(controller, table, before, after));
}

void CUndoRedoManager::OnTableAnnotationReplaced(PAGE_ID page, int cell, bool inPlace, ANNOTATION_ID previous,
    ANNOTATION_ID content, ANNOTATION_ID table, const POINTER_ID& pointer)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, pointer);
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (!controller)
        return;
    // New content in a cell counts as a table command as well, so older table records go; their
    // redo would put back a grid with the previous content.
    open->SetRedoClass(EMPTY_UNDOREDO_QUEUE_TABLE);
    EmptyTableRedoQueue();
    UndoEventsAppend(
        open, new CTableAnnotationReplacedBit(controller, cell, inPlace, previous, content, table));
}

// Pages and the page list.

boost::shared_ptr<CUndoRedoRecord> CUndoRedoManager::RecordForPageList()
{
    // Does more than look up a record: it also clears the redo queue and marks the record.
    // Handlers should call it only for changes that shift pages or groups; others take
    // GetUndoRedoRecord directly. Without an open command it returns null before touching
    // anything.
    const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1));
    if (!open)
        return open;
    // A waiting page-list record names positions this change moves: its
    // redo would put pages or groups elsewhere than it did.
    EmptyRedoQueue(EMPTY_UNDOREDO_QUEUE_PAGES);
    // OR-ed in so that a command which also changed a table keeps its table class. With the
    // page-list class set, a later change to the list can drop this record in turn.
    open->SetRedoClass(open->GetRedoClass() | EMPTY_UNDOREDO_QUEUE_PAGES);
    return open;
}

void CUndoRedoManager::OnCurrentPageChanged(PAGE_ID oldPage, PAGE_ID newPage)
{
    // Showing another page shifts no positions in the list, so RecordForPageList is avoided here;
    // using it would throw away page redo records on simple navigation.
    if (const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1)))
        UndoEventsAppend(open, new CCurrentPageChangedBit(m_document, oldPage, newPage));
}

void CUndoRedoManager::OnPageAdded(PAGE_ID page, unsigned int index)
{
    // The index is stored next to the page id because a page-list bit is replayed by position.
    // That is why records waiting with older positions were cleared in the same step.
    if (const boost::shared_ptr<CUndoRedoRecord> open = RecordForPageList())
        UndoEventsAppend(open, new CPageAddedUndoBit(m_document->GetRawPageListController(), page, index));
}

void CUndoRedoManager::OnPageDeleted(tagGROUPID group, PAGE_ID page, unsigned int index)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPageList();
    if (!open)
        return;
    // RecordForPageList has dropped the page-list records; this drops the ones that belong to the
    // deleted page. It depends on the page's model still being reachable when the event arrives.
    EmptyRedoQueueForPageGuid(page);
    UndoEventsAppend(
        open, new CPageDeletedUndoBit(m_document->GetRawPageListController(), group, page, index));
}

void CUndoRedoManager::OnPagesReordered(
    PAGE_ID page, tagGROUPID oldGroup, unsigned int oldIndex, tagGROUPID newGroup, unsigned int newIndex)
{
    // Group and index are stored for both ends of the move. A page taken from index 2 of one group
    // to index 0 of another gives a bit with (old group, 2) and (new group, 0), enough to replay
    // it either way.
    if (const boost::shared_ptr<CUndoRedoRecord> open = RecordForPageList())
        UndoEventsAppend(open,
            new CPageReorderedBit(
                m_document->GetRawPageListController(), page, oldGroup, oldIndex, newGroup, newIndex));
}

void CUndoRedoManager::OnPageRenamed(PAGE_ID page, const CAtlString& oldName, const CAtlString& newName)
{
    // No guard: a page whose recording was cancelled still keeps its name
    // history.
    const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1));
    // Although the cancellation test is skipped, the page still needs a controller, because the
    // bit sets the name through it.
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (controller)
        UndoEventsAppend(open, new CPageNameUndoBit(controller, oldName, newName));
}

void CUndoRedoManager::OnScreenShadeChanged(
    PAGE_ID page, tagRECT oldRect, unsigned int oldState, tagRECT newRect, unsigned int newState)
{
    // A shade change is kept as two full pairs of rectangle and state, so undo needs nothing from
    // the shade as it is at that moment.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, POINTER_ID(-1));
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (controller)
        UndoEventsAppend(
            open, new CScreenShadeUndoBit(controller, CRect(oldRect), oldState, CRect(newRect), newState));
}

void CUndoRedoManager::OnPageBackgroundChanged(PAGE_ID page, unsigned int oldColour, unsigned int newColour)
{
    // Plain colour changes respect a cancelled page, while the brush and background object
    // handlers further down do not make that test.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, POINTER_ID(-1));
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (controller)
        UndoEventsAppend(open, new CUndoPageBackgroundChangeBit(controller, oldColour, newColour));
}

void CUndoRedoManager::OnPageRecordingChanged(PAGE_ID page, CAtlString oldRecording, CAtlString newRecording)
{
    // The old and new recording strings are handed over as they come; an empty one is not treated
    // specially here.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, POINTER_ID(-1));
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (controller)
        UndoEventsAppend(open, new CUndoPageRecordingChangeBit(controller, oldRecording, newRecording));
}

void CUndoRedoManager::OnBackgroundBrushChanged(PAGE_ID page, const GXBrushConfigure& oldBrush,
    const GXBrushConfigure& newBrush, const POINTER_ID& pointer)
{
    // The record is fetched directly and not through RecordForPage, so a brush change is kept even
    // on a page whose recording was cancelled.
    const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(pointer);
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (controller)
        UndoEventsAppend(open, new CUndoPageBackgroundBrushChangeBit(controller, oldBrush, newBrush));
}

void CUndoRedoManager::OnBackgroundAdded(
    PAGE_ID page, CComPtr<IAnnotation4Base> before, CComPtr<IAnnotation4Base> after)
{
    // As with the brush, cancellation is not tested. Either object may be passed on as null, since
    // neither is checked before the bit is built.
    const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1));
    const boost::shared_ptr<IScrivPageController> controller = open ? GetPageController(page) : nullptr;
    if (controller)
        UndoEventsAppend(open, new CUndoBackgroundAddedBit(controller, before, after));
}

void CUndoRedoManager::OnPanelVariableChanged(PAGE_ID page, ANNOTATION_ID id, const CAtlString& name,
    const CAtlString& oldValue, const CAtlString& newValue)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, POINTER_ID(-1));
    if (!open)
        return;
    // The variable belongs to the panel and not to the page, so the object is needed now: the bit
    // is given the panel interface instead of page and id.
    const CComPtr<IAnnotation4Base> object = FindObjectOnPage(page, id);
    CComPtr<IFlashPanel> panel;
    // The interface is written straight into the empty smart pointer, which then owns the
    // reference and releases it on return. Objects that do not offer the panel interface are
    // skipped, and the extra null test covers a success code that comes without a pointer.
    if (!object || FAILED(object->QueryInterface(UUID_IFlashPanel, reinterpret_cast<void**>(&panel.p)))
        || !panel)
        return;
    UndoEventsAppend(open, new CPanelVariableChanged(panel, name, oldValue, newValue));
}

void CUndoRedoManager::OnResponseQuestionPropertyChanged(PAGE_ID page, ANNOTATION_ID id,
    const boost::shared_ptr<const CQuestionAttributes>& before,
    const boost::shared_ptr<const CQuestionAttributes>& after)
{
    const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1));
    // The object is looked up only to confirm that it is on the page. The bit keeps the page and
    // object ids, so it does not depend on this particular instance.
    if (open && FindObjectOnPage(page, id))
        UndoEventsAppend(open, new CResponseQuestionPropertyChanged(m_document, page, id, before, after));
}

// Themes, groups of pages and several pages at once.

void CUndoRedoManager::OnScrivletThemeApplied(CUndoRedoThemeInfo& info)
{
    // A theme event names no single page here, so there is no cancellation test, and the page-list
    // redo records stay because no positions change.
    if (const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1)))
        UndoEventsAppend(open, new CScrivletThemeApplied(m_document, info));
}

void CUndoRedoManager::OnScrivletThemeDeleted(CUndoRedoThemeInfo& info)
{
    // The theme description is forwarded as a whole; this handler reads nothing from it.
    if (const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1)))
        UndoEventsAppend(open, new CScrivletThemeDeleted(m_document, info));
}

void CUndoRedoManager::OnAddPageGroup(tagGROUPID group, int index)
{
    // A new group shifts the index of groups after it, so this goes through RecordForPageList,
    // which removes waiting records with older positions.
    if (const boost::shared_ptr<CUndoRedoRecord> open = RecordForPageList())
        UndoEventsAppend(open, new CAddPageGroup(m_document->GetGroupListController(), group, index));
}

void CUndoRedoManager::OnDeletePageGroup(tagGROUPID group, int index)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPageList();
    if (!open)
        return;
    // Besides the page-list records, those that name this group are dropped, since the group they
    // refer to is gone. The array of group ids selects the matching overload of
    // EmptyUndoRedoQueue.
    CAtlArray<tagGROUPID> groups;
    groups.Add(group);
    EmptyUndoRedoQueue(m_redoStack, groups);
    UndoEventsAppend(open, new CDeletePageGroup(m_document->GetGroupListController(), group, index));
}

void CUndoRedoManager::OnReorderPageGroup(tagGROUPID group, int oldIndex, int newIndex)
{
    // Both indexes are kept: a group moved from 3 to 1 goes back to 3 on undo and to 1 again on
    // redo.
    if (const boost::shared_ptr<CUndoRedoRecord> open = RecordForPageList())
        UndoEventsAppend(
            open, new CReorderPageGroup(m_document->GetGroupListController(), group, oldIndex, newIndex));
}

void CUndoRedoManager::OnMoveMultiplePages(
    const CAtlArray<boost::shared_ptr<MoveMultiplePageRecord>>& records)
{
    // The whole move becomes a single bit, so the pages go back together and not one by one
    // through positions that the other moves have shifted.
    if (const boost::shared_ptr<CUndoRedoRecord> open = RecordForPageList())
        UndoEventsAppend(open, new CMoveMultiplePages(m_document->GetRawPageListController(), records));
}

void CUndoRedoManager::OnDeleteMultiplePages(const CAtlArray<boost::shared_ptr<PageDeleteRecord>>& records)
{
    // Called once for the whole batch, so the page-list records are cleared a single time however
    // many pages are deleted.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPageList();
    if (!open)
        return;
    for (size_t i = 0; i < records.GetCount(); ++i) {
        // An empty entry has no page to clear and is skipped; the array still goes to the bit
        // below unchanged, empty entries included.
        if (records[i])
            EmptyRedoQueueForPageGuid(records[i]->page);
    }
    UndoEventsAppend(open, new CDeleteMultiplePages(m_document->GetPageListController(), records));
}

void CUndoRedoManager::OnGroupRenamed(tagGROUPID group, const CAtlString& oldName, const CAtlString& newName)
{
    // A new name moves no group, so the record is taken directly and waiting page-list records
    // remain valid for redo.
    if (const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1)))
        UndoEventsAppend(
            open, new CGroupNameUndoBit(m_document->GetGroupListController(), group, oldName, newName));
}

// Response data.

void CUndoRedoManager::OnPageRdfDeleted(PAGE_ID page)
{
    const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1));
    if (!open)
        return;
    // Redo records of this page are dropped before the removal is recorded, as they may count on
    // the response data that has just gone. If the page's model cannot be found, nothing is
    // dropped.
    EmptyRedoQueueForPageGuid(page);
    UndoEventsAppend(open, new CUndoDeleteRdf(m_document, page));
}

void CUndoRedoManager::OnPageRdfAdded(PAGE_ID page)
{
    // Adding response data leaves the redo queue alone, unlike deleting it.
    if (const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1)))
        UndoEventsAppend(open, new CUndoAddRdf(m_document, page));
}

// A vote without a session manager could never be replayed.

void CUndoRedoManager::OnAddCurrentVote(
    IVoxtalSVManager* manager, const CAtlStringA& voteId, const PAGE_ID& page)
{
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, POINTER_ID(-1));
    // Both the manager and the document go into the bit along with the vote and page ids. A null
    // manager only skips the bit; the open record stays usable for other changes.
    if (open && manager)
        UndoEventsAppend(open, new CUndoStartVote(manager, voteId, page, m_document));
}

void CUndoRedoManager::OnFinishVoting(
    IVoxtalSVManager* manager, const CAtlStringA& voteId, const PAGE_ID& page)
{
    // The end of a vote is recorded as a bit of its own, under the same conditions as its start,
    // so the two can belong to different commands.
    const boost::shared_ptr<CUndoRedoRecord> open = RecordForPage(page, POINTER_ID(-1));
    if (open && manager)
        UndoEventsAppend(open, new CUndoFinishVote(manager, voteId, page, m_document));
}

void CUndoRedoManager::OnClearVoteResults(const CAtlString& assessmentId, const CAtlString& clearedResults)
{
    // The cleared results travel in the event, and the bit keeps them as the means to put them
    // back on undo. The event names no page, so cancellation is not tested.
    if (const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1)))
        UndoEventsAppend(open, new CUndoOQVClearResults(m_document, assessmentId, clearedResults));
}

void CUndoRedoManager::OnSVRdfUpdated(int kind, const char16_t* const& subject,
    const Voxtal::StringList& before, const Voxtal::StringList& after)
{
    // Without a subject there is no page to put the values back on.
    const boost::shared_ptr<CUndoRedoRecord> open = GetUndoRedoRecord(POINTER_ID(-1));
    // The lists before and after are passed whole, one for each direction, and an empty list is
    // still recorded. Only a null subject suppresses the bit.
    if (open && subject)
        UndoEventsAppend(open, new CUndoSVRdf(kind, m_document, subject, before, after));
}
