// The plug-in container with the test plug-in on the private X server.

#include "CNSPluginHostFlashContainer.h"
#include "EnhancedFlashContainerTestObjects.h"
#include "FlashNumericHandwriting.h"
#include "NSPluginHostCtrl.h"
#include "NSPluginHostWnd.h"
#include "PluginInstanceFixture.h"
#include "libEnhancedFlash.h"

#include <QCryptographicHash>

#include <memory>
#include <vector>

namespace {

// An uncompressed movie of the given size in pixels with a red background.
QByteArray NSPluginContainerMovie(unsigned int width, unsigned int height)
{
    // Bits are collected from the top of each byte down, since the frame rectangle in an SWF
    // header is not aligned to bytes.
    std::vector<unsigned char> bits;
    int used = 0;
    auto put = [&](unsigned int value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used % 8 == 0)
                bits.push_back(0);
            if (value >> i & 1)
                bits.back() |= static_cast<unsigned char>(0x80 >> (used % 8));
            ++used;
        }
    };
    // The field width of 15 bits comes first in 5 bits; with four fields this makes 65 bits,
    // padded to 9 bytes.
    put(15, 5);
    // Sides are stored in twips, so the 9 pixel wide movie used further down has a right edge of
    // 180.
    for (unsigned int field : { 0u, width * 20, 0u, height * 20 })
        put(field, 15);
    QByteArray movie("FWS\x0a\0\0\0\0", 8);
    movie.append(reinterpret_cast<const char*>(bits.data()), int(bits.size()));
    movie.append("\x00\x18\x01\x00", 4);
    movie.append("\x43\x02\xFF\x00\x00", 5); // background red
    for (int i = 0; i < 4; ++i)
        movie.append("\x40\x00", 2); // ShowFrame
    movie.append("\x00\x00", 2);
    // The length field covers the finished file and is patched last, in little-endian order.
    const int length = movie.size();
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = char(length >> (8 * i));
    return movie;
}

// Each test hooks a real container to the test plug-in and then reads the log of events that the
// plug-in writes. What the container claims is thus checked against what the plug-in saw.
class CNSPluginHostFlashContainerPlays : public PluginInstanceFixture {
protected:
    void SetUp() override
    {
        PluginInstanceFixture::SetUp();
        EnhancedFlash::Initialize();
        WriteMovie(moviePath, 200, 100);
    }
    // Returns void because ASSERT_TRUE can only be used in such a function. The file is closed on
    // return, so a container can open it straight away.
    static void WriteMovie(const QString& path, unsigned int width, unsigned int height)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(NSPluginContainerMovie(width, height));
    }
    // The EXPECT does not stop a failed hookup, so the container is returned in either case. It
    // points at the fixture's owner and must be gone before the fixture is.
    std::unique_ptr<CNSPluginHostFlashContainer> Hook(const QString& path)
    {
        auto container = std::make_unique<CNSPluginHostFlashContainer>(&owner);
        CSize size(0, 0);
        EXPECT_TRUE(container->HookupFlashControl(
            COrvanFilePath(CAtlString(path)), size, nullptr, RectF(0, 0, 200, 100)));
        return container;
    }
    QStringList Invokes() const { return EventsStarting(QStringLiteral("invoke")); }

    // 7 is the Flash ID that SetVariable has to be given to be accepted.
    RecordingFlashOwner owner { 7 };
};

TEST_F(CNSPluginHostFlashContainerPlays, ReadyAnnouncesTheHost)
{
    // Has to be set before Hook, which starts the plug-in instance.
    qputenv("TESTPLUGIN_SCRIPT", "SVKObj.ready();");
    auto container = Hook(moviePath);
    EXPECT_EQ(Invokes(),
        QStringList({ QStringLiteral("invoke SetVariable EnhancedFlashAwareHost true"),
            QStringLiteral("invoke SetVariable EnhancedFlashAwareHostLibraryVersion 1.0.1") }));
    // The movie's red background is the key in the content's form.
    EXPECT_EQ(0x0000FFu, container->GetTransparencyColor());
    // The same red in two byte orders: red is the low byte in the transparency colour and the high
    // byte here.
    EXPECT_EQ(0xFF0000u, container->BackgroundColor());
}

TEST_F(CNSPluginHostFlashContainerPlays, CommandsReachThePlugin)
{
    auto container = Hook(moviePath);
    EXPECT_EQ(S_OK, container->Play());
    EXPECT_EQ(S_OK, container->Stop());
    EXPECT_EQ(E_FAIL, container->StepForward()); // the plug-in has no such method
    EXPECT_EQ(S_OK, container->StepBack());
    // The failed StepForward leaves no line, and StepBack shows up as two calls, Rewind followed
    // by Play.
    EXPECT_EQ(Invokes(),
        QStringList({ QStringLiteral("invoke Play"), QStringLiteral("invoke StopPlay"),
            QStringLiteral("invoke Rewind"), QStringLiteral("invoke Play") }));
    EXPECT_EQ(E_FAIL, container->Loop());
    EXPECT_FALSE(container->IsLooping());
}

TEST_F(CNSPluginHostFlashContainerPlays, PauseAndResumeKeepWhetherItPlayed)
{
    auto container = Hook(moviePath);
    ASSERT_TRUE(container->IsPlaying());
    container->PauseFlashControl();
    EXPECT_TRUE(container->IsPaused());
    EXPECT_FALSE(container->IsPlaying());
    container->ResumeFlashControl();
    EXPECT_TRUE(container->IsPlaying());

    container->Stop();
    container->PauseFlashControl();
    container->ResumeFlashControl();
    EXPECT_FALSE(container->IsPlaying());
    // The single Play belongs to the first resume. The second resume came after Stop, so it had
    // nothing to restart. "invoke StopPlay" does not contain the filter text and is not counted.
    EXPECT_EQ(Invokes().filter(QStringLiteral("invoke Play")).size(), 1);
}

