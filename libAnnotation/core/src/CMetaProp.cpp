/*
 * Pairs a name with one nested property, which this object owns and deletes. Copying clones the
 * nested value, so the copy and its source do not share it; a null value is allowed throughout.
 */
#include "CMetaProp.h"

#include <typeinfo>

CMetaProp::CMetaProp()
    : CAnnProp(PROPERTYID(171))
{
}

// Takes ownership of value, which must come from new and must not be deleted by the caller.
CMetaProp::CMetaProp(const CAtlString& name, CAnnProp* value)
    : CAnnProp(PROPERTYID(171))
    , m_Name(name)
    , m_pValue(value)
{
}

CMetaProp::CMetaProp(const CMetaProp& other)
    : CAnnProp(other)
    , m_Name(other.m_Name)
    , m_pValue(other.m_pValue ? other.m_pValue->Clone() : nullptr)
{
}

CMetaProp& CMetaProp::operator=(const CMetaProp& other)
{
    m_ID = other.m_ID;
    CopyFrom(other);
    return *this;
}

CMetaProp::~CMetaProp()
{
    delete m_pValue;
}

CAnnProp* CMetaProp::Clone() const
{
    return new CMetaProp(m_Name, m_pValue ? m_pValue->Clone() : nullptr);
}

bool CMetaProp::IsEqual(const CAnnProp& other) const
{
    // other must really be a CMetaProp, as the cast is unchecked.
    const CMetaProp& that = static_cast<const CMetaProp&>(other);
    if (m_Name.Compare(that.m_Name) != 0)
        return false;
    // Two missing values are equal; one missing and one present are not.
    if (!m_pValue || !that.m_pValue)
        return !m_pValue && !that.m_pValue;
    // Values of two classes are never equal; comparing them as one class
    // would read the wrong fields.
    if (typeid(*m_pValue) != typeid(*that.m_pValue))
        return false;
    return m_pValue->IsEqual(*that.m_pValue);
}

void CMetaProp::SetInvalidValue()
{
    m_Name.Empty();
    delete m_pValue;
    m_pValue = nullptr;
}

void CMetaProp::CopyFrom(const CAnnProp& other)
{
    const CMetaProp& that = static_cast<const CMetaProp&>(other);
    if (&that == this)
        return;
    m_Name = that.m_Name;
    // Clone first: other may own the record we are about to delete.
    CAnnProp* value = that.m_pValue ? that.m_pValue->Clone() : nullptr;
    delete m_pValue;
    m_pValue = value;
}
