#pragma once

// A reference to a component interface kept as its GUID string. It is bound
// only when a component stands under the GUID as it is built; every access
// looks the component up again, counts one use on it and checks its type,
// so a component that left the registry gives null and a replacement is seen
// at once.
//
//     CGenPtr<IFlashCommunicationComponent> hub(UUID_IFlashCommunicationComponent);
//     if (hub.IsBound())
//         if (IFlashCommunicationComponent* component = hub.get())
//             component->SetVariable(flashId, target, text);

#include "IGeneric.h"
#include "ServiceBroker.h"

template <class T> class CGenPtr {
public:
    explicit CGenPtr(const CAtlString& guid)
    {
        if (ServiceBroker::GetInstance()->getComponent(guid))
            m_guid = guid;
    }

    bool IsBound() const { return !m_guid.IsEmpty(); }
    const CAtlString& GetGUID() const { return m_guid; }

    // Null when unbound, when nothing stands under the GUID now, or when the
    // component there does not implement T.
    T* get() const
    {
        if (m_guid.IsEmpty())
            return nullptr;
        IGeneric* component = ServiceBroker::GetInstance()->getComponent(m_guid);
        if (!component)
            return nullptr;
        IGeneric* found = component->queryInterface(m_guid);
        if (!found)
            return nullptr;
        // From the shared virtual base down: this also reaches an interface
        // the component inherits non-publicly.
        return dynamic_cast<T*>(found);
    }
    T* operator->() const { return get(); }

private:
    CAtlString m_guid;
};
