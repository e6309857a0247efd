/*
 * Pins the constant texts and the places derived from them. The constants hold plain paths, while
 * the getters put the system root in front, which an environment variable supplies. The last test
 * changes that variable for the whole process and restores it, so that later tests stay below
 * their own root.
 */
#include "Defaults.h"
#include "ConfigurationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace configtest;

namespace {

TEST(DefaultsTest, ConstantsKeepTheirTexts)
{
    EXPECT_EQ(text(Defaults::TEMP_KEY), "Software/Orvan Technologies/Mosaiq/Temp");
    EXPECT_EQ(text(Defaults::GALLERY_COLLECTION_EXTENTION), ".gallerycollection");
    EXPECT_EQ(text(Defaults::KNOWN_LANGUAGES_FILE), "knownlanguages.xml");
    EXPECT_EQ(text(Defaults::GALLERY_PATH), "/opt/Orvan Technologies/Scrivlet Galleries");
    EXPECT_EQ(
        text(Defaults::CONFIGURATION_PATH), "/opt/Orvan Technologies/Scrivlet Galleries/Configurations");
    // The temporary folder does not follow the system root: it is /tmp even while the tests run
    // with a root set.
    EXPECT_EQ(text(Defaults::GetTempDirectoryPath().GetDirectoryPathString()), "/tmp");
}

// The test main sets the system root, so no test reaches the real /opt or /etc.
TEST(DefaultsTest, FixedPlacesLieBelowTheTestsSystemRoot)
{
    const std::string root = mosaiq::test::systemRootDir().toStdString();
    EXPECT_EQ(text(Defaults::GetSystemRoot()), root);
    EXPECT_EQ(text(Defaults::GetGalleryPath()), root + "/opt/Orvan Technologies/Scrivlet Galleries");
    EXPECT_EQ(text(Defaults::GetConfigurationPath()),
        root + "/opt/Orvan Technologies/Scrivlet Galleries/Configurations");
    EXPECT_EQ(text(Defaults::GetOrvanPath()), root + "/opt/Orvan Technologies");
    EXPECT_EQ(text(Defaults::GetSystemSettingsPath()), root + "/etc/xdg");
    EXPECT_EQ(Defaults::GetSystemSettingsPath(), CAtlString(mosaiq::test::systemConfigDir()));
}

TEST(DefaultsTest, OnlyAnAbsoluteFolderMovesThePlaces)
{
    // Copied into a string at once, because a later setenv or unsetenv may invalidate the pointer
    // from getenv.
    const std::string saved = std::getenv(Defaults::SYSTEM_ROOT_VARIABLE);
    // Empty and relative values are ignored, "/" adds nothing, and slashes at the end are cut:
    // "/stage//" gives "/stage/opt/...".
    const struct {
        const char* value; // null: unset
        const char* gallery;
    } cases[] = {
        { nullptr, "/opt/Orvan Technologies/Scrivlet Galleries" },
        { "", "/opt/Orvan Technologies/Scrivlet Galleries" },
        { "/", "/opt/Orvan Technologies/Scrivlet Galleries" },
        { "relative/root", "/opt/Orvan Technologies/Scrivlet Galleries" },
        { "/stage//", "/stage/opt/Orvan Technologies/Scrivlet Galleries" },
        { "/st age", "/st age/opt/Orvan Technologies/Scrivlet Galleries" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv(Defaults::SYSTEM_ROOT_VARIABLE, c.value, 1);
        else
            unsetenv(Defaults::SYSTEM_ROOT_VARIABLE);
        // The getter has to look at the variable on each call; a remembered root would repeat the
        // first case's answer.
        EXPECT_EQ(text(Defaults::GetGalleryPath()), c.gallery);
    }
    setenv(Defaults::SYSTEM_ROOT_VARIABLE, saved.c_str(), 1);
}

} // namespace
