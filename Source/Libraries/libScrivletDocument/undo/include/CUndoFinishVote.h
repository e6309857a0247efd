#pragma once

// A vote was finished. Undo clears its results and starts voting on it
// again; redo stops it. Names no page, so deleting the page keeps it.

#include "CUndoBit.h"

class CUndoFinishVote : public CUndoBit {
public:
    // As for a started vote, the host's manager replays only while the
    // document still uses it.
    CUndoFinishVote(IVoxtalSVManager* manager, const CAtlStringA& voteId, const PAGE_ID& page,
        CScrivletDocument* document);
    ~CUndoFinishVote() override;

    // What the manager answers to starting the vote; false when the host
    // has since replaced or dropped the manager.
    bool Undo() override;
    // True once stopped; false as Undo.
    bool Redo() override;

protected:
    IVoxtalSVManager* m_manager;
    CAtlStringA m_voteId;
    PAGE_ID m_page;
    CScrivletDocument* m_document;
};
