#include "CUndoAddRdf.h"

CUndoAddRdf::CUndoAddRdf(CScrivletDocument* document, PAGE_ID page)
    : CUndoBitOnOnePage(document, page)
    , m_snapshot(document, page)
{
}

CUndoAddRdf::~CUndoAddRdf() = default;

bool CUndoAddRdf::Undo()
{
    // Statements the command added after the page's were announced (a
    // copied page's join the lesson after it is in place) belong to the
    // page that redo brings back: take them as they stand now.
    m_snapshot.Take();
    return m_snapshot.Remove();
}

bool CUndoAddRdf::Redo()
{
    return m_snapshot.Restore();
}

void CUndoAddRdf::GetChangedPages(CAtlArray<PAGE_ID>& pages) { }
