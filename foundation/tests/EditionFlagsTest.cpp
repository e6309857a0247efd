/*
 * Checks the edition switches and the store of named features, both of which keep their state for
 * the whole process. The fixture resets the edition after each test but not the features, so a
 * name set in one test stays set for later ones in the same process. The unknown-name test
 * therefore needs a name that no other test here sets.
 */
#include "COrvanFeatureEnabler.h"
#include "CScrivletEditionHelper.h"
#include "FreshProcess.h"

#include <gtest/gtest.h>

namespace {

// Puts the edition back as a process starts, whatever a test left.
class EditionFlagsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CScrivletEditionHelper::SetScrivletStudentMode(false);
        CScrivletEditionHelper::SetScrivletStudentUSBMode(false);
        CScrivletEditionHelper::SetScrivletStudentUSBInstallDirectory(COrvanDirectoryPath());
    }
};

} // namespace

TEST_F(EditionFlagsTest, EditionDefaultsToOff)
{
    // Earlier tests may have written the switches, and TearDown writes the very values expected
    // here, so only a new process shows the true starting state.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        EXPECT_FALSE(CScrivletEditionHelper::IsScrivletStudentMode());
        EXPECT_FALSE(CScrivletEditionHelper::IsScrivletStudentUSBMode());
        EXPECT_TRUE(CScrivletEditionHelper::GetScrivletStudentUSBInstallDirectory().IsEmptyPath());
    });
}

TEST_F(EditionFlagsTest, SwitchesAreIndependent)
{
    CScrivletEditionHelper::SetScrivletStudentUSBMode(true);
    // Mixed separators and a trailing backslash go in; the path must come back with forward
    // slashes and no separator at the end.
    CScrivletEditionHelper::SetScrivletStudentUSBInstallDirectory(
        COrvanDirectoryPath(L"/media/usb\\Scrivlet\\"));
    EXPECT_TRUE(CScrivletEditionHelper::IsScrivletStudentUSBMode());
    EXPECT_FALSE(CScrivletEditionHelper::IsScrivletStudentMode()); // USB mode does not imply student mode
    EXPECT_EQ(CScrivletEditionHelper::GetScrivletStudentUSBInstallDirectory().GetDirectoryPathString(),
        CAtlString(L"/media/usb/Scrivlet"));

    // Turning the flag off does not clear the folder.
    CScrivletEditionHelper::SetScrivletStudentUSBMode(false);
    EXPECT_FALSE(CScrivletEditionHelper::IsScrivletStudentUSBMode());
    EXPECT_FALSE(CScrivletEditionHelper::GetScrivletStudentUSBInstallDirectory().IsEmptyPath());

    CScrivletEditionHelper::SetScrivletStudentMode(true);
    EXPECT_TRUE(CScrivletEditionHelper::IsScrivletStudentMode());
    EXPECT_FALSE(CScrivletEditionHelper::IsScrivletStudentUSBMode());
}

TEST_F(EditionFlagsTest, FeatureEnablerIsOneProcessWideInstance)
{
    const auto first = COrvanFeatureEnabler::Instance();
    ASSERT_TRUE(first);
    // The first pointer is still held, so equal addresses mean one shared object and not reused
    // memory.
    EXPECT_EQ(first.get(), COrvanFeatureEnabler::Instance().get());
}

TEST_F(EditionFlagsTest, UnknownNameIsOffAndLeavesValueAlone)
{
    auto features = COrvanFeatureEnabler::Instance();
    // The 42 is a marker that a failed lookup must leave in place.
    boost::any value = 42;
    EXPECT_FALSE(features->IsEnabled(L"neverSet", value));
    ASSERT_EQ(value.type(), typeid(int));
    EXPECT_EQ(boost::any_cast<int>(value), 42);
    EXPECT_FALSE(features->IsEnabled(L"neverSet"));
}

TEST_F(EditionFlagsTest, NamesAreCaseSensitiveAndLastSetWins)
{
    auto features = COrvanFeatureEnabler::Instance();
    features->SetEnabled(L"browser", true, boost::any());
    EXPECT_TRUE(features->IsEnabled(L"browser"));
    EXPECT_FALSE(features->IsEnabled(L"Browser"));

    features->SetEnabled(L"extensionDeveloperMode", true, CAtlString(L"first"));
    features->SetEnabled(L"extensionDeveloperMode", false, CAtlString(L"second"));
    boost::any value;
    // The stored value is handed out even though the feature is off, and the second call has
    // replaced both flag and value.
    EXPECT_FALSE(features->IsEnabled(L"extensionDeveloperMode", value));
    ASSERT_EQ(value.type(), typeid(CAtlString));
    EXPECT_EQ(boost::any_cast<CAtlString>(value), CAtlString(L"second"));

    // An empty stored value replaces what the caller's value held.
    boost::any replaced = 7;
    EXPECT_TRUE(features->IsEnabled(L"browser", replaced));
    EXPECT_TRUE(replaced.empty());
}
