/*
 * Keeps a document's undo and redo history as two stacks whose last entry is the top. StartCommand
 * opens a record for a pointer, callers add bits to it, and FinishCommand numbers a record that
 * has bits and puts it on the undo stack; Undo and Redo carry the top record across. Purges by
 * object, page, group, theme or download drop records through DropRecords, which keeps the
 * comparison with the saved state right. That comparison goes by the records' sequence numbers.
 */
#include "CUndoRedoManager.h"

#include "CActiveAnnotationGeneric.h"
#include "CAnnotationManipulator.h"
#include "CLongProp.h"
#include "CScrivPageController.h"
#include "CScrivletDocument.h"
#include "CUndoBit.h"
#include "CUndoRedoRecord.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "IGroupListModel.h"
#include "IGroupModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IScrivPageSelection.h"
#include "Voxtal/StringBuffer.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <vector>

namespace {

// What StartCommand answers and FinishCommand acts on.
constexpr int kUndoManagerCommandOpen = 5;
// Answered by StartCommand when the pointer has a command open already, and by GetStatusCommand
// when it has none. FinishCommand ignores it, so a nested start and finish leave the outer command
// open.
constexpr int kUndoManagerNoCommand = -1;

// The flags of a command: which redo records it drops.
constexpr unsigned kUndoManagerTableFlag = 1;
// Looked at only when the table flag is not set.
constexpr unsigned kUndoManagerSecondClassFlag = 2;

// Compares the pointers, so it finds this very record and not one like it.
bool UndoManagerStackHolds(const CAtlArray<boost::shared_ptr<CUndoRedoRecord>>& stack,
    const boost::shared_ptr<CUndoRedoRecord>& record)
{
    for (size_t i = 0; i < stack.GetCount(); ++i) {
        if (stack[i] == record)
            return true;
    }
    return false;
}

} // namespace

// Adds to ids without clearing it. The answer tells whether the object is a collection, so one
// without members still gives true; null and other objects give false and add nothing.
bool CUndoRedoManager::AppendMemberIds(IAnnotation4Base* object, CAtlArray<ANNOTATION_ID>& ids)
{
    if (!object || !CAnnotationManipulator::IsCollectionAnnotation(object))
        return false;
    CComPtr<IAnnotation4List> list;
    if (FAILED(object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p))) || !list)
        return false;
    const unsigned count = list->GetCount();
    for (unsigned i = 0; i < count; ++i)
        ids.Add(GetAnnotationIDForAnn(list->GetSubAnnotationByIndex(i)));
    return true;
}

CUndoRedoManager::CUndoRedoManager(CScrivletDocument* document)
    : m_document(document)
{
    ConnectDocumentEvents();
}

CUndoRedoManager::~CUndoRedoManager()
{
    // The hub outlives the manager; no handler may be reached afterwards.
    DisconnectDocumentEvents();
}

tagUNDOREDOTYPE CUndoRedoManager::GetUndoType()
{
    return m_undoStack.IsEmpty() ? UNDOREDO_NOUNDOREDONAME
                                 : m_undoStack[m_undoStack.GetCount() - 1]->GetType();
}

CAtlString CUndoRedoManager::GetCustomUndoString()
{
    return m_undoStack.IsEmpty() ? CAtlString()
                                 : m_undoStack[m_undoStack.GetCount() - 1]->GetCustomUndoRedoString();
}

CAtlString CUndoRedoManager::GetCustomRedoString()
{
    return m_redoStack.IsEmpty() ? CAtlString()
                                 : m_redoStack[m_redoStack.GetCount() - 1]->GetCustomUndoRedoString();
}

// More than a query: page list records that can no longer be redone are dropped first, so that the
// answer agrees with what Redo will find.
bool CUndoRedoManager::CanRedo()
{
    DropPageListRecordsIfOneWent();
    return !m_redoStack.IsEmpty();
}

bool CUndoRedoManager::CanUndo()
{
    return !m_undoStack.IsEmpty();
}

tagUNDOREDOTYPE CUndoRedoManager::GetRedoType()
{
    return m_redoStack.IsEmpty() ? UNDOREDO_NOUNDOREDONAME
                                 : m_redoStack[m_redoStack.GetCount() - 1]->GetType();
}

CAtlString CUndoRedoManager::GetUndoRedoDynamicString(bool undo)
{
    const RecordStack& stack = undo ? m_undoStack : m_redoStack;
    return stack.IsEmpty() ? CAtlString() : stack[stack.GetCount() - 1]->GetDynamicString();
}

// Moves the top record to the redo stack if its undo succeeds and back to the undo stack if not.
// In both cases the thumbnails are refreshed and the first page the record names is shown.
void CUndoRedoManager::Undo()
{
    DropPageListRecordsIfOneWent();
    if (const boost::shared_ptr<IScrivPageController> controller
        = GetPageController(m_document->GetCurrentPage()))
        controller->ForceGroupableWritingFinish(POINTER_ID(0));
    if (m_undoStack.IsEmpty())
        return;
    // Picked only after pending handwriting is closed above, so a record that this adds is the one
    // undone. The shared pointer keeps the record alive while it is on neither stack.
    const boost::shared_ptr<CUndoRedoRecord> record = m_undoStack[m_undoStack.GetCount() - 1];
    m_undoStack.RemoveAt(m_undoStack.GetCount() - 1);
    if (record->Undo()) {
        // The undo may have shown another page.
        if (const boost::shared_ptr<IScrivPageController> controller
            = GetPageController(m_document->GetCurrentPage())) {
            bool changed = false;
            bool numbered = false;
            controller->RenumberQuestionLabels(changed, numbered);
        }
        // Only undoing the last record can reach the saved state; a lesson
        // saved to a file differs from it in any case.
        if (!m_undoStack.IsEmpty() || m_document->HasFileBeenSaved())
            m_document->SetDirty(true);
        else
            m_document->SetDirty(!IsAtCleanMark());
        m_redoStack.Add(record);
        InvalidateThumbnailsForRecord(record);
    } else {
        m_undoStack.Add(record);
    }
    InvalidateThumbnailsForRecord(record);
    CAtlArray<PAGE_ID> pages;
    // Asked after the undo, as the page to show is the one the record names now.
    record->GetChangedPages(pages);
    if (!pages.IsEmpty())
        m_document->SetCurrentPage(pages[0]);
}

