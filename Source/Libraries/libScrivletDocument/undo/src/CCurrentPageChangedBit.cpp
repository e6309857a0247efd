/*
 * Makes the old page current on undo and the new one on redo. Both ids are fixed at construction,
 * so pages visited in between change neither target.
 */
#include "CCurrentPageChangedBit.h"

#include "CScrivletDocument.h"

CCurrentPageChangedBit::CCurrentPageChangedBit(CScrivletDocument* document, PAGE_ID oldPage, PAGE_ID newPage)
    : CUndoBit(document, oldPage)
    , m_oldPage(oldPage)
    , m_newPage(newPage)
    , m_document(document)
{
}

CCurrentPageChangedBit::~CCurrentPageChangedBit() = default;

bool CCurrentPageChangedBit::Undo()
{
    if (!m_document)
        return false;
    m_document->SetCurrentPage(m_oldPage);
    return true;
}

bool CCurrentPageChangedBit::Redo()
{
    if (!m_document)
        return false;
    m_document->SetCurrentPage(m_newPage);
    return true;
}
