// The Flash object with the test plug-in on the private X server: the
// factory's choice, the player commands and pointer input as the plug-in
// sees them.

#include "CFakeFlashContainer.h"
#include "CNSPluginHostFlashContainer.h"
#include "CoAnnotationFlash.h"
#include "CreateFlashCtrl.h"
#include "FlashObjectTestObjects.h"
#include "GXGraphicsContext.h"
#include "PluginInstanceFixture.h"
#include "RecordingResource.h"
#include "TestWorkingSet.h"
#include "libEnhancedFlash.h"

#include <QImage>
#include <QX11Info>

#include <boost/make_shared.hpp>

#include <memory>
#include <vector>

namespace {

// Runs the whole object against a real plug-in container. Commands, pointer input and drawing go
// in through the object's own methods, and the checks read the plug-in's event log or the drawn
// pixels.
class CoAnnotationFlashPlugin : public PluginInstanceFixture {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp at once and the test body is not run, so nothing below needs
        // to allow for a platform other than X11.
        if (!QX11Info::isPlatformX11())
            GTEST_SKIP() << "no X server";
        PluginInstanceFixture::SetUp();
        EnhancedFlash::Initialize();
        ASSERT_TRUE(FlashObjectTestWrite(moviePath, FlashObjectTestMovie(200, 100)));
        // Switched on so that the check for no player messages means something. The scope member
        // was built before SetUp and puts the earlier value back.
        CoAnnotationFlash::m_bShowFlashUpgradeMsg = true;
    }
    // The object is given a pointer to the fixture's working set, so it has to be destroyed within
    // the test.
    std::unique_ptr<TestFlashObject> MakeObject()
    {
        auto object = std::make_unique<TestFlashObject>(&workingSet);
        object->SetMovie(COrvanFilePath(FlashObjectTestText(moviePath)), CAtlString(L"lesson.swf"));
        return object;
    }

    boost::shared_ptr<RecordingResource> provider = boost::make_shared<RecordingResource>();
    // Declared after the provider because it is initialised from it; members are destroyed in
    // reverse order, so the globals are restored first.
    FlashObjectTestScope scope { provider };
    mosaiq::test::TestWorkingSet workingSet;
};

TEST_F(CoAnnotationFlashPlugin, AGoodPluginGivesThePluginContainer)
{
    auto object = MakeObject();
    // Starts as the opposite of the expected answer, so a factory that leaves the flag alone fails
    // the test. The placeholder test does the same with false.
    bool isFake = true;
    std::unique_ptr<IFlashInterface> container(CreateFlashCtrl(object.get(), isFake));
    EXPECT_FALSE(isFake);
    ASSERT_NE(nullptr, dynamic_cast<CNSPluginHostFlashContainer*>(container.get()));
    EXPECT_EQ(9, container->InstalledFlashVersion());
    container.reset();

    EXPECT_EQ(S_OK, object->CreateFlashPlugin());
    EXPECT_TRUE(provider->playerMessages().empty());
    object->HookUpControls(nullptr);
    EXPECT_TRUE(object->IsHookedUp());
}

TEST_F(CoAnnotationFlashPlugin, APluginThatFailsToLoadGivesThePlaceholder)
{
    for (const char* variant : { "initfails", "noinit" }) {
        // The variant must be chosen before the factory is called, since that is when the plug-in
        // gets loaded.
        UsePlugin(variant);
        auto object = MakeObject();
        bool isFake = false;
        std::unique_ptr<IFlashInterface> container(CreateFlashCtrl(object.get(), isFake));
        EXPECT_TRUE(isFake) << variant;
        ASSERT_NE(nullptr, dynamic_cast<CFakeFlashContainer*>(container.get())) << variant;
        // The placeholder reports version 0, where the container with a working plug-in reports 9.
        EXPECT_EQ(0, container->InstalledFlashVersion()) << variant;
    }
}

