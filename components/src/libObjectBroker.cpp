/*
 * Gives components a common base that lists the GUIDs they answer to, hands itself out on a match,
 * counts its uses and leaves the service registry on destruction.
 */
#include "IGenericBase.h"
#include "ServiceManager.h"

#include <new>

IGenericBase::IGenericBase()
    : m_life(std::make_shared<char>())
{
}

IGenericBase::~IGenericBase()
{
    // Only the registry that exists now: at exit it may be gone already, and
    // a component destroyed before its first use was never entered.
    if (CServiceManager* registry = CServiceManager::getExistingInstance())
        registry->unregisterComponent(this);
}

IGeneric* IGenericBase::queryInterface(CAtlString guid)
{
    for (size_t i = 0; i < m_interfaces.GetCount(); ++i) {
        if (m_interfaces[i].getGUID().CompareNoCase(guid) == 0) {
            // Only a match counts as a use, so each successful query needs one destroyInterface to
            // balance it.
            ++m_useCount;
            return this;
        }
    }
    return nullptr;
}

void IGenericBase::destroyInterface(CAtlString)
{
    --m_useCount;
}

void IGenericBase::getGUIDs(int& count, CGUIDHolder* holders)
{
    count = static_cast<int>(m_interfaces.GetCount());
    // Null holders asks for the count alone; an array passed in must have room for that many
    // entries.
    if (!holders)
        return;
    for (size_t i = 0; i < m_interfaces.GetCount(); ++i)
        holders[i] = m_interfaces[i];
}

void IGenericBase::registerGUID()
{
    addInterface(UUID_IGeneric, L"igeneric");
    m_guid = UUID_IGeneric;
    m_useCount = 0;
}

int IGenericBase::countSupportedInterfaces()
{
    return static_cast<int>(m_interfaces.GetCount());
}

void IGenericBase::addInterface(const CAtlString& guid, const CAtlString& name)
{
    // An unchanged count means the entry was not stored, which is reported as bad_alloc.
    const size_t before = m_interfaces.GetCount();
    m_interfaces.Add(CGUIDHolder(guid, name));
    if (m_interfaces.GetCount() == before)
        throw std::bad_alloc();
}