void CUndoRedoManager::Redo()
{
    Redo(true);
}

// With perform false the record only changes stacks and counts as done, without its bits being
// run.
void CUndoRedoManager::Redo(bool perform)
{
    DropPageListRecordsIfOneWent();
    if (m_redoStack.IsEmpty())
        return;
    const boost::shared_ptr<CUndoRedoRecord> record = m_redoStack[m_redoStack.GetCount() - 1];
    m_redoStack.RemoveAt(m_redoStack.GetCount() - 1);
    // On the undo stack before its bits run, unlike in Undo, which adds to the other stack
    // afterwards. A failure therefore has to search for the record instead of removing the top.
    m_undoStack.Add(record);
    if (perform && !record->Redo()) {
        // Back where it came from; the bits' events may have moved others.
        for (size_t i = m_undoStack.GetCount(); i-- > 0;) {
            if (m_undoStack[i] == record) {
                m_undoStack.RemoveAt(i);
                break;
            }
        }
        m_redoStack.Add(record);
        InvalidateThumbnailsForRecord(record);
    } else {
        if (const boost::shared_ptr<IScrivPageController> controller
            = GetPageController(m_document->GetCurrentPage())) {
            bool changed = false;
            bool numbered = false;
            controller->RenumberQuestionLabels(changed, numbered);
        }
        InvalidateThumbnailsForRecord(record);
        m_document->SetDirty(true);
        InvalidateThumbnailsForRecord(record);
    }
    CAtlArray<PAGE_ID> pages;
    record->GetChangedPages(pages);
    // The first page ID that is not empty is shown, and the rest are passed over.
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        if (!pages[i].IsEmpty()) {
            m_document->SetCurrentPage(pages[i]);
            break;
        }
    }
}

// Runs before StartCommand checks for an open command, so the redo records named by the flags go
// even if the start is then refused.
boost::shared_ptr<IScrivPageController> CUndoRedoManager::PrepareCommand(tagUNDOREDOTYPE type, unsigned flags)
{
    const boost::shared_ptr<IScrivPageController> controller
        = GetPageController(m_document->GetCurrentPage());
    // Pending handwriting is closed before the eraser's command opens, so
    // that it is not recorded as erased.
    if (type == UNDOREDO_ERASING && controller)
        controller->ForceGroupableWritingFinish(POINTER_ID());
    // The table flag wins: flags 1 and 3 drop table records, 2 drops second-class ones, 0 drops
    // none.
    if (flags & kUndoManagerTableFlag)
        EmptyTableRedoQueue();
    else if (flags & kUndoManagerSecondClassFlag)
        EmptyRedoQueue(EMPTY_UNDOREDO_QUEUE_SECOND);
    return controller;
}

// Gives the record the redo class that matches its flags. Once it has been undone, a later command
// started with the same flag drops it from the redo stack.
int CUndoRedoManager::OpenCommand(
    const POINTER_ID& pointer, unsigned flags, const boost::shared_ptr<CUndoRedoRecord>& record)
{
    if (flags & kUndoManagerTableFlag)
        record->SetRedoClass(EMPTY_UNDOREDO_QUEUE_TABLE);
    else if (flags & kUndoManagerSecondClassFlag)
        record->SetRedoClass(EMPTY_UNDOREDO_QUEUE_SECOND);
    // Entered before the notice goes out, so that a handler asking for the pointer's record finds
    // it.
    m_openCommands[pointer] = record;
    Notifier()->CommandStarted(record->GetType());
    return kUndoManagerCommandOpen;
}

// Opens a command with the selection shared by all users as its starting selection; without a page
// controller the record starts with none.
int CUndoRedoManager::StartCommand(
    tagUNDOREDOTYPE type, const POINTER_ID& pointer, unsigned flags, CAtlString text)
{
    const boost::shared_ptr<IScrivPageController> controller = PrepareCommand(type, flags);
    // One command per pointer: a second start leaves the open record as it is.
    if (m_openCommands.count(pointer))
        return kUndoManagerNoCommand;
    const boost::shared_ptr<IScrivPageSelection> selection
        = controller ? controller->GetAllUsersPageSelection() : nullptr;
    return OpenCommand(
        pointer, flags, boost::make_shared<CUndoRedoRecord>(type, selection, m_document, text));
}

int CUndoRedoManager::StartCommand(
    tagUNDOREDOTYPE type, const CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, unsigned flags)
{
    // Copied before the check below, so the set is replaced even when the start is refused.
    m_lastSelectionSet.Copy(ids);
    const boost::shared_ptr<IScrivPageController> controller = PrepareCommand(type, flags);
    if (m_openCommands.count(pointer))
        return kUndoManagerNoCommand;
    // The pointer's own selection, not the one shared by every user.
    const boost::shared_ptr<IScrivPageSelection> selection
        = controller ? controller->GetPageSelection(pointer) : nullptr;
    return OpenCommand(
        pointer, flags, boost::make_shared<CUndoRedoRecord>(type, selection, m_document, m_lastSelectionSet));
}