// What the plug-in saw of each command (calls of its script methods and
// focus events); right-button messages and the menu do not reach it.
TEST_F(CoAnnotationFlashPlugin, CommandsReachThePlugin)
{
    // One step: the command code, the exact log lines it must cause, and whether the container is
    // active afterwards. All steps run on the same object, so their order matters: code 7 yields a
    // Play only because the movie was playing when the code 1 before it stopped it, and code 8
    // undoes the inactive state left by code 9.
    struct Row {
        int code;
        QStringList seen;
        bool active;
    };
    const std::vector<Row> rows {
        { 0, {}, true },
        { 1, { "focus 10", "invoke IsPlaying", "invoke StopPlay" }, true },
        { 2, { "invoke Play" }, true },
        { 3, { "invoke Rewind", "invoke Play" }, true },
        { 4, {}, true }, // the test plug-in has no "Forward"
        { 5, { "invoke Rewind", "invoke Play" }, true },
        { 6, {}, true },
        { 9, {}, false },
        { 8, {}, true },
        { 1, { "focus 10", "invoke IsPlaying", "invoke StopPlay" }, true },
        { 7, { "invoke Play" }, true }, // it played when paused
        { 10, {}, true },
    };
    auto object = MakeObject();
    ASSERT_EQ(S_OK, object->CreateFlashPlugin());
    object->HookUpControls(nullptr);
    ASSERT_TRUE(object->IsHookedUp());
    auto* container = dynamic_cast<CNSPluginHostFlashContainer*>(object->GetFlashContainer());
    ASSERT_NE(nullptr, container);
    // Lets the events of the hookup arrive first, so that they are not counted for the first
    // command.
    Spin(50);
    // Other kinds of log lines, such as those for window changes, may appear between the commands
    // and are left out of the comparison.
    const QRegExp watched(QStringLiteral("^(invoke|focus) "));
    for (const Row& row : rows) {
        // The log only grows during the loop, so its length marks where the lines of this command
        // begin.
        const int before = Events().size();
        object->IssueFlashCommand(static_cast<eFlashCmd>(row.code));
        Spin(20);
        EXPECT_EQ(row.seen, Events().mid(before).filter(watched)) << row.code;
        EXPECT_EQ(row.active, container->IsActive()) << row.code;
    }
}

// Input in document coordinates reaches the plug-in as X events in the
// object's pixels.
TEST_F(CoAnnotationFlashPlugin, PointerInputReachesThePlugin)
{
    auto object = MakeObject();
    ASSERT_EQ(S_OK, object->CreateFlashPlugin());
    // The rectangle has the movie's size and the zoom is 1, so document coordinates equal plug-in
    // pixels apart from rounding.
    object->put_RawPosition(RectF(0, 0, 200, 100));
    object->HookUpControls(nullptr);
    ASSERT_TRUE(object->IsHookedUp());
    Spin(50);
    const QRegExp pointer(QStringLiteral("^pointer "));
    int before = Events().size();
    object->OnMouseMove(0, PointF(10.4f, 20.6f), 1.0f);
    Spin(20);
    // 6 is X11's motion event; 4 and 5 below are button press and release. The position is
    // rounded, not cut off: 10.4 becomes 10 and 20.6 becomes 21.
    EXPECT_EQ(QStringList { QStringLiteral("pointer 6 10 21") }, Events().mid(before).filter(pointer));
    before = Events().size();
    object->OnLButtonDown(0, PointF(30.0f, 40.0f), 1.0f);
    object->OnLButtonUp(0, PointF(30.0f, 40.0f), 1.0f);
    Spin(20);
    const QStringList presses { QStringLiteral("pointer 4 30 40 button 1"),
        QStringLiteral("pointer 5 30 40 button 1") };
    EXPECT_EQ(presses, Events().mid(before).filter(pointer));
}

// The plug-in's picture reaches the page through the object's draw: the
// test plug-in paints four quadrants.
TEST_F(CoAnnotationFlashPlugin, DrawingShowsThePluginsPicture)
{
    auto object = MakeObject();
    ASSERT_EQ(S_OK, object->CreateFlashPlugin());
    object->put_RawPosition(RectF(0, 0, 200, 100));
    object->HookUpControls(nullptr);
    ASSERT_TRUE(object->IsHookedUp());
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    // The plug-in paints in its own time, so drawing is repeated until the bottom right quadrant
    // turns green. After 100 tries of 20 ms the loop gives up and the checks below report what is
    // missing.
    for (int attempt = 0; attempt < 100; ++attempt) {
        Spin(20);
        // Blackened on each try, so that pixels left by an earlier one cannot pass for a new
        // picture.
        image.fill(Qt::black);
        auto gc = boost::make_shared<GXGraphicsContext>(&image);
        object->AdviseInvalidateRect(nullptr, false);
        object->DrawAnnotation(gc, RectF(0, 0, 200, 100), false, 1.0f);
        // The context is given up before the image it draws into is read.
        gc.reset();
        if (image.pixel(150, 75) == qRgb(0, 255, 0))
            break;
    }
    // Saved before the colours are checked, so the picture is there to look at when a check fails.
    const QByteArray folder = qgetenv("MOSAIQ_FLASH_SHOTS");
    if (!folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/flash_plugin.png"));
    EXPECT_EQ(qRgb(0x10, 0x20, 0x30), image.pixel(50, 25));
    EXPECT_EQ(qRgb(0xFF, 0xFF, 0xFF), image.pixel(150, 25));
    // The points are the centres of the four 100 x 50 quadrants. This one differs from white by
    // one step of blue, so the comparison also shows that colours arrive unchanged.
    EXPECT_EQ(qRgb(0xFF, 0xFF, 0xFE), image.pixel(50, 75));
    EXPECT_EQ(qRgb(0x00, 0xFF, 0x00), image.pixel(150, 75));
}

} // namespace
