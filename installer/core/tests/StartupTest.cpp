#include "Startup.h"

#include "CAuthentication.h"
#include "Output.h"

#include <QString>
#include <gtest/gtest.h>
#include <vector>

// Platforms that draw for nobody count as no display for windows that wait
// on a person; the caller's platform options do not hide the name.
TEST(StartupTest, PlatformsWithoutAScreen)
{
    const struct {
        const char* platform;
        bool withoutScreen;
    } cases[] = {
        { "offscreen", true },
        { "offscreen:fontengine=freetype", true },
        { "minimal", true },
        { "MinimalEGL", true },
        { "xcb", false },
        { "wayland", false },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.platform);
        EXPECT_EQ(IsPlatformWithoutScreen(QString::fromLatin1(c.platform)), c.withoutScreen);
    }
}

// Without any elevation tool the run says so in a box and ends with 1; any
// other result of the elevated run is its exit code, with no box.
TEST(StartupTest, NoElevationToolIsShownAndEndsWithOne)
{
    std::vector<AfxMessageBoxRequest> boxes;
    const AfxMessageBoxPresenter previous = Output::SetPresenter([&](const AfxMessageBoxRequest& request) {
        boxes.push_back(request);
        return 0;
    });
    EXPECT_EQ(ElevatedRunResult(CAuthentication::kNoElevationTool), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, AfxMessageBoxRequest::Critical);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Mosaiq"));
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("kdesu, gksudo or sudo")))
        << boxes[0].text.toStdString();
    for (const int code : { 0, 7, 255 })
        EXPECT_EQ(ElevatedRunResult(code), code);
    EXPECT_EQ(boxes.size(), 1u);
    Output::SetPresenter(previous);
}