// Closes the pointer's command. A handler of CommandFinishing may call CancelCommand with a
// reason, and the record is then undone and thrown away. Otherwise a record with bits gets its
// number and joins the undo stack, unless one of its pages has its recording cancelled. The
// document ends up dirty even if no bit was recorded.
void CUndoRedoManager::FinishCommand(int status, POINTER_ID pointer)
{
    if (status != kUndoManagerCommandOpen)
        return;
    // Only a reason set while the command finishes rolls it back.
    m_cancelReason = CANCEL_REASON_NONE;
    Notifier()->CommandFinishing();
    // Looked up after the notice, whose handlers may have changed the open commands. The copy of
    // the pointer keeps the record alive once the entry is erased.
    const auto open = m_openCommands.find(pointer);
    const boost::shared_ptr<CUndoRedoRecord> record = open != m_openCommands.end() ? open->second : nullptr;
    if (m_cancelReason != CANCEL_REASON_NONE) {
        // Kept aside, since handlers of the notices below could set the member again before the
        // reason is reported.
        const CMD_CANCEL_REASON reason = m_cancelReason;
        Notifier()->UndoRedoStateChanged();
        if (record)
            record->Undo();
        m_openCommands.erase(pointer);
        Notifier()->CommandCancelled(reason);
        m_cancelReason = CANCEL_REASON_NONE;
        return;
    }
    const PAGE_ID current = m_document->GetCurrentPage();
    // A command that recorded nothing leaves no entry in the history.
    const bool changed = record && record->GetUndoBitCount() > 0;
    if (changed) {
        const boost::shared_ptr<IScrivPageController> controller = GetPageController(current);
        record->Finish(controller ? controller->GetPageSelection(pointer) : nullptr);
        // The counter is raised first, so a record finished later has a higher number. The save
        // mark's comparisons rest on this.
        record->SetSequence(int64_t(++m_sequence));
        CAtlArray<PAGE_ID> pages;
        record->GetChangedPages(pages);
        bool recorded = true;
        // One cancelled page keeps the whole record out, and the walk stops there.
        for (size_t i = 0; i < pages.GetCount() && recorded; ++i) {
            if (const boost::shared_ptr<IScrivPageController> page = GetPageController(pages[i]))
                page->SetDirty(true);
            // A page whose recording is cancelled keeps no history.
            recorded = !IsUndoRedoCancelledPage(pages[i]);
        }
        if (recorded)
            m_undoStack.Add(record);
        else
            m_savedReachable = false; // changed, and no undo takes it back
    }
    // Records dropped while the command ran may include a page list one, so the others like it go
    // before the state is announced.
    DropPageListRecordsIfOneWent();
    Notifier()->UndoRedoStateChanged();
    if (changed)
        InvalidateThumbnailsForRecord(record);
    else
        Notifier()->PageThumbnailInvalidated(current);
    // Erased only after the notices, so handlers can still reach the record through the pointer.
    m_openCommands.erase(pointer);
    m_document->SetDirty(true);
}

// Works on an open command only; a record already on a stack keeps its text.
bool CUndoRedoManager::RenameCommand(const CAtlString& text, POINTER_ID pointer)
{
    const auto open = m_openCommands.find(pointer);
    if (open == m_openCommands.end())
        return false;
    open->second->SetCustomUndoRedoString(text);
    return true;
}

bool CUndoRedoManager::RenameCommand(tagUNDOREDOTYPE type, POINTER_ID pointer)
{
    const auto open = m_openCommands.find(pointer);
    if (open == m_openCommands.end())
        return false;
    open->second->SetRecordType(type);
    return true;
}

void CUndoRedoManager::CancelCommand(const POINTER_ID& pointer)
{
    // Dropped, not undone: the changes stay without a record.
    const auto open = m_openCommands.find(pointer);
    if (open == m_openCommands.end())
        return;
    // A command without bits changed nothing on record, so the saved state stays within reach.
    if (open->second->GetUndoBitCount() > 0)
        m_savedReachable = false;
    m_openCommands.erase(open);
}

// The answer can be handed to FinishCommand, which then closes the open command or does nothing.
int CUndoRedoManager::GetStatusCommand(const POINTER_ID& pointer)
{
    return m_openCommands.count(pointer) ? kUndoManagerCommandOpen : kUndoManagerNoCommand;
}

// Records a step that is already complete as a command of its own, under the default pointer.
// Types other than active content are ignored.
void CUndoRedoManager::AddFullUndo(
    tagUNDOREDOTYPE type, ANNOTATION_ID id, boost::any data, unsigned flags, CAtlString text)
{
    if (type != UNDOREDO_ACTIVECONTENT)
        return;
    IUndoRedoManager& self = *this;
    const int status = self.StartCommand(UNDOREDO_ACTIVECONTENT, POINTER_ID(), flags, text);
    // A command already open for no pointer takes the step as well.
    if (const boost::shared_ptr<CUndoRedoRecord> record = GetUndoRedoRecord(POINTER_ID()))
        record->AddUndoBit(boost::make_shared<CActiveAnnotationGeneric>(m_document, id, data));
    // If another command was open, the status is the refusal from StartCommand: the step has
    // joined that command, and it stays open here.
    self.FinishCommand(status, POINTER_ID());
}

void CUndoRedoManager::GetUndoChangedPages(CAtlArray<PAGE_ID>& pages)
{
    // The oldest record, not the top.
    if (!m_undoStack.IsEmpty())
        m_undoStack[0]->GetChangedPages(pages);
}

// The top of the redo stack, which is the record to be redone next.
void CUndoRedoManager::GetRedoChangedPages(CAtlArray<PAGE_ID>& pages)
{
    if (!m_redoStack.IsEmpty())
        m_redoStack[m_redoStack.GetCount() - 1]->GetChangedPages(pages);
}

// Sets both stacks aside and leaves them empty. Records of an earlier checkpoint are overwritten,
// so there is one level only.
void CUndoRedoManager::SetCheckpoint()
{
    // Has to run while the records are still on the stack, as it compares them with the saved
    // ones.
    NoteUndoRecordsGo(0, m_undoStack.GetCount());
    CopyRecordsetAndRemoveAllRecordsFromSource(m_undoStack, m_checkpointUndo);
    CopyRecordsetAndRemoveAllRecordsFromSource(m_redoStack, m_checkpointRedo);
}

// Throws away the records made since the checkpoint and brings the ones set aside back. The
// checkpoint is empty afterwards, so a second call leaves no history.
void CUndoRedoManager::EmptyUndoRedoHistoryTillLastCheckpoint()
{
    NoteUndoRecordsGo(0, m_undoStack.GetCount());
    // Records coming back whose changes the lesson holds already: what they
    // would undo is not known to lead to the saved state.
    if (!m_checkpointUndo.IsEmpty())
        m_savedReachable = false;
    CopyRecordsetAndRemoveAllRecordsFromSource(m_checkpointUndo, m_undoStack);
    CopyRecordsetAndRemoveAllRecordsFromSource(m_checkpointRedo, m_redoStack);
}

void CUndoRedoManager::RefreshUndoRedoStackFromAnnotationIdRecords(const ANNOTATION_ID& id)
{
    RefreshUndoRedoQueueFromAnnotationIdRecords(m_undoStack, id);
    RefreshUndoRedoQueueFromAnnotationIdRecords(m_redoStack, id);
}

