#pragma once

// The results of an assessment were cleared: its submissions element left
// the gradebook and the submissions map.

#include "CUndoBit.h"

class CUndoOQVClearResults : public CUndoBit {
public:
    // The cleared results are the XML text of the submissions element.
    CUndoOQVClearResults(
        CScrivletDocument* document, const CAtlString& assessmentId, const CAtlString& clearedResults);
    ~CUndoOQVClearResults() override;

    // Puts the submissions back. False, changing nothing, when the
    // gradebook has no such assessment or the text does not parse.
    bool Undo() override;
    // Clears them again. False, changing nothing, when the assessment or its
    // submissions element is missing.
    bool Redo() override;

protected:
    CAtlString m_assessmentId;
    CAtlString m_clearedResults;
    CScrivletDocument* m_document;
};
