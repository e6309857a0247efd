/*
 * Keeps one common property together with a list of per-cell properties, and copies, compares and
 * releases them as a unit. The cells are raw pointers owned here, so copying clones them and Clear
 * deletes them. Null entries are legal and survive a copy, which keeps list positions aligned
 * between source and copy.
 */
#include "CTableBasicProperties.h"

CTableBasicProperties::CTableBasicProperties()
    : CAnnProp(PROPERTYID(83))
{
}

CTableBasicProperties::~CTableBasicProperties()
{
    Clear();
}

CAnnProp* CTableBasicProperties::Clone() const
{
    CTableBasicProperties* copy = new CTableBasicProperties;
    copy->CopyFrom(*this);
    return copy;
}

bool CTableBasicProperties::IsEqual(const CAnnProp& other) const
{
    if (other.m_ID != m_ID)
        return false;
    const CTableBasicProperties& that = static_cast<const CTableBasicProperties&>(other);
    if (m_CommonProperty != that.m_CommonProperty || m_CellProperties.size() != that.m_CellProperties.size())
        return false;
    for (size_t i = 0; i < m_CellProperties.size(); ++i) {
        const CBasicCellProperty* a = m_CellProperties[i];
        const CBasicCellProperty* b = that.m_CellProperties[i];
        // One pointer on both sides, two nulls included, counts as equal; a null against an object
        // does not.
        if (a != b && (!a || !b || *a != *b))
            return false;
    }
    return true;
}

void CTableBasicProperties::CopyFrom(const CAnnProp& other)
{
    // Self-copy must stop here, because Clear would delete the cells about to be cloned.
    if (other.m_ID != m_ID || &other == this)
        return;
    const CTableBasicProperties& that = static_cast<const CTableBasicProperties&>(other);
    Clear();
    m_CommonProperty = that.m_CommonProperty;
    m_CellProperties.reserve(that.m_CellProperties.size());
    for (const CBasicCellProperty* cell : that.m_CellProperties)
        m_CellProperties.push_back(cell ? cell->Clone() : nullptr);
}

void CTableBasicProperties::Clear()
{
    for (CBasicCellProperty* cell : m_CellProperties)
        delete cell;
    m_CellProperties.clear();
}
