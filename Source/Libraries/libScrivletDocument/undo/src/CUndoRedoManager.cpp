#include "CUndoRedoManager.h"

CUndoRedoManager::CUndoRedoManager(CScrivletDocument* document)
{
    // not built yet
}

CUndoRedoManager::~CUndoRedoManager() = default;

tagUNDOREDOTYPE CUndoRedoManager::GetUndoType()
{
    // not built yet
    return UNDOREDO_NOUNDOREDONAME;
}

CAtlString CUndoRedoManager::GetCustomUndoString()
{
    // not built yet
    return {};
}

CAtlString CUndoRedoManager::GetCustomRedoString()
{
    // not built yet
    return {};
}

bool CUndoRedoManager::CanRedo()
{
    // not built yet
    return false;
}

bool CUndoRedoManager::CanUndo()
{
    // not built yet
    return false;
}

tagUNDOREDOTYPE CUndoRedoManager::GetRedoType()
{
    // not built yet
    return UNDOREDO_NOUNDOREDONAME;
}

CAtlString CUndoRedoManager::GetUndoRedoDynamicString(bool undo)
{
    // not built yet
    return {};
}

void CUndoRedoManager::Undo()
{
    // not built yet
}

void CUndoRedoManager::Redo()
{
    // not built yet
}

void CUndoRedoManager::Redo(bool perform)
{
    // not built yet
}

int CUndoRedoManager::StartCommand(
    tagUNDOREDOTYPE type, const POINTER_ID& pointer, unsigned flags, CAtlString text)
{
    // not built yet
    return -1;
}

int CUndoRedoManager::StartCommand(
    tagUNDOREDOTYPE type, const CAtlArray<ANNOTATION_ID>& ids, POINTER_ID pointer, unsigned flags)
{
    // not built yet
    return -1;
}

void CUndoRedoManager::FinishCommand(int status, POINTER_ID pointer)
{
    // not built yet
}

bool CUndoRedoManager::RenameCommand(const CAtlString& text, POINTER_ID pointer)
{
    // not built yet
    return false;
}

bool CUndoRedoManager::RenameCommand(tagUNDOREDOTYPE type, POINTER_ID pointer)
{
    // not built yet
    return false;
}

void CUndoRedoManager::CancelCommand(const POINTER_ID& pointer)
{
    // not built yet
}

int CUndoRedoManager::GetStatusCommand(const POINTER_ID& pointer)
{
    // not built yet
    return -1;
}

void CUndoRedoManager::AddFullUndo(
    tagUNDOREDOTYPE type, ANNOTATION_ID id, boost::any data, unsigned flags, CAtlString text)
{
    // not built yet
}

void CUndoRedoManager::GetUndoChangedPages(CAtlArray<PAGE_ID>& pages)
{
    // not built yet
}

void CUndoRedoManager::GetRedoChangedPages(CAtlArray<PAGE_ID>& pages)
{
    // not built yet
}

void CUndoRedoManager::SetCheckpoint()
{
    // not built yet
}

void CUndoRedoManager::EmptyUndoRedoHistoryTillLastCheckpoint()
{
    // not built yet
}

void CUndoRedoManager::RefreshUndoRedoStackFromAnnotationIdRecords(const ANNOTATION_ID& id)
{
    // not built yet
}

void CUndoRedoManager::RemoveAppliedThemeRecordFromUndoRedoQueue(tagTHEMEID theme)
{
    // not built yet
}

void CUndoRedoManager::PopUndoRedoRecordsForDownload(long downloadId)
{
    // not built yet
}

bool CUndoRedoManager::DeleteRecentlyUndoCommand(tagUNDOREDOTYPE type)
{
    // not built yet
    return false;
}

void CUndoRedoManager::EmptyUndoRedoHistory(unsigned keep)
{
    EmptyUndoRedoQueue(m_undoStack, keep);
    EmptyUndoRedoQueue(m_redoStack, keep);
}

unsigned CUndoRedoManager::GetUndoCount()
{
    return unsigned(m_undoStack.size());
}

void CUndoRedoManager::ChangeCommand(tagUNDOREDOTYPE type)
{
    // not built yet
}

void CUndoRedoManager::SetCleanMark()
{
    m_hasCleanMark = !m_undoStack.empty();
    m_cleanMark = m_hasCleanMark ? m_undoStack.back() : StackedRecord();
}

bool CUndoRedoManager::IsAtCleanMark() const
{
    if (!m_hasCleanMark)
        return m_undoStack.empty();
    if (m_undoStack.empty())
        return false;
    // A newer record, or the marked one below the top, means the stack has
    // moved on from the saved state.
    for (auto it = m_undoStack.rbegin(); it != m_undoStack.rend(); ++it) {
        if (it->sequence > m_cleanMark.sequence)
            return false;
        if (it->sequence == m_cleanMark.sequence && it != m_undoStack.rbegin())
            return false;
    }
    return m_undoStack.back().sequence == m_cleanMark.sequence;
}

void CUndoRedoManager::UndoAllToSaveMark(PAGE_ID page)
{
    // not built yet
}

bool CUndoRedoManager::CanPagesBeReset(const CAtlArray<PAGE_ID>& pages) const
{
    // not built yet
    return false;
}

void CUndoRedoManager::EmptyRedoQueueForPage(const PAGE_ID& page)
{
    // not built yet
}

void CUndoRedoManager::EmptyUndoRedoQueue(std::deque<StackedRecord>& stack, unsigned keep)
{
    if (stack.size() > keep)
        stack.erase(stack.begin(), stack.end() - keep);
}

void CUndoRedoManager::CancelCommand(CMD_CANCEL_REASON reason)
{
    m_cancelReason = reason;
}

boost::shared_ptr<CUndoRedoRecord> CUndoRedoManager::GetUndoRedoRecord(const POINTER_ID& pointer)
{
    // not built yet
    return {};
}

bool CUndoRedoManager::IsUndoRedoCancelledPage(PAGE_ID page)
{
    // not built yet
    return false;
}

bool CUndoRedoManager::ValidateUndoSequence(int sequence)
{
    // not built yet
    return false;
}

void CUndoRedoManager::InvalidateThumbnailsForRecord(boost::shared_ptr<CUndoRedoRecord> record)
{
    // not built yet
}
