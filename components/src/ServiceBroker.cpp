#include "ServiceBroker.h"

#include "CGUIDHolder.h"

#include <memory>
#include <new>

IGeneric* CServiceBroker::getComponent(const CAtlString& guid)
{
    IGeneric* component = nullptr;
    return m_components.Lookup(guid, component) ? component : nullptr;
}

HRESULT CServiceBroker::registerComponent(IGeneric* component)
{
    if (!component)
        return E_INVALIDARG;
    try {
        const int count = component->countSupportedInterfaces();
        if (count <= 0)
            return S_OK;
        std::unique_ptr<CGUIDHolder[]> holders(new CGUIDHolder[size_t(count)]);
        int filled = count;
        component->getGUIDs(filled, holders.get());
        if (filled > count)
            filled = count;
        for (int i = 0; i < filled; ++i) {
            const CAtlString& guid = holders[size_t(i)].getGUID();
            if (guid.Compare(UUID_IGeneric) == 0)
                continue;
            // Removed first, so the key starts again at the head of its
            // bucket, as a first registration would put it.
            m_components.RemoveKey(guid);
            m_components.SetAt(guid, component);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CServiceBroker::unregisterComponent(IGeneric* component)
{
    // Called from destructors: no rehash, hence no allocation, while keys go.
    m_components.DisableAutoRehash();
    POSITION position = m_components.GetStartPosition();
    while (position) {
        POSITION current = position;
        IGeneric* value = m_components.GetNextValue(position);
        // position already names the next node, which stays where it is.
        if (value == component)
            m_components.RemoveAtPos(current);
    }
    m_components.EnableAutoRehash();
}
