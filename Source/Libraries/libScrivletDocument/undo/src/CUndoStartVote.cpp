/*
 * Takes back or repeats the start of a vote through the voting manager. Both directions first
 * check that the manager is still the document's current one, then show the vote's page and set or
 * clear the current vote.
 */
#include "CUndoStartVote.h"

#include "CScrivletDocument.h"
#include "IDocumentUIState.h"
#include "IScrivletDocument.h"
#include "IVoxtalSVManager.h"
#include "PathNameFunctions.h"
#include "Voxtal/StringBuffer.h"

CUndoStartVote::CUndoStartVote(
    IVoxtalSVManager* manager, const CAtlStringA& voteId, const PAGE_ID& page, CScrivletDocument* document)
    : CUndoBit(manager, page)
    , m_manager(manager)
    , m_voteId(voteId)
    , m_page(page)
    , m_document(document)
{
}

CUndoStartVote::~CUndoStartVote() = default;

bool CUndoStartVote::IsCurrentManager(CScrivletDocument* document, IVoxtalSVManager* manager)
{
    // The kept pointer is only compared here, not followed, so a manager that has since been
    // replaced is not called.
    return manager && document && document->GetSVVoxtalManager() == manager;
}

void CUndoStartVote::ShowVotePage(IVoxtalSVManager* manager, const PAGE_ID& page)
{
    const boost::shared_ptr<IScrivletDocument> lesson = manager->GetDocument();
    const boost::shared_ptr<IDocumentUIState> state = lesson ? lesson->GetDocUIState() : nullptr;
    if (state)
        state->SetCurrentPage(page, true, false);
}

bool CUndoStartVote::Undo()
{
    if (!IsCurrentManager(m_document, m_manager))
        return false;
    // Voting is stopped before the results are cleared, and the current vote is unset last.
    m_manager->StopVoting(0, true);
    m_manager->ClearResults(MakeWideStringFromUTF8String(m_voteId), false);
    ShowVotePage(m_manager, m_page);
    m_manager->SetCurrentVote(nullptr);
    return true;
}

bool CUndoStartVote::Redo()
{
    if (!IsCurrentManager(m_document, m_manager))
        return false;
    ShowVotePage(m_manager, m_page);
    m_manager->SetCurrentVote(&m_voteId);
    // The vote must be current before voting starts; a zero answer makes the redo fail.
    return m_manager->StartVoting(Voxtal::EmptyString, Voxtal::EmptyString, 0) != 0;
}