// Takes at most one record from each stack, as the search stops at its first match.
void CUndoRedoManager::RemoveAppliedThemeRecordFromUndoRedoQueue(tagTHEMEID theme)
{
    RemoveThemeRecordsets(m_undoStack, theme);
    RemoveThemeRecordsets(m_redoStack, theme);
}

void CUndoRedoManager::PopUndoRedoRecordsForDownload(long downloadId)
{
    for (RecordStack* stack : { &m_undoStack, &m_redoStack }) {
        // The index moves on only when the record stays, since a drop brings the next one to the
        // same place.
        for (size_t i = 0; i < stack->GetCount();) {
            if ((*stack)[i]->IsDownloadInRecord(downloadId))
                DropRecords(*stack, i, 1);
            else
                ++i;
        }
    }
}

// Drops the newest undo record of the type without undoing it: its changes stay in the document.
// False means there was none.
bool CUndoRedoManager::DeleteRecentlyUndoCommand(tagUNDOREDOTYPE type)
{
    for (size_t i = m_undoStack.GetCount(); i-- > 0;) {
        if (m_undoStack[i]->GetType() == type) {
            DropRecords(m_undoStack, i, 1);
            return true;
        }
    }
    return false;
}

// The limit applies to each stack by itself, so up to twice that many records can remain.
void CUndoRedoManager::EmptyUndoRedoHistory(unsigned keep)
{
    EmptyUndoRedoQueue(m_undoStack, keep);
    EmptyUndoRedoQueue(m_redoStack, keep);
}

unsigned CUndoRedoManager::GetUndoCount()
{
    return unsigned(m_undoStack.GetCount());
}

unsigned CUndoRedoManager::GetRedoCount() const
{
    return unsigned(m_redoStack.GetCount());
}

// Reaches only the command open under the default pointer.
void CUndoRedoManager::ChangeCommand(tagUNDOREDOTYPE type)
{
    const auto open = m_openCommands.find(POINTER_ID());
    if (open != m_openCommands.end())
        open->second->ChangeCommand(type);
}

// Notes the present state as the saved one. The top record serves as the mark for page resets and
// is null when nothing is on the stack; the full list of numbers serves IsAtCleanMark.
void CUndoRedoManager::SetCleanMark()
{
    m_cleanMark = m_undoStack.IsEmpty() ? nullptr : m_undoStack[m_undoStack.GetCount() - 1];
    m_savedSequences.clear();
    for (size_t i = 0; i < m_undoStack.GetCount(); ++i)
        m_savedSequences.push_back(m_undoStack[i]->GetSequence());
    m_savedReachable = true;
}

bool CUndoRedoManager::IsAtCleanMark() const
{
    // The same records done in the same order as when saved, none lost
    // since: the lesson is as saved. Redo records that vanished while
    // undone can never be done again, so they never match.
    if (!m_savedReachable || m_undoStack.GetCount() != m_savedSequences.size())
        return false;
    // Equal counts are not enough: saved as [1, 2, 3], then 3 undone and 4 done gives [1, 2, 4],
    // which fails at the top.
    for (size_t i = m_undoStack.GetCount(); i-- > 0;) {
        if (m_undoStack[i]->GetSequence() != m_savedSequences[i])
            return false;
    }
    return true;
}

// Undoes what was done on one page since the save mark. Records of several pages are split,
// multi-page ones are kept whole, and what concerns other pages stays undoable. Without a mark,
// all records count as newer. Nothing happens if the page has no controller.
void CUndoRedoManager::UndoAllToSaveMark(PAGE_ID page)
{
    const boost::shared_ptr<IScrivPageController> controller = GetPageController(page);
    if (!controller)
        return;
    // Closed before the walk, so that a record this adds is part of the reset.
    controller->ForceGroupableWritingFinish(POINTER_ID(0));
    const bool marked = bool(m_cleanMark);
    const int64_t mark = marked ? m_cleanMark->GetSequence() : 0;

    // Records of the saved state stay where they are; the newer ones are
    // taken off and sorted into the page's part and the rest.
    RecordStack undo;
    // Both lists are filled from the top of the stack down, so running undo in its own order takes
    // back the newest change first.
    RecordStack keep;
    // Place counts as well as number. If 4 is the mark and 3 is redone after saving, the stack is
    // [1, 2, 4, 3]: 3 lies above the mark and is taken off, while 1 and 2 below it stay.
    bool passed = false;
    for (size_t i = m_undoStack.GetCount(); i-- > 0;) {
        const boost::shared_ptr<CUndoRedoRecord> record = m_undoStack[i];
        if (marked && record->GetSequence() == mark) {
            passed = true;
            continue;
        }
        if (passed && record->GetSequence() < mark)
            continue;
        // Taken off to be undone or put back, not lost: no DropRecords.
        m_undoStack.RemoveAt(i);
        if (record->HasMultiPageBits()) {
            keep.Add(record);
            continue;
        }
        // A record that names no page is treated as the page's own and undone.
        CAtlArray<PAGE_ID> pages;
        record->GetChangedPages(pages);
        if (pages.IsEmpty() || (pages.GetCount() == 1 && pages[0] == page)) {
            undo.Add(record);
        } else if (pages.GetCount() == 1) {
            keep.Add(record);
        } else {
            // Only the part on the page is undone; the part elsewhere stays
            // undoable under the record's place in the history.
            auto onPage = boost::make_shared<CUndoRedoRecord>(
                record->GetType(), record->GetInitialSelection(), m_document, CAtlString());
            auto elsewhere = boost::make_shared<CUndoRedoRecord>(
                record->GetType(), record->GetInitialSelection(), m_document, CAtlString());
            // Both halves keep the original number, so the part that stays can still be compared
            // with the mark and the saved list.
            onPage->SetSequence(record->GetSequence());
            elsewhere->SetSequence(record->GetSequence());
            record->SplitUndoRecordForPage(page, onPage, elsewhere);
            if (onPage->GetUndoBitCount() > 0)
                undo.Add(onPage);
            // A half that got no bits would be an undo step that does nothing, so it is left out.
            if (elsewhere->GetUndoBitCount() > 0)
                keep.Add(elsewhere);
        }
    }
    // Walked backwards to restore the order: records 7, 8 and 9 were collected as 9, 8, 7 and go
    // back as 7, 8, 9.
    for (size_t i = keep.GetCount(); i-- > 0;)
        m_undoStack.Add(keep[i]);
    // The reset cannot be redone: what it undid goes to no stack.
    for (size_t i = 0; i < undo.GetCount(); ++i)
        undo[i]->Undo();

    const boost::shared_ptr<IPageListModel> list = m_document->GetPageListModel();
    if (list && !m_redoStack.IsEmpty()) {
        if (const boost::shared_ptr<IScrivPageModel> model = list->GetPageModel(page)) {
            CAtlArray<CAtlString> guids;
            guids.Add(model->GetXmlId());
            // Redo records that touch the page were made on a state that is gone now. Multi-page
            // ones are kept, as they were on the undo stack.
            EmptyUndoRedoQueue(m_redoStack, guids, true);
        }
    }
    // If the records left do not match the saved ones, the dirty flag stays as it is.
    if (IsAtCleanMark())
        m_document->SetDirty(false);
    Notifier()->PageThumbnailInvalidated(page);
}

