/*
 * Switches a page's script between old and new text. Before the first undo, redo leaves the old
 * text as recorded; after it, each redo first stores the script the page has, for the next undo to
 * put back.
 */
#include "CUndoPageRecordingChangeBit.h"

#include "IScrivPageController.h"

CUndoPageRecordingChangeBit::CUndoPageRecordingChangeBit(
    const boost::shared_ptr<IScrivPageController>& controller, CAtlString oldRecording,
    CAtlString newRecording)
    : CUndoBitOnOnePage(controller)
    , m_oldRecording(oldRecording)
    , m_newRecording(newRecording)
{
}

CUndoPageRecordingChangeBit::~CUndoPageRecordingChangeBit() = default;

bool CUndoPageRecordingChangeBit::Undo()
{
    if (!m_controller)
        return false;
    m_controller->SetPageScript(m_oldRecording);
    m_undone = true;
    return true;
}

bool CUndoPageRecordingChangeBit::Redo()
{
    if (!m_controller)
        return false;
    // The script the page has now is what the next undo puts back.
    if (m_undone)
        m_oldRecording = m_controller->GetPageScript();
    m_controller->SetPageScript(m_newRecording);
    return true;
}