TEST_F(CNSPluginHostFlashContainerPlays, HookingTwiceAndVariables)
{
    auto container = Hook(moviePath);
    NSPluginHostWnd* first = container->Instance();
    ASSERT_NE(nullptr, first);
    CSize size(0, 0);
    // A second hookup reports success but keeps the instance and opens no further stream, so the
    // movie does not start over.
    EXPECT_TRUE(container->HookupFlashControl(COrvanFilePath(CAtlString(moviePath)), size, nullptr, RectF()));
    EXPECT_EQ(first, container->Instance());
    EXPECT_EQ(1, EventsStarting(QStringLiteral("newstream")).size());

    // 8 is not the owner's ID, so the call is refused before it gets to the plug-in.
    EXPECT_EQ(1, container->SetVariable(8, CAtlString(L"a"), CAtlString(L"b")));
    EXPECT_TRUE(Invokes().isEmpty());
    CNSPluginHostFlashContainer bare(&owner);
    // Here the ID is right, but the container was never hooked and has no plug-in to pass the
    // value to.
    EXPECT_EQ(1, bare.SetVariable(7, CAtlString(L"a"), CAtlString(L"b")));
}

TEST_F(CNSPluginHostFlashContainerPlays, TheSameSizeSendsNothing)
{
    auto container = Hook(moviePath);
    const int before = EventsStarting(QStringLiteral("setwindow")).size();
    container->ResizeInternalFlashControlToScreenPixels(CSize(300, 150));
    const int afterFirst = EventsStarting(QStringLiteral("setwindow")).size();
    // Only an increase is required, as the number of events for one change of size is not what is
    // tested. The repeat must then add none at all.
    EXPECT_GT(afterFirst, before);
    container->ResizeInternalFlashControlToScreenPixels(CSize(300, 150));
    EXPECT_EQ(afterFirst, EventsStarting(QStringLiteral("setwindow")).size());
}

TEST_F(CNSPluginHostFlashContainerPlays, ATinyMovieGetsNoStream)
{
    // The height is that of the other movies, so the width of 9 alone makes the difference: the
    // instance is created, but the movie is not streamed to it.
    WriteMovie(moviePath, 9, 100);
    auto container = Hook(moviePath);
    EXPECT_NE(nullptr, container->Instance());
    EXPECT_TRUE(EventsStarting(QStringLiteral("newstream")).isEmpty());
}

TEST_F(CNSPluginHostFlashContainerPlays, AListedDigestTakesNumbers)
{
    QFile file(moviePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Taken from the file itself, so the test still holds when the generated movie changes.
    const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
    SetFlashNumericHandwritingChecksums({ CAtlString(QString::fromLatin1(digest)) });
    auto container = Hook(moviePath);
    EXPECT_TRUE(container->UsesNumericHandwriting());
    // The list outlives the container and would affect later tests. The check above is an EXPECT,
    // so this line is reached even if it fails.
    SetFlashNumericHandwritingChecksums({});
}

TEST_F(CNSPluginHostFlashContainerPlays, NamesWithHashAndPercentPlay)
{
    // Unescaped in a URL, # would begin a fragment and %41 would be read as the letter A. Escaped,
    // the space becomes %20, # becomes %23 and % becomes %25, so "100%41" turns into "100%2541".
    const QString odd = movieFolder + QStringLiteral("/Quiz #3 100%41.swf");
    WriteMovie(odd, 200, 100);
    auto container = Hook(odd);
    const QStringList streams = EventsStarting(QStringLiteral("newstream"));
    ASSERT_EQ(1, streams.size());
    EXPECT_TRUE(streams[0].contains(QStringLiteral("Quiz%20%233%20100%2541.swf")))
        << streams[0].toStdString();
    // The whole file is served, not a network error.
    ASSERT_TRUE(WaitUntil([&] { return !EventsStarting(QStringLiteral("destroystream")).isEmpty(); }));
    // The number is the plug-in API's reason for ending a stream: 0 is done, 1 a network error.
    EXPECT_EQ(
        EventsStarting(QStringLiteral("destroystream")), QStringList { QStringLiteral("destroystream 0") });
}

TEST_F(CNSPluginHostFlashContainerPlays, TheLastContainerReleasesTheHost)
{
    auto first = Hook(moviePath);
    NSPluginHostCtrl* host = first->GetHostCtrlInstance();
    ASSERT_NE(nullptr, host);
    // Compared relative to this value, so the test does not depend on how many uses one container
    // accounts for.
    const int uses = host->GetCount();
    // This container is never hooked, which shows that asking for the host is enough to count as a
    // use.
    auto second = std::make_unique<CNSPluginHostFlashContainer>(&owner);
    EXPECT_EQ(host, second->GetHostCtrlInstance());
    EXPECT_EQ(uses + 1, host->GetCount());
    EXPECT_EQ(9, first->InstalledFlashVersion());
    second.reset();
    EXPECT_EQ(uses, host->GetCount());
    // The host pointer is not read after this line, because the last use that kept it is given up
    // here.
    first.reset();
    // The last use unloaded the plug-in: a new container loads it afresh.
    const int shutdowns = EventsStarting(QStringLiteral("shutdown")).size();
    CNSPluginHostFlashContainer again(&owner);
    EXPECT_EQ(1, again.GetHostCtrlInstance()->GetCount());
    // The count was taken before the new container existed, so a shutdown must have come from the
    // release above.
    EXPECT_GE(shutdowns, 1);
}

} // namespace
