#pragma once

// The undo manager of a lesson.

#include "CMD_CANCEL_REASON.h"
#include "EMPTY_UNDOREDO_QUEUE.h"
#include "IUndoRedoManager.h"
#include "LessonDeclarations.h"

#include <boost/any.hpp>
#include <cstdint>
#include <map>
#include <set>

class CUndoRedoManager : public IUndoRedoManager {
public:
    explicit CUndoRedoManager(CScrivletDocument* document);
    ~CUndoRedoManager() override;

    CUndoRedoManager(const CUndoRedoManager&) = delete;
    CUndoRedoManager& operator=(const CUndoRedoManager&) = delete;

    // IUndoRedoManager
    tagUNDOREDOTYPE GetUndoType() override;
    CAtlString GetCustomUndoString() override;
    CAtlString GetCustomRedoString() override;
    bool CanRedo() override;
    bool CanUndo() override;
    tagUNDOREDOTYPE GetRedoType() override;
    CAtlString GetUndoRedoDynamicString(bool undo) override;
    void Undo() override;
    void Redo() override;
    void Redo(bool perform) override;
    int StartCommand(
        tagUNDOREDOTYPE type, const POINTER_ID& pointer, unsigned flags, CAtlString text) override;
    int StartCommand(tagUNDOREDOTYPE type, const CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer,
        unsigned flags) override;
    void FinishCommand(int status, POINTER_ID pointer) override;
    bool RenameCommand(const CAtlString& text, POINTER_ID pointer) override;
    bool RenameCommand(tagUNDOREDOTYPE type, POINTER_ID pointer) override;
    void CancelCommand(const POINTER_ID& pointer) override;
    int GetStatusCommand(const POINTER_ID& pointer) override;
    void AddFullUndo(
        tagUNDOREDOTYPE type, ANNOTATION_ID id, boost::any data, unsigned flags, CAtlString text) override;
    void GetUndoChangedPages(CAtlArray<PAGE_ID>& pages) override;
    void GetRedoChangedPages(CAtlArray<PAGE_ID>& pages) override;
    void SetCheckpoint() override;
    void EmptyUndoRedoHistoryTillLastCheckpoint() override;
    void RefreshUndoRedoStackFromAnnotationIdRecords(const ANNOTATION_ID& id) override;
    void RemoveAppliedThemeRecordFromUndoRedoQueue(tagTHEMEID theme) override;
    void PopUndoRedoRecordsForDownload(long downloadId) override;
    bool DeleteRecentlyUndoCommand(tagUNDOREDOTYPE type) override;
    void EmptyUndoRedoHistory(unsigned keep) override;
    unsigned GetUndoCount() override;
    void ChangeCommand(tagUNDOREDOTYPE type) override;
    void SetCleanMark() override;
    bool IsAtCleanMark() const override;
    void UndoAllToSaveMark(PAGE_ID page) override;
    bool CanPagesBeReset(const CAtlArray<PAGE_ID>& pages) const override;
    void EmptyRedoQueueForPage(const PAGE_ID& page) override;

    // Stores the reason; a listener of the finishing event that sets one
    // rolls the command back. 5 also cancels the current page and 6
    // resumes it.
    void CancelCommand(CMD_CANCEL_REASON reason);
    boost::shared_ptr<CUndoRedoRecord> GetUndoRedoRecord(const POINTER_ID& pointer);
    bool IsUndoRedoCancelledPage(PAGE_ID page);
    bool ValidateUndoSequence(int sequence);
    void InvalidateThumbnailsForRecord(boost::shared_ptr<CUndoRedoRecord> record);

    // Oldest first: the top of a stack is its last element.
    using RecordStack = CAtlArray<boost::shared_ptr<CUndoRedoRecord>>;

    // Redo records that a new command of a class makes meaningless.
    void EmptyTableRedoQueue();
    void EmptyRedoQueue(EMPTY_UNDOREDO_QUEUE redoClass);
    // Records that touch any of the objects; with `keep`, records of those
    // types stay.
    void EmptyUndoRedoQueue(RecordStack& stack, const CAtlArray<ANNOTATION_ID>& ids);
    void EmptyUndoRedoQueue(
        RecordStack& stack, const CAtlArray<ANNOTATION_ID>& ids, const std::set<tagUNDOREDOTYPE>& keep);
    // Records that touch one of the pages (by GUID) or an object now on one
    // of them; with keepMultiPage, records not tied to single pages stay.
    void EmptyUndoRedoQueue(RecordStack& stack, const CAtlArray<CAtlString>& pages, bool keepMultiPage);
    // Records that touch one of the groups, and all that touch its pages.
    void EmptyUndoRedoQueue(RecordStack& stack, const CAtlArray<tagGROUPID>& groups);
    // Records that touch the object or anything grouped with it.
    void EmptyGroupRedoQueue(RecordStack& stack, ANNOTATION_ID id);
    // Adds the group objects that grouping commands made of the object.
    void FindDirectGroupAnnotationsFor(RecordStack& stack, ANNOTATION_ID id, std::set<unsigned>& out);
    // Adds every object tied to the object by grouping.
    void FindRelatedGroupAnnoationsFor(RecordStack& stack, ANNOTATION_ID id, std::set<unsigned>& out);
    // Strips the object's changes from the records; a record left with
    // none goes.
    void RefreshUndoRedoQueueFromAnnotationIdRecords(RecordStack& stack, const ANNOTATION_ID& id);
    // The oldest record that applied the theme.
    void RemoveThemeRecordsets(RecordStack& stack, tagTHEMEID theme);
    // For a choice of a yes/no or true/false question, the ids of the
    // question's parts (-1 for a missing one), without the choice itself
    // when excludeSelf is true.
    void GetYnTfChoices(
        const PAGE_ID& page, const ANNOTATION_ID& id, CAtlArray<ANNOTATION_ID>& out, bool excludeSelf);
    // Stops recording the page and drops its history from both stacks.
    void CancelPageUndoRedoOperation(PAGE_ID page);

private:
    static void EmptyUndoRedoQueue(RecordStack& stack, unsigned keep);
    static void CopyRecordsetAndRemoveAllRecordsFromSource(RecordStack& source, RecordStack& target);
    static void RemoveRecordsOfPage(RecordStack& stack, const PAGE_ID& page);
    boost::shared_ptr<IScrivPageController> GetPageController(const PAGE_ID& page);
    CScrivletNotifier* Notifier();
    // What both ways of starting a command do before the record is made:
    // pending writing closed for erasing, redo records of the command's
    // class dropped. Answers the current page's controller.
    boost::shared_ptr<IScrivPageController> PrepareCommand(tagUNDOREDOTYPE type, unsigned flags);
    int OpenCommand(const POINTER_ID& pointer, unsigned flags, const boost::shared_ptr<CUndoRedoRecord>& record);

    RecordStack m_undoStack;
    RecordStack m_redoStack;
    CMD_CANCEL_REASON m_cancelReason = CANCEL_REASON_NONE;
    std::map<POINTER_ID, boost::shared_ptr<CUndoRedoRecord>> m_openCommands;
    CScrivletDocument* m_document = nullptr;
    RecordStack m_checkpointUndo;
    RecordStack m_checkpointRedo;
    CAtlArray<PAGE_ID> m_cancelledPages;
    CAtlArray<ANNOTATION_ID> m_lastSelectionSet;
    // Compared by sequence number: the saved state, not the record itself.
    boost::shared_ptr<CUndoRedoRecord> m_cleanMark;
    uint64_t m_sequence = 0;
};