// Follows the walk of UndoAllToSaveMark without changing anything, and answers true at the first
// newer record that names one of the pages. Records with multi-page bits do not count, nor do
// those that name no page.
bool CUndoRedoManager::CanPagesBeReset(const CAtlArray<PAGE_ID>& pages) const
{
    const bool marked = bool(m_cleanMark);
    const int64_t mark = marked ? m_cleanMark->GetSequence() : 0;
    // The saved state itself has been undone: there is nothing to go back to.
    if (marked) {
        for (size_t i = m_redoStack.GetCount(); i-- > 0;) {
            // With the mark at 5, a waiting record 5 or 3 answers false, while a waiting 6 was
            // made after the save and is passed over.
            if (m_redoStack[i]->GetSequence() <= mark)
                return false;
        }
    }
    bool passed = false;
    for (size_t i = m_undoStack.GetCount(); i-- > 0;) {
        const boost::shared_ptr<CUndoRedoRecord>& record = m_undoStack[i];
        if (marked && record->GetSequence() == mark) {
            passed = true;
            continue;
        }
        if (passed && record->GetSequence() < mark)
            continue;
        if (record->HasMultiPageBits())
            continue;
        CAtlArray<PAGE_ID> changed;
        record->GetChangedPages(changed);
        for (size_t k = 0; k < changed.GetCount(); ++k) {
            for (size_t p = 0; p < pages.GetCount(); ++p) {
                if (changed[k] == pages[p])
                    return true;
            }
        }
    }
    return false;
}

// Multi-page records go too if they touch the page, unlike in UndoAllToSaveMark. A page without a
// model leaves the redo stack as it is.
void CUndoRedoManager::EmptyRedoQueueForPage(const PAGE_ID& page)
{
    const boost::shared_ptr<IPageListModel> list = m_document->GetPageListModel();
    if (!list || m_redoStack.IsEmpty())
        return;
    const boost::shared_ptr<IScrivPageModel> model = list->GetPageModel(page);
    if (!model)
        return;
    CAtlArray<CAtlString> guids;
    guids.Add(model->GetXmlId());
    EmptyUndoRedoQueue(m_redoStack, guids, false);
}

// Keeps the entries nearest the top: with 10 records and keep 3, the ones at 0 to 6 go. The test
// also stops the unsigned subtraction from wrapping on a short stack.
void CUndoRedoManager::EmptyUndoRedoQueue(RecordStack& stack, unsigned keep)
{
    if (stack.GetCount() > keep)
        DropRecords(stack, 0, stack.GetCount() - keep);
}

// Drops records for good and does the bookkeeping first, while they can still be read. The stack
// is told by its address: undo records may put the saved state out of reach, redo records of the
// page list class raise a flag for DropPageListRecordsIfOneWent.
void CUndoRedoManager::DropRecords(RecordStack& stack, size_t first, size_t count)
{
    if (&stack == &m_undoStack)
        NoteUndoRecordsGo(first, count);
    // The stack test sits in the loop condition, so for any other stack the body never runs.
    for (size_t i = first; &stack == &m_redoStack && i < first + count && i < stack.GetCount(); ++i)
        m_pageListRecordDropped |= (stack[i]->GetRedoClass() & EMPTY_UNDOREDO_QUEUE_PAGES) != 0;
    stack.RemoveAt(first, count);
}

// Once one page list record has left the redo stack, the others waiting there are dropped as well.
// This is not done inside DropRecords because its callers walk the stack by index and count on
// only their own range going.
void CUndoRedoManager::DropPageListRecordsIfOneWent()
{
    if (!m_pageListRecordDropped)
        return;
    for (size_t i = m_redoStack.GetCount(); i-- > 0;) {
        if (m_redoStack[i]->GetRedoClass() & EMPTY_UNDOREDO_QUEUE_PAGES)
            DropRecords(m_redoStack, i, 1);
    }
    // Cleared after the loop, since the drops in it raise the flag again.
    m_pageListRecordDropped = false;
}

// Call it before the records leave the undo stack. Saved as [1, 2, 3] with [1, 2, 3, 4] on the
// stack, losing the lowest two leaves [3] against [3, 4], which match again once 4 is undone.
// Losing only 2, or only 4, puts the saved state out of reach.
void CUndoRedoManager::NoteUndoRecordsGo(size_t first, size_t count)
{
    if (count == 0 || !m_savedReachable)
        return;
    // Taken off the bottom of both: the lesson's start then holds them on
    // either side, and the rest still compares.
    bool bottom = first == 0 && count <= m_savedSequences.size();
    for (size_t i = 0; bottom && i < count; ++i)
        bottom = m_undoStack[i]->GetSequence() == m_savedSequences[i];
    if (bottom)
        m_savedSequences.erase(m_savedSequences.begin(), m_savedSequences.begin() + ptrdiff_t(count));
    else
        m_savedReachable = false;
}

void CUndoRedoManager::NoteRecordAltered(const boost::shared_ptr<CUndoRedoRecord>& record, bool onUndoStack)
{
    // The changes it loses stay done on the undo stack, undone on the redo
    // stack, whatever undo and redo do later.
    const bool saved = std::find(m_savedSequences.begin(), m_savedSequences.end(), record->GetSequence())
        != m_savedSequences.end();
    // No harm is done if the lost change is done now and was part of the saved state, or is undone
    // now and was not. In the two mixed cases undo and redo can no longer make up the difference.
    if (saved != onUndoStack)
        m_savedReachable = false;
}

