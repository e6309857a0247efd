/*
 * Undo reopens a finished vote: it clears the results, shows the vote's page, makes the vote
 * current and starts it. Redo stops it, shows the page and leaves no vote current. Neither touches
 * the manager unless IsCurrentManager accepts it.
 */
#include "CUndoFinishVote.h"

#include "CUndoStartVote.h"
#include "IVoxtalSVManager.h"
#include "PathNameFunctions.h"
#include "Voxtal/StringBuffer.h"

CUndoFinishVote::CUndoFinishVote(
    IVoxtalSVManager* manager, const CAtlStringA& voteId, const PAGE_ID& page, CScrivletDocument* document)
    : m_manager(manager)
    , m_voteId(voteId)
    , m_page(page)
    , m_document(document)
{
}

CUndoFinishVote::~CUndoFinishVote() = default;

bool CUndoFinishVote::Undo()
{
    if (!CUndoStartVote::IsCurrentManager(m_document, m_manager))
        return false;
    m_manager->ClearResults(MakeWideStringFromUTF8String(m_voteId), false);
    CUndoStartVote::ShowVotePage(m_manager, m_page);
    m_manager->SetCurrentVote(&m_voteId);
    // The answer of StartVoting decides the undo: 0 counts as failure.
    return m_manager->StartVoting(Voxtal::EmptyString, Voxtal::EmptyString, 0) != 0;
}

bool CUndoFinishVote::Redo()
{
    if (!CUndoStartVote::IsCurrentManager(m_document, m_manager))
        return false;
    m_manager->StopVoting(0, true);
    CUndoStartVote::ShowVotePage(m_manager, m_page);
    m_manager->SetCurrentVote(nullptr);
    return true;
}
