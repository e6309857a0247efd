/*
 * Holds a response data snapshot that is restored in one direction only: a Before bit acts on
 * undo, an After bit on redo. The other direction does nothing and still answers true.
 */
#include "CResponseDataChangedBit.h"

#include "CResponseDataSnapshot.h"

CResponseDataChangedBit::CResponseDataChangedBit(
    CScrivletDocument* document, Side side, const boost::shared_ptr<const CResponseDataSnapshot>& data)
    : m_document(document)
    , m_side(side)
    , m_data(data)
{
}

CResponseDataChangedBit::~CResponseDataChangedBit() = default;

bool CResponseDataChangedBit::Undo()
{
    if (m_side == Side::Before && m_data)
        m_data->Restore(m_document);
    return true;
}

bool CResponseDataChangedBit::Redo()
{
    if (m_side == Side::After && m_data)
        m_data->Restore(m_document);
    return true;
}
