#include "CAutoUndoCommand.h"

CAutoUndoCommand::CAutoUndoCommand(
    IScrivletDocument* document, tagUNDOREDOTYPE type, const POINTER_ID& pointer, unsigned flags)
{
    // not built yet
}

CAutoUndoCommand::~CAutoUndoCommand() = default;
