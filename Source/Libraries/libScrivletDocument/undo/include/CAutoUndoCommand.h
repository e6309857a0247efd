#pragma once

// Opens an undo command for the scope of one edit and finishes it at the
// scope's end.

#include "LessonDeclarations.h"

class CAutoUndoCommand {
public:
    CAutoUndoCommand(
        IScrivletDocument* document, tagUNDOREDOTYPE type, const POINTER_ID& pointer, unsigned flags);
    ~CAutoUndoCommand();

    CAutoUndoCommand(const CAutoUndoCommand&) = delete;
    CAutoUndoCommand& operator=(const CAutoUndoCommand&) = delete;
};
