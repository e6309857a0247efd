// The debug-message family: its component with its throwing index check,
// and the movies' messages as the host's listeners hear them.

#include "CFlashCommandText.h"
#include "DebugMessageEventManager.h"
#include "FamilyTestSupport.h"

#include <exception>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Sends debug messages through the hub and compares what the host's listeners hear. The fixture
// registers the family's event and hooks one recording listener each for alert, trace and warn, so
// a test has just to send commands and look at the recorded lines. Other tests work on the
// component itself: its interface list, the index check on removing and blocking, and its absence
// from the registry.
class DebugMessageFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.registerEvent();
        CDebugMessageComponent& host = *manager.getComponent();
        host.addOnAlertMessageListener(
            [this](int flashId, CAtlString text) { hear("alert", flashId, text); });
        host.addOnTraceMessageListener(
            [this](int flashId, CAtlString text) { hear("trace", flashId, text); });
        host.addOnWarnMessageListener([this](int flashId, CAtlString text) { hear("warn", flashId, text); });
    }
    void hear(const char* kind, int flashId, const CAtlString& text)
    {
        heard.push_back(
            std::string(kind) + " " + std::to_string(flashId) + " [" + familytest::utf8(text) + "]");
    }

    // Members are built in this order and destroyed in reverse, so the hub is there before the
    // manager and outlives it.
    CProbeHub hub;
    CDebugMessageEventManager manager;
    std::vector<std::string> heard;
};

TEST_F(DebugMessageFamily, ComponentListsItsInterfaces)
{
    familytest::expectGuidList(static_cast<IDebugMessageHostComponent*>(manager.getComponent().get()),
        UUID_IDebugMessageHostComponent, "idebugmessagehostcomponents", UUID_IDebugMessageLibComponent,
        "idebugmessagelibcomponents");
    EXPECT_EQ(1u, manager.getEventCount());
}

TEST_F(DebugMessageFamily, CommandWordSelectsTheMessage)
{
    // The object name selects the delegate in any case but as a whole word: "alerts" and "debug"
    // leave no line. The text goes through untouched, even when it is empty or broken markup.
    hub->FSCommand(3, L"TRACE", L"short");
    hub->FSCommand(4, L"Warn", L"<b>not parsed</b> & <");
    hub->FSCommand(3, L"alert", L"");
    hub->FSCommand(5, L"alerts", L"x");
    hub->FSCommand(5, L"debug", L"x");
    hub->FSCommand(6, L"alert", L"\u2713");
    EXPECT_EQ((std::vector<std::string> { "trace 3 [short]", "warn 4 [<b>not parsed</b> & <]", "alert 3 []",
                  "alert 6 [\xE2\x9C\x93]" }),
        heard);
}

// Not XML: a text held to the same size as every content command.
TEST_F(DebugMessageFamily, TextIsBoundedByTheCommandCap)
{
    const CAtlString largest(L'a', int(CFlashCommandText::MaxBytes));
    const CAtlString larger(L'a', int(CFlashCommandText::MaxBytes) + 1);
    // Three bytes each in UTF-8: over the cap in fewer characters.
    const CAtlString wide(wchar_t(0x2713), int(CFlashCommandText::MaxBytes / 3) + 1);
    std::vector<int> lengths;
    manager.getComponent()->addOnTraceMessageListener(
        [&lengths](int, CAtlString text) { lengths.push_back(text.GetLength()); });
    hub->FSCommand(1, L"trace", largest);
    hub->FSCommand(1, L"trace", larger);
    hub->FSCommand(1, L"trace", wide);
    // One length is left: a text over the cap is dropped whole, not cut to fit.
    EXPECT_EQ(std::vector<int> { int(CFlashCommandText::MaxBytes) }, lengths);
}

TEST_F(DebugMessageFamily, IndexOutsideTheListenersThrows)
{
    CDebugMessageComponent& host = *manager.getComponent();
    // One listener each from SetUp: index 0 is the first of each delegate.
    EXPECT_EQ(1, host.addOnAlertMessageListener([](int, CAtlString) {}));
    // An index is valid from 0 up to the number of listeners added, exclusive. Warn and trace have
    // one listener each, so 1 throws; alert has two by now, so 1 would be accepted and 2 throws.
    EXPECT_THROW(host.removeOnAlertMessageListener(-1), std::exception);
    EXPECT_THROW(host.blockOnWarnMessage(1), std::exception);
    EXPECT_THROW(host.unblockOnTraceMessage(1), std::exception);
    EXPECT_THROW(host.blockOnAlertMessage(2), std::exception);
    host.removeOnTraceMessageListener(0);
    // A removed listener's index stays within the checked range, so removing or blocking it again
    // does nothing instead of throwing.
    EXPECT_NO_THROW(host.removeOnTraceMessageListener(0));
    EXPECT_NO_THROW(host.blockOnTraceMessage(0));
    hub->FSCommand(1, L"trace", L"gone");
    host.blockOnWarnMessage(0);
    hub->FSCommand(1, L"warn", L"blocked");
    host.unblockOnWarnMessage(0);
    hub->FSCommand(1, L"warn", L"back");
    EXPECT_EQ(std::vector<std::string> { "warn 1 [back]" }, heard);
}

TEST(DebugMessageIndexes, FirstListenerOfEachDelegateGetsZero)
{
    CDebugMessageEventManager manager;
    CDebugMessageComponent& host = *manager.getComponent();
    EXPECT_EQ(0, host.addOnAlertMessageListener([](int, CAtlString) {}));
    EXPECT_EQ(0, host.addOnTraceMessageListener([](int, CAtlString) {}));
    EXPECT_EQ(0, host.addOnWarnMessageListener([](int, CAtlString) {}));
    EXPECT_THROW(host.removeOnWarnMessageListener(1), std::exception);
}

TEST_F(DebugMessageFamily, NoComponentUnderTheLibraryGuidChangesNothing)
{
    // The listeners are still attached to the component; taking it out of the registry is enough
    // to keep the command from reaching them.
    ServiceBroker::GetInstance()->unregisterComponent(manager.getComponent().get());
    hub->FSCommand(1, L"trace", L"x");
    EXPECT_TRUE(heard.empty());
}

} // namespace
