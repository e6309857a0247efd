// In a process whose host never set the scripting switch, content commands
// reach no scripting service. (A process of its own: a switch once set
// cannot be unset.)

#include "COrvanFeatureEnabler.h"
#include "ProbeHub.h"
#include "RecordingScriptService.h"
#include "ScriptingEventManager.h"

#include <gtest/gtest.h>

TEST(ScriptingSwitchUnset, CommandsReachNoService)
{
    ASSERT_FALSE(COrvanFeatureEnabler::Instance()->IsEnabled(CScriptingEvent::FeatureSwitch));
    CProbeHub hub;
    CScriptingEventManager manager;
    CRecordingScriptService service;
    manager.registerEvent(1, L"runner", L"out", L"1.0");
    hub->FSCommand(1, L"runner", L"<execute>go()</execute>");
    hub->FSCommand(1, L"runner", L"<loadscript>go()</loadscript>");
    hub->FSCommand(1, L"runner", L"<EXECUTE><![CDATA[go()]]></EXECUTE>");
    EXPECT_TRUE(service.calls.empty());
}