// What target held is lost. The two must be different stacks, as target is emptied before source
// is read.
void CUndoRedoManager::CopyRecordsetAndRemoveAllRecordsFromSource(RecordStack& source, RecordStack& target)
{
    target.RemoveAll();
    target.Append(source);
    source.RemoveAll();
}

// Notes the reason for a FinishCommand in progress to act on. Two reasons also act at once on the
// current page: one drops its records and stops recording for it, the other allows recording
// again.
void CUndoRedoManager::CancelCommand(CMD_CANCEL_REASON reason)
{
    m_cancelReason = reason;
    const boost::shared_ptr<IPageListModel> pages = m_document->GetPageListModel();
    if (reason == CANCEL_REASON_CANCEL_PAGE) {
        const PAGE_ID current = m_document->GetCurrentPage();
        if (pages && pages->IsValidPageID(current))
            CancelPageUndoRedoOperation(current);
        // A page reset stops here: what came before is gone. The saved
        // state stays as it was, out of reach if records went.
        m_cleanMark = m_undoStack.IsEmpty() ? nullptr : m_undoStack[m_undoStack.GetCount() - 1];
        if (m_cancelReason != CANCEL_REASON_RESUME_PAGE)
            return;
    }
    if (m_cancelReason == CANCEL_REASON_RESUME_PAGE) {
        const PAGE_ID current = m_document->GetCurrentPage();
        if (!pages || !pages->IsValidPageID(current))
            return;
        // Only recording starts again; the records dropped when the page was cancelled do not come
        // back.
        for (size_t i = m_cancelledPages.GetCount(); i-- > 0;) {
            if (m_cancelledPages[i] == current)
                m_cancelledPages.RemoveAt(i);
        }
    }
}

// Null when the pointer has no open command, which callers have to test for.
boost::shared_ptr<CUndoRedoRecord> CUndoRedoManager::GetUndoRedoRecord(const POINTER_ID& pointer)
{
    const auto open = m_openCommands.find(pointer);
    return open != m_openCommands.end() ? open->second : nullptr;
}

bool CUndoRedoManager::IsUndoRedoCancelledPage(PAGE_ID page)
{
    for (size_t i = 0; i < m_cancelledPages.GetCount(); ++i) {
        if (m_cancelledPages[i] == page)
            return true;
    }
    return false;
}

// Checks something only for sequence 0 with exactly four undo records, each being asked with its
// index from the bottom; in any other case the answer is true.
bool CUndoRedoManager::ValidateUndoSequence(int sequence)
{
    if (sequence != 0 || m_undoStack.GetCount() != 4)
        return true;
    for (size_t i = 0; i < 4; ++i) {
        if (!m_undoStack[i]->ValidateUndoSequence(0, int(i)))
            return false;
    }
    return true;
}

// Announces the new state even for a null record, then marks each page the record names as dirty
// and asks for its thumbnail. Its call to CanRedo can itself drop page list records from the redo
// stack.
void CUndoRedoManager::InvalidateThumbnailsForRecord(boost::shared_ptr<CUndoRedoRecord> record)
{
    Notifier()->UndoRedoStateChanged();
    if (!record)
        return;
    CAtlArray<PAGE_ID> pages;
    record->GetChangedPages(pages);
    const PAGE_ID current = m_document->GetCurrentPage();
    bool currentSeen = false;
    for (size_t i = 0; i < pages.GetCount(); ++i) {
        if (const boost::shared_ptr<IScrivPageController> controller = GetPageController(pages[i]))
            controller->SetDirty(true);
        // Sent even for a page that has no controller, as the ID is enough for the notice.
        Notifier()->PageThumbnailInvalidated(pages[i]);
        if (pages[i] == current)
            currentSeen = true;
    }
    // The current page's thumbnail shows whether there is more to undo.
    if (!currentSeen && (CanUndo() || CanRedo()))
        Notifier()->PageThumbnailInvalidated(current);
}

// Walks from the top down, so a drop does not shift the records still to be looked at.
void CUndoRedoManager::EmptyTableRedoQueue()
{
    for (size_t i = m_redoStack.GetCount(); i-- > 0;) {
        if (m_redoStack[i]->GetRedoClass() & EMPTY_UNDOREDO_QUEUE_TABLE)
            DropRecords(m_redoStack, i, 1);
    }
}

void CUndoRedoManager::EmptyRedoQueue(EMPTY_UNDOREDO_QUEUE redoClass)
{
    for (size_t i = m_redoStack.GetCount(); i-- > 0;) {
        // A shared bit is enough, so a record with several class bits goes for any one of them.
        if (m_redoStack[i]->GetRedoClass() & redoClass)
            DropRecords(m_redoStack, i, 1);
    }
}

void CUndoRedoManager::CancelPageUndoRedoOperation(PAGE_ID page)
{
    // A page cancelled before is left alone, which keeps the list free of duplicates.
    if (IsUndoRedoCancelledPage(page))
        return;
    m_cancelledPages.Add(page);
    // Dropped without undoing: the page keeps what it shows now.
    RemoveRecordsOfPage(m_undoStack, page);
    RemoveRecordsOfPage(m_redoStack, page);
}

// A record that names the page goes whole, together with its changes on other pages.
void CUndoRedoManager::RemoveRecordsOfPage(RecordStack& stack, const PAGE_ID& page)
{
    for (size_t i = stack.GetCount(); i-- > 0;) {
        CAtlArray<PAGE_ID> pages;
        stack[i]->GetChangedPages(pages);
        for (size_t k = 0; k < pages.GetCount(); ++k) {
            if (pages[k] == page) {
                DropRecords(stack, i, 1);
                // The index now stands for another record or none, so the page list read before
                // must not be used further.
                break;
            }
        }
    }
}

// Null for an empty page ID, a missing controller list or an unknown page; callers test for it.
boost::shared_ptr<IScrivPageController> CUndoRedoManager::GetPageController(const PAGE_ID& page)
{
    if (page.IsEmpty())
        return nullptr;
    const boost::shared_ptr<IPageListController> controllers = m_document->GetPageListController();
    return controllers ? controllers->GetPageController(page) : nullptr;
}

CScrivletNotifier* CUndoRedoManager::Notifier()
{
    return m_document->GetNotifier();
}

