/*
 * Ties an undo command to a C++ scope: construction starts it and destruction finishes it, on an
 * early return or an exception as well.
 */
#include "CAutoUndoCommand.h"

#include "IScrivletDocument.h"
#include "IUndoRedoManager.h"

CAutoUndoCommand::CAutoUndoCommand(
    IScrivletDocument* document, tagUNDOREDOTYPE type, const POINTER_ID& pointer, unsigned flags)
    : m_document(document)
    , m_pointer(pointer)
{
    IUndoRedoManager* manager = m_document ? m_document->GetUndoRedoManager() : nullptr;
    if (manager)
        m_status = manager->StartCommand(type, m_pointer, flags, CAtlString());
}

CAutoUndoCommand::~CAutoUndoCommand()
{
    IUndoRedoManager* manager = m_document ? m_document->GetUndoRedoManager() : nullptr;
    // Finishing needs the status that StartCommand returned, along with the same pointer.
    if (manager)
        manager->FinishCommand(m_status, m_pointer);
}
