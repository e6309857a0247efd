// The process-wide entry points, once per program: the controller that
// Initialize keeps is the process's for good.

#include "IFlashCommunicationComponent.h"
#include "PenEventManager.h"
#include "ServiceBroker.h"
#include "libEnhancedFlash.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(EnhancedFlashEntryPoints, InitializeOnceAndTheCounters)
{
    IServiceBroker* registry = ServiceBroker::GetInstance();
    EXPECT_EQ(nullptr, registry->getComponent(UUID_IFlashCommunicationComponent));
    EnhancedFlash::Initialize();
    IGeneric* hub = registry->getComponent(UUID_IFlashCommunicationComponent);
    IGeneric* pen = registry->getComponent(UUID_IPenHostComponent);
    ASSERT_NE(nullptr, hub);
    ASSERT_NE(nullptr, pen);
    EnhancedFlash::Initialize();
    EnhancedFlash::Shutdown();
    EXPECT_EQ(hub, registry->getComponent(UUID_IFlashCommunicationComponent));
    EXPECT_EQ(pen, registry->getComponent(UUID_IPenHostComponent));

    // One controller: its listener and the debug event are the hub's only
    // ones, and a registration makes one event object.
    IFlashCommunicationComponent* component
        = CGenPtr<IFlashCommunicationComponent>(UUID_IFlashCommunicationComponent).get();
    ASSERT_NE(nullptr, component);
    std::vector<std::wstring> answers;
    EXPECT_EQ(0, component->addSetVariableListener([&answers](int, CAtlString variable, CAtlString) {
        answers.emplace_back(variable.GetString());
    }));
    component->FSCommand(
        1, L"register", L"<a><object>o</object><type>XYListener</type><variable>v</variable></a>");
    component->FSCommand(1, L"o", L"<OnSubscribe>OnPenUp</OnSubscribe>");
    CGenPtr<IPenHostComponent>(UUID_IPenHostComponent)->OnPenUp(1, 0, 0, 0, CBoardIDData());
    EXPECT_EQ(std::vector<std::wstring> { L"o:v" }, answers);

    EXPECT_EQ(0, EnhancedFlash::GetUniqueID());
    EXPECT_EQ(1, EnhancedFlash::GetUniqueID());
    EXPECT_EQ(2, EnhancedFlash::GetUniqueID());
    EXPECT_EQ(CAtlString(L"1.0.1"), EnhancedFlash::GetFlashLibraryVersion());
}