void CUndoRedoManager::EmptyUndoRedoQueue(RecordStack& stack, const CAtlArray<ANNOTATION_ID>& ids)
{
    EmptyUndoRedoQueue(stack, ids, std::set<tagUNDOREDOTYPE>());
}

// Drops the records that name one of the objects, except those whose type is in keep. The undo
// stack is matched against the given IDs alone, the redo stack against a set that grows with each
// drop.
void CUndoRedoManager::EmptyUndoRedoQueue(
    RecordStack& stack, const CAtlArray<ANNOTATION_ID>& ids, const std::set<tagUNDOREDOTYPE>& keep)
{
    const bool redo = &stack == &m_redoStack;
    if (redo) {
        m_redoSummary.Refresh(stack);
        // The summary covers the whole redo stack, so a miss here saves asking each record.
        if (!m_redoSummary.MayTouch(ids))
            return;
    }
    std::set<unsigned> named(ids.GetData(), ids.GetData() + ids.GetCount());
    // Next to be redone first: a redo record dropped takes with it the later
    // ones that name its objects, as they were made on what it did (a text
    // it brought, then deleted).
    for (size_t i = stack.GetCount(); i-- > 0;) {
        // A kept record adds none of its objects to the set either.
        if (keep.count(stack[i]->GetType()))
            continue;
        std::set<unsigned> touched;
        stack[i]->GetMetadata(touched);
        bool touches = false;
        for (auto k = touched.begin(); k != touched.end() && !touches; ++k)
            touches = named.count(*k) != 0;
        if (!touches)
            continue;
        // Example for object 1: the next redo names 1 and 2, the one after it 2 and 3. The first
        // goes and adds 2, so the second goes as well; on the undo stack it would stay.
        if (redo)
            named.insert(touched.begin(), touched.end());
        DropRecords(stack, i, 1);
    }
}

// Pages are given by XML ID. A record goes if it noted one of them, or if an object it names is
// now on one of them; with keepMultiPage set, records with multi-page bits are passed over.
void CUndoRedoManager::EmptyUndoRedoQueue(
    RecordStack& stack, const CAtlArray<CAtlString>& pages, bool keepMultiPage)
{
    const boost::shared_ptr<IPageListModel> list = m_document->GetPageListModel();
    for (size_t i = 0; i < stack.GetCount();) {
        const boost::shared_ptr<CUndoRedoRecord> record = stack[i];
        if (keepMultiPage && record->HasMultiPageBits()) {
            ++i;
            continue;
        }
        std::set<CAtlString> guids;
        std::set<unsigned> ids;
        record->GetMetadata(guids);
        record->GetMetadata(ids);
        bool touches = false;
        for (size_t k = 0; k < pages.GetCount() && !touches; ++k) {
            if (guids.count(pages[k])) {
                touches = true;
                break;
            }
            // An object the record changed may have moved onto the page since.
            const boost::shared_ptr<IScrivPageModel> model
                = list ? list->GetPageModel(m_document->getPageID(Voxtal::StringBuffer(pages[k]))) : nullptr;
            // A page that is gone can only match through the XML IDs the record noted.
            if (!model)
                continue;
            CAtlArray<CComPtr<IAnnotation4Base>> objects;
            model->GetAllAnnotations(objects);
            for (size_t n = 0; n < objects.GetCount() && !touches; ++n)
                touches = ids.count(GetAnnotationIDForAnn(objects[n])) != 0;
        }
        if (touches)
            DropRecords(stack, i, 1);
        else
            ++i;
    }
}

// Drops each record that names one of the groups, and with it the records that touch the pages the
// group has now.
void CUndoRedoManager::EmptyUndoRedoQueue(RecordStack& stack, const CAtlArray<tagGROUPID>& groups)
{
    // The purge by page below may take records on either side of the one
    // examined, so the walk follows a copy of the stack and passes over
    // what is gone: an index into the stack would skip or repeat records.
    std::vector<boost::shared_ptr<CUndoRedoRecord>> walk(stack.GetData(), stack.GetData() + stack.GetCount());
    for (const boost::shared_ptr<CUndoRedoRecord>& record : walk) {
        if (!UndoManagerStackHolds(stack, record))
            continue;
        std::set<CAtlString> touched;
        record->GetGroupMetadata(touched);
        // The first group that matches is enough; only its pages are purged for this record.
        const tagGROUPID* group = nullptr;
        for (size_t k = 0; k < groups.GetCount() && !group; ++k) {
            if (touched.count(groups[k].GetText()))
                group = &groups[k];
        }
        if (!group)
            continue;
        // A group that is gone has no pages left to purge.
        CAtlArray<CAtlString> guids;
        const boost::shared_ptr<IGroupListModel> groupList = m_document->GetGroupListModel();
        const boost::shared_ptr<IPageListModel> pageList = m_document->GetPageListModel();
        if (const boost::shared_ptr<IGroupModel> model = groupList ? groupList->GetGroup(*group) : nullptr) {
            CAtlArray<PAGE_ID> pages;
            model->GetPageIDs(pages);
            for (size_t k = 0; k < pages.GetCount(); ++k) {
                if (const boost::shared_ptr<IScrivPageModel> page
                    = pageList ? pageList->GetPageModel(pages[k]) : nullptr)
                    guids.Add(page->GetXmlId());
            }
        }
        EmptyUndoRedoQueue(stack, guids, false);
        // The purge by page may have taken the record already, or missed it if the group has no
        // pages, so it is looked for once more.
        for (size_t k = 0; k < stack.GetCount(); ++k) {
            if (stack[k] == record) {
                DropRecords(stack, k, 1);
                break;
            }
        }
    }
}

// Drops the records tied to an object directly or through groups: those naming the object, the
// groups found related to it, or the present members of these.
void CUndoRedoManager::EmptyGroupRedoQueue(RecordStack& stack, ANNOTATION_ID id)
{
    // No waiting record names the object, and it is no group whose members
    // one might name: there is nothing to look for, record by record.
    if (&stack == &m_redoStack) {
        m_redoSummary.Refresh(stack);
        CAtlArray<ANNOTATION_ID> members;
        // The members are not used here; the call only tells whether the object is a collection.
        if (!m_redoSummary.MayTouch(id) && !AppendMemberIds(m_document->FindAnnotation(id), members))
            return;
    }
    std::set<unsigned> related;
    FindRelatedGroupAnnoationsFor(stack, id, related);
    CAtlArray<ANNOTATION_ID> ids;
    for (unsigned member : related) {
        ids.Add(member);
        AppendMemberIds(m_document->FindAnnotation(member), ids);
    }
    // Added in any case, so that records naming the object go even if no group is related to it.
    ids.Add(id);
    EmptyUndoRedoQueue(stack, ids);
}

