#include "CUndoAddRdf.h"

CUndoAddRdf::CUndoAddRdf(CScrivletDocument* document, PAGE_ID page)
    : CUndoBitOnOnePage(document, page)
    , m_snapshot(document, page)
{
}

CUndoAddRdf::~CUndoAddRdf() = default;

bool CUndoAddRdf::Undo()
{
    return m_snapshot.Remove();
}

bool CUndoAddRdf::Redo()
{
    return m_snapshot.Restore();
}

void CUndoAddRdf::GetChangedPages(CAtlArray<PAGE_ID>& pages) { }
