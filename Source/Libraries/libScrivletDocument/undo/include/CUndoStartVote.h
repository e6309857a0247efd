#pragma once

// A vote was started on a page. Undo stops it, clears its results and
// leaves no current vote; redo makes it current and starts voting again.

#include "CUndoBit.h"

class CUndoStartVote : public CUndoBit {
public:
    // The manager belongs to the host; the bit only replays while the
    // document still runs its votes through that same manager.
    CUndoStartVote(IVoxtalSVManager* manager, const CAtlStringA& voteId, const PAGE_ID& page,
        CScrivletDocument* document);
    ~CUndoStartVote() override;

    // True once stopped; false, with no call made, when the host has since
    // replaced or dropped the manager.
    bool Undo() override;
    // What the manager answers to starting the vote; false as Undo.
    bool Redo() override;

    // Whether the document's current manager is the kept one, compared as
    // pointers so that a replaced (perhaps freed) manager is never called.
    static bool IsCurrentManager(CScrivletDocument* document, IVoxtalSVManager* manager);
    // Brings the vote's page to the front through the manager's lesson.
    static void ShowVotePage(IVoxtalSVManager* manager, const PAGE_ID& page);

protected:
    IVoxtalSVManager* m_manager;
    CAtlStringA m_voteId;
    PAGE_ID m_page;
    CScrivletDocument* m_document;
};
