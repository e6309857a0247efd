#pragma once

// The hub as its owner sets it up: the delegate holder, then the hub on it,
// entered into the registry. The hub goes first when this is destroyed.

#include "FlashCommunicationComponent.h"
#include "ServiceBroker.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

class CProbeHub {
public:
    CProbeHub()
        : m_hub(boost::make_shared<CFlashCommunicationComponent>())
    {
        m_hub->setDelegates(&m_delegates);
        ServiceBroker::GetInstance()->registerComponent(static_cast<IGeneric*>(m_hub.get()));
    }
    CFlashCommunicationDelegates& delegates() { return m_delegates; }
    CFlashCommunicationComponent* operator->() const { return m_hub.get(); }
    CFlashCommunicationComponent* get() const { return m_hub.get(); }

private:
    CFlashCommunicationDelegates m_delegates;
    boost::shared_ptr<CFlashCommunicationComponent> m_hub;
};