// Adds the group IDs held by the group commands that name the object. Records of other types are
// not looked at, and ID -1 finds nothing.
void CUndoRedoManager::FindDirectGroupAnnotationsFor(
    RecordStack& stack, ANNOTATION_ID id, std::set<unsigned>& out)
{
    if (id == ANNOTATION_ID(-1))
        return;
    if (&stack == &m_redoStack) {
        m_redoSummary.Refresh(stack);
        // Both must hold for a hit, so one failing test spares the walk. They may be true of
        // different records, which is why each record is still checked below.
        if (!m_redoSummary.HasType(UNDOREDO_GROUP) || !m_redoSummary.MayTouch(id))
            return;
    }
    for (size_t i = 0; i < stack.GetCount(); ++i) {
        if (stack[i]->GetType() != UNDOREDO_GROUP)
            continue;
        std::set<unsigned> touched;
        stack[i]->GetMetadata(touched);
        if (touched.count(id))
            stack[i]->GetGroupAnnIds(out);
    }
}

// Widens the search by fixed steps: the groups recorded for the object, the groups recorded for
// those, and the groups recorded for the present members of all found so far. If the object is a
// collection, it joins the result itself with the groups recorded for its members.
void CUndoRedoManager::FindRelatedGroupAnnoationsFor(
    RecordStack& stack, ANNOTATION_ID id, std::set<unsigned>& out)
{
    FindDirectGroupAnnotationsFor(stack, id, out);
    // Finds are gathered apart and merged after each walk. Put straight into out, a new ID would
    // be visited or missed depending on its value, as the set is ordered.
    std::set<unsigned> scratch;
    for (unsigned related : out)
        FindDirectGroupAnnotationsFor(stack, related, scratch);
    out.insert(scratch.begin(), scratch.end());
    scratch.clear();
    for (unsigned related : out) {
        CAtlArray<ANNOTATION_ID> members;
        AppendMemberIds(m_document->FindAnnotation(related), members);
        for (size_t k = 0; k < members.GetCount(); ++k)
            FindDirectGroupAnnotationsFor(stack, members[k], scratch);
    }
    out.insert(scratch.begin(), scratch.end());
    scratch.clear();
    CAtlArray<ANNOTATION_ID> members;
    // False for an object that is no collection, which is then not added; EmptyGroupRedoQueue adds
    // the ID itself.
    if (AppendMemberIds(m_document->FindAnnotation(id), members)) {
        out.insert(id);
        for (size_t k = 0; k < members.GetCount(); ++k)
            FindDirectGroupAnnotationsFor(stack, members[k], scratch);
        out.insert(scratch.begin(), scratch.end());
    }
}

// Takes the bits that name the object out of each record and drops the records left with none, so
// a record with other changes survives with those.
void CUndoRedoManager::RefreshUndoRedoQueueFromAnnotationIdRecords(
    RecordStack& stack, const ANNOTATION_ID& id)
{
    for (size_t i = 0; i < stack.GetCount();) {
        const boost::shared_ptr<CUndoRedoRecord> record = stack[i];
        // The record answers one bit per set of ids: asked again until none
        // of the object's bits is left.
        for (bool removed = true; removed;) {
            removed = false;
            // Built anew in each round, as the map has one entry per set of IDs and two bits with
            // the same set need two rounds.
            std::map<std::set<unsigned>, boost::shared_ptr<CUndoBit>> bits;
            record->GetMetadata(bits);
            for (const auto& [ids, bit] : bits) {
                if (ids.count(id)) {
                    // The stack matters here: a bit lost from the undo stack stays done, one lost
                    // from the redo stack stays undone.
                    NoteRecordAltered(record, &stack == &m_undoStack);
                    record->RemoveUndoBit(bit);
                    removed = true;
                }
            }
        }
        if (record->GetUndoBitCount() == 0)
            DropRecords(stack, i, 1);
        else
            ++i;
    }
}

// Walks from the bottom and stops after one drop, so only the oldest matching record goes.
void CUndoRedoManager::RemoveThemeRecordsets(RecordStack& stack, tagTHEMEID theme)
{
    for (size_t i = 0; i < stack.GetCount(); ++i) {
        if (stack[i]->GetType() == UNDOREDO_THEMEAPPLIED && stack[i]->IsThemeIdMatching(theme)) {
            DropRecords(stack, i, 1);
            return;
        }
    }
}

// Adds the IDs of a question's parts to out if the object is a choice on a yes/no or true/false
// question, and leaves out untouched in any other case.
void CUndoRedoManager::GetYnTfChoices(
    const PAGE_ID& page, const ANNOTATION_ID& id, CAtlArray<ANNOTATION_ID>& out, bool excludeSelf)
{
    const boost::shared_ptr<IPageListModel> list = m_document->GetPageListModel();
    const boost::shared_ptr<IScrivPageModel> model = list ? list->GetPageModel(page) : nullptr;
    if (!model)
        return;
    const CComPtr<IAnnotation4Base> choice = model->FindInMasterList(id);
    if (!choice || !CAnnotationManipulator::IsChoiceOrSelectionAnnotation(choice.p))
        return;
    CComPtr<IAnnotation4Base> question;
    // Fills in both the question, whose kind is tested next, and its parts.
    CAnnotationArray parts;
    model->GetQuestionParts(question, parts);
    if (!CAnnotationManipulator::IsYesNoQuestion(question.p)
        && !CAnnotationManipulator::IsTrueFalseQuestion(question.p))
        return;
    for (size_t i = 0; i < parts.GetCount(); ++i) {
        const ANNOTATION_ID part = GetAnnotationIDForAnn(parts[i]);
        // The parts are added as they come, without testing each for being a choice; only the
        // object asked about can be left out.
        if (!(excludeSelf && part == id))
            out.Add(part);
    }
}
