#pragma once

// The undo manager of a lesson.

#include "CMD_CANCEL_REASON.h"
#include "IUndoRedoManager.h"
#include "LessonDeclarations.h"

#include <boost/any.hpp>
#include <cstdint>
#include <deque>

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

    void CancelCommand(CMD_CANCEL_REASON reason);
    boost::shared_ptr<CUndoRedoRecord> GetUndoRedoRecord(const POINTER_ID& pointer);
    bool IsUndoRedoCancelledPage(PAGE_ID page);
    bool ValidateUndoSequence(int sequence);
    void InvalidateThumbnailsForRecord(boost::shared_ptr<CUndoRedoRecord> record);

private:
    // A finished record with the sequence number it was stamped with; the
    // clean mark is compared by that number, not by identity.
    struct StackedRecord {
        boost::shared_ptr<CUndoRedoRecord> record;
        int64_t sequence = 0;
    };

    static void EmptyUndoRedoQueue(std::deque<StackedRecord>& stack, unsigned keep);

    // Oldest first: the top of a stack is its back.
    std::deque<StackedRecord> m_undoStack;
    std::deque<StackedRecord> m_redoStack;
    bool m_hasCleanMark = false;
    StackedRecord m_cleanMark;
    int64_t m_sequence = 0;
    CMD_CANCEL_REASON m_cancelReason = CANCEL_REASON_NONE;
};
