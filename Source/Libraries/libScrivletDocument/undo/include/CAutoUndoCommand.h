#pragma once

// Opens an undo command for the scope of one edit and finishes it at the
// scope's end. A command that could not be opened (the pointer already had
// one) is not finished by this scope.

#include "LessonDeclarations.h"

class CAutoUndoCommand {
public:
    CAutoUndoCommand(
        IScrivletDocument* document, tagUNDOREDOTYPE type, const POINTER_ID& pointer, unsigned flags);
    ~CAutoUndoCommand();

    CAutoUndoCommand(const CAutoUndoCommand&) = delete;
    CAutoUndoCommand& operator=(const CAutoUndoCommand&) = delete;

private:
    IScrivletDocument* m_document = nullptr;
    int m_status = -1;
    POINTER_ID m_pointer;
};
