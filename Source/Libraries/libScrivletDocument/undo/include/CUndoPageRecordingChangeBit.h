/*
 * Keeps the whole recording text of both sides, not a difference, so neither direction has to work
 * out its text from the other.
 */
#pragma once

// The page's recording (its script) was changed.

#include "CUndoBitOnOnePage.h"

class CUndoPageRecordingChangeBit : public CUndoBitOnOnePage {
public:
    CUndoPageRecordingChangeBit(const boost::shared_ptr<IScrivPageController>& controller,
        CAtlString oldRecording, CAtlString newRecording);
    ~CUndoPageRecordingChangeBit() override;

    bool Undo() override;
    bool Redo() override;

protected:
    CAtlString m_oldRecording;
    CAtlString m_newRecording;

private:
    bool m_undone = false;
};
