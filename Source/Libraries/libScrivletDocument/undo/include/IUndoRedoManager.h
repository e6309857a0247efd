/*
 * Abstract interface through which commands are recorded and later undone or redone. A caller
 * opens a command with StartCommand, may rename it or ask for its status, and ends it with
 * FinishCommand or CancelCommand; these calls all take a pointer id. The remaining operations step
 * through the history, report on it, and prune it by object, page, theme, download or checkpoint.
 */
#pragma once

// The undo and redo history of a lesson, built from the document's events
// while a command is open.

#include "LessonDeclarations.h"

#include <boost/any.hpp>

class IUndoRedoManager {
public:
    virtual ~IUndoRedoManager() = default;
    virtual tagUNDOREDOTYPE GetUndoType() = 0;
    virtual CAtlString GetCustomUndoString() = 0;
    virtual CAtlString GetCustomRedoString() = 0;
    virtual bool CanRedo() = 0;
    virtual bool CanUndo() = 0;
    virtual tagUNDOREDOTYPE GetRedoType() = 0;
    virtual CAtlString GetUndoRedoDynamicString(bool undo) = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void Redo(bool perform) = 0;
    // Bit 0 of flags marks a table command and bit 1 the second redo class, so a value of 3
    // carries both marks.
    virtual int StartCommand(tagUNDOREDOTYPE type, const POINTER_ID& pointer, unsigned flags, CAtlString text)
        = 0;
    virtual int StartCommand(
        tagUNDOREDOTYPE type, const CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, unsigned flags)
        = 0;
    virtual void FinishCommand(int status, POINTER_ID pointer) = 0;
    virtual bool RenameCommand(const CAtlString& text, POINTER_ID pointer) = 0;
    virtual bool RenameCommand(tagUNDOREDOTYPE type, POINTER_ID pointer) = 0;
    virtual void CancelCommand(const POINTER_ID& pointer) = 0;
    virtual int GetStatusCommand(const POINTER_ID& pointer) = 0;
    // The data is type-erased, so whoever reads it must ask boost::any for exactly the type that
    // was stored.
    virtual void AddFullUndo(
        tagUNDOREDOTYPE type, ANNOTATION_ID id, boost::any data, unsigned flags, CAtlString text)
        = 0;
    virtual void GetUndoChangedPages(CAtlArray<PAGE_ID>& pages) = 0;
    virtual void GetRedoChangedPages(CAtlArray<PAGE_ID>& pages) = 0;
    // Accepts every suite unless an implementation overrides it; the other operations have no
    // default.
    virtual bool ValidateUndoSuite(int suite) { return true; }
    virtual void SetCheckpoint() = 0;
    virtual void EmptyUndoRedoHistoryTillLastCheckpoint() = 0;
    virtual void RefreshUndoRedoStackFromAnnotationIdRecords(const ANNOTATION_ID& id) = 0;
    virtual void RemoveAppliedThemeRecordFromUndoRedoQueue(tagTHEMEID theme) = 0;
    virtual void PopUndoRedoRecordsForDownload(long downloadId) = 0;
    virtual bool DeleteRecentlyUndoCommand(tagUNDOREDOTYPE type) = 0;
    virtual void EmptyUndoRedoHistory(unsigned keep) = 0;
    virtual unsigned GetUndoCount() = 0;
    virtual void ChangeCommand(tagUNDOREDOTYPE type) = 0;
    virtual void SetCleanMark() = 0;
    virtual bool IsAtCleanMark() const = 0;
    virtual void UndoAllToSaveMark(PAGE_ID page) = 0;
    virtual bool CanPagesBeReset(const CAtlArray<PAGE_ID>& pages) const = 0;
    virtual void EmptyRedoQueueForPage(const PAGE_ID& page) = 0;
};
