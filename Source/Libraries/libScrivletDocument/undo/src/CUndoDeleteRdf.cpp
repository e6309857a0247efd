/*
 * Undo restores the page's RDF snapshot built with the step, redo removes it again; no changed
 * page is reported.
 */
#include "CUndoDeleteRdf.h"

CUndoDeleteRdf::CUndoDeleteRdf(CScrivletDocument* document, PAGE_ID page)
    : CUndoBitOnOnePage(document, page)
    , m_snapshot(document, page)
{
}

CUndoDeleteRdf::~CUndoDeleteRdf() = default;

bool CUndoDeleteRdf::Undo()
{
    return m_snapshot.Restore();
}

bool CUndoDeleteRdf::Redo()
{
    return m_snapshot.Remove();
}

void CUndoDeleteRdf::GetChangedPages(CAtlArray<PAGE_ID>& pages) { }
