/*
 * Follows the traffic between a host window and its plug-in instance: start arguments, URL
 * requests and their streams, scripts, commands and variables. A test first sets environment
 * variables that tell the plug-in what to request or run, then calls Make(), and reads the log or
 * what the parent received. URLs in TESTPLUGIN_REQUESTS are separated by bars, and the first one
 * has notify data 1, the second 2 and so on. Streams, commands and early state values are put off
 * to the event loop, so tests look both right after the call and again after the loop has run.
 */
#include "PluginInstanceFixture.h"

#include "npn.h"

#include <QSettings>

namespace {

class NSPluginHostWndStreams : public PluginInstanceFixture {
protected:
    // Reason and notify data of each finished request, by notify data.
    QMap<int, int> Reasons() const
    {
        // In "urlnotify 0 1 path" field 1 is the reason and field 2 the notify data. The data is
        // the key, so the size of the map is the number of different requests that have finished.
        QMap<int, int> reasons;
        for (const QString& line : EventsStarting(QStringLiteral("urlnotify "))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            reasons.insert(parts.value(2).toInt(), parts.value(1).toInt());
        }
        return reasons;
    }
};

TEST_F(NSPluginHostWndStreams, NewInstanceGetsTheNinePairs)
{
    auto window = Make();
    const QStringList events = Events();
    EXPECT_TRUE(events.contains(QStringLiteral("new application/x-shockwave-flash 1 9 nosaved")));
    // The lists are compared as a whole, so the order of the pairs counts as well as their values.
    const QStringList expected
        = { QStringLiteral("arg SRC=file://") + moviePath, QStringLiteral("arg WIDTH=100%"),
              QStringLiteral("arg HEIGHT=100%"), QStringLiteral("arg TYPE=application/x-shockwave-flash"),
              QStringLiteral("arg allowScriptAccess=always"), QStringLiteral("arg align=middle"),
              QStringLiteral("arg allowFullScreen=true"), QStringLiteral("arg scale=default"),
              QStringLiteral("arg wmode=opaque") };
    EXPECT_EQ(EventsStarting(QStringLiteral("arg ")), expected);
    EXPECT_EQ(EventsStarting(QStringLiteral("setwindow 200 100 2")).size(), 1);
    // Dropping the window must end the instance at once; the log is read without running the event
    // loop.
    window.reset();
    EXPECT_TRUE(Events().contains(QStringLiteral("destroy")));
}

TEST_F(NSPluginHostWndStreams, MovieComesInChunksOnALaterTurn)
{
    // Must be set before Make(), as the plug-in sends its requests while the instance is being
    // created.
    qputenv("TESTPLUGIN_REQUESTS", QFile::encodeName(QStringLiteral("file://") + moviePath));
    auto window = Make();
    // Never inside the plug-in's own call.
    EXPECT_TRUE(EventsStarting(QStringLiteral("newstream")).isEmpty());
    // urlnotify closes a request, so once it is in the log the stream's other events are there
    // too.
    ASSERT_TRUE(WaitUntil([&] { return !EventsStarting(QStringLiteral("urlnotify")).isEmpty(); }));
    const QStringList streams = EventsStarting(QStringLiteral("newstream"));
    ASSERT_EQ(streams.size(), 1);
    // The file's own size, not a fixed length.
    EXPECT_TRUE(streams[0].contains(QStringLiteral(" 3000 1 1"))) << qPrintable(streams[0]);
    // The 3000 bytes go out in pieces of at most 1024, each starting where the last one ended:
    // 1024 + 1024 + 952.
    EXPECT_EQ(EventsStarting(QStringLiteral("write ")),
        QStringList({ QStringLiteral("write 0 1024"), QStringLiteral("write 1024 1024"),
            QStringLiteral("write 2048 952") }));
    EXPECT_EQ(
        EventsStarting(QStringLiteral("destroystream")), QStringList { QStringLiteral("destroystream 0") });
    EXPECT_EQ(EventsStarting(QStringLiteral("urlnotify")),
        QStringList { QStringLiteral("urlnotify 0 1 %1").arg(moviePath) });
}

TEST_F(NSPluginHostWndStreams, PluginNotReadyIsAskedAgain)
{
    struct Case {
        const char* writeReady;
        QStringList writes;
        int reason;
    };
    // Two answers of 0 only delay the stream: the three writes that follow are those of a plug-in
    // that is ready at once.
    const Case cases[] = {
        { "0,0,1024", { "write 0 1024", "write 1024 1024", "write 2048 952" }, NPRES_DONE },
        // Never ready: a network error once the plug-in took nothing for 2 s.
        { "0", {}, NPRES_NETWORK_ERR },
    };
    for (const Case& c : cases) {
        // Both cases use the same log, and a urlnotify left from the first would end the second
        // wait at once.
        QFile::remove(log);
        qputenv("TESTPLUGIN_WRITEREADY", c.writeReady);
        qputenv("TESTPLUGIN_REQUESTS", QFile::encodeName(QStringLiteral("file://") + moviePath));
        auto window = Make();
        // The limit must be well above the 2 s after which the host gives up.
        ASSERT_TRUE(WaitUntil([&] { return !EventsStarting(QStringLiteral("urlnotify")).isEmpty(); }, 6000))
            << c.writeReady;
        EXPECT_EQ(EventsStarting(QStringLiteral("write ")), c.writes) << c.writeReady;
        // The default of -1 keeps a missing entry from passing as NPRES_DONE, which is 0.
        EXPECT_EQ(Reasons().value(1, -1), c.reason) << c.writeReady;
        EXPECT_EQ(EventsStarting(QStringLiteral("destroystream")),
            QStringList { QStringLiteral("destroystream %1").arg(c.reason) });
    }
}

TEST_F(NSPluginHostWndStreams, ScriptUrls)
{
    // The URL parser escapes the braces of the third (a syntax error); the
    // fourth runs until the engine's time limit.
    qputenv("TESTPLUGIN_REQUESTS",
        "javascript:window.location|javascript:'a'+'b'|javascript:while(1){}|javascript:for(;;);");
    auto window = Make();
    // The long limit leaves time for the endless script to be stopped; all four requests must
    // finish, failed ones included.
    ASSERT_TRUE(WaitUntil([&] { return Reasons().size() == 4; }, 8000));
    const QStringList writes = EventsStarting(QStringLiteral("write "));
    // The location read by the script is the request's own text placed below the movie folder.
    const QString location = movieFolder + QStringLiteral("/javascript:window.location");
    // Four requests but two writes: the scripts that fail send no data.
    ASSERT_EQ(writes.size(), 2);
    // The length is counted in UTF-8 bytes, not in characters, which differs as soon as the
    // folder's name is not plain ASCII.
    EXPECT_EQ(writes[0], QStringLiteral("write 0 %1 %2").arg(location.toUtf8().size()).arg(location));
    EXPECT_EQ(writes[1], QStringLiteral("write 0 2 ab"));
    // Script streams are announced with length 0, even the two that go on to carry data.
    for (const QString& line : EventsStarting(QStringLiteral("newstream")))
        EXPECT_TRUE(line.contains(QStringLiteral(" text/plain 0 1 1"))) << qPrintable(line);
    // Scripts that fail or are stopped give an empty stream, failed.
    EXPECT_EQ(Reasons(),
        (QMap<int, int> {
            { 1, NPRES_DONE }, { 2, NPRES_DONE }, { 3, NPRES_NETWORK_ERR }, { 4, NPRES_NETWORK_ERR } }));
}

TEST_F(NSPluginHostWndStreams, FilesOnlyFromTheMovieFolder)
{
    // Each file has its own size, so the length of a write tells which file was read.
    WriteFile(movieFolder + QStringLiteral("/sibling.txt"), 10);
    ASSERT_TRUE(QDir().mkpath(movieFolder + QStringLiteral("/sub")));
    WriteFile(movieFolder + QStringLiteral("/sub/x.txt"), 11);
    WriteFile(root.filePath(QStringLiteral("outside.txt")), 12);
    // The link lies in the movie folder but its target does not, so a check of the name alone
    // would let it through.
    ASSERT_TRUE(
        QFile::link(root.filePath(QStringLiteral("outside.txt")), movieFolder + QStringLiteral("/link.txt")));
    // The same name in the current folder and the movie's.
    WriteFile(movieFolder + QStringLiteral("/both.txt"), 13);
    const QString current = QDir::currentPath();
    // With the current folder moved, a relative name resolved against it would find the 99 byte
    // both.txt instead of the 13 byte one.
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    WriteFile(root.filePath(QStringLiteral("both.txt")), 99);

    struct Case {
        const char* url;
        int reason;
    };
    const Case cases[] = {
        { "sibling.txt", NPRES_DONE },
        { "sub/x.txt", NPRES_DONE },
        { "../outside.txt", NPRES_NETWORK_ERR },
        { "/etc/hostname", NPRES_NETWORK_ERR },
        { "file:///etc/hostname", NPRES_NETWORK_ERR },
        { "link.txt", NPRES_NETWORK_ERR },
        { "both.txt", NPRES_DONE },
        { "missing.txt", NPRES_NETWORK_ERR },
    };
    QStringList urls;
    for (const Case& c : cases)
        urls << QString::fromUtf8(c.url);
    qputenv("TESTPLUGIN_REQUESTS", urls.join(QLatin1Char('|')).toUtf8());
    auto window = Make();
    // The result is kept and asserted only after the current folder is restored, since a failing
    // ASSERT returns at once and would leave later tests in the wrong folder.
    const bool finished = WaitUntil([&] { return Reasons().size() == int(std::size(cases)); });
    QDir::setCurrent(current);
    ASSERT_TRUE(finished);
    const QMap<int, int> reasons = Reasons();
    // Notify data starts at 1 and the table at 0, hence i + 1.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(reasons.value(i + 1), cases[i].reason) << cases[i].url;
    // Field 3 of the line is the announced size, and 13 is that of the movie folder's file.
    EXPECT_EQ(EventsStarting(QStringLiteral("newstream both.txt")).value(0).section(QLatin1Char(' '), 3, 3),
        QStringLiteral("13"));
    // Refused files are never read.
    for (const QString& line : EventsStarting(QStringLiteral("write ")))
        EXPECT_FALSE(line.section(QLatin1Char(' '), 2, 2) == QLatin1String("12")
            || line.section(QLatin1Char(' '), 2, 2) == QLatin1String("99"))
            << qPrintable(line);
}

TEST_F(NSPluginHostWndStreams, HugeUrlEndsAsFailed)
{
    // 102400 letters without a scheme. The request must still be answered with a failure, not
    // dropped silently, or a plug-in would wait for it forever.
    qputenv("TESTPLUGIN_REQUESTS", QByteArray(100 * 1024, 'a'));
    auto window = Make();
    ASSERT_TRUE(WaitUntil([&] { return !Reasons().isEmpty(); }));
    EXPECT_EQ(Reasons().value(1), NPRES_NETWORK_ERR);
}

TEST_F(NSPluginHostWndStreams, NothingReachesADestroyedInstance)
{
    qputenv("TESTPLUGIN_REQUESTS", QFile::encodeName(QStringLiteral("file://") + moviePath));
    // The delay has to be in place before Make(), so that the state set below is held back instead
    // of sent.
    QSettings().setValue(QStringLiteral("initPersistenceTimer"), 20);
    auto window = Make();
    EXPECT_EQ(window->SetVariable(7, CAtlString(L"state"), CAtlString(L"OnSetState:1")), 0);
    window->fscommand("late", "1");
    // Three things are pending at this point: the requested stream, the delayed state and the
    // command.
    window.reset();
    // Runs well past the delay of 20, so that a timer still alive would fire now and show in the
    // log.
    Spin(100);
    // Settings outlast the test, so the value is removed before an ASSERT can return early.
    QSettings().remove(QStringLiteral("initPersistenceTimer"));
    const QStringList events = Events();
    const int destroyed = events.indexOf(QStringLiteral("destroy"));
    ASSERT_GE(destroyed, 0);
    // Only the shutdown of the library may follow, when the last use of the host ends.
    for (int i = destroyed + 1; i < events.size(); ++i)
        EXPECT_EQ(events[i], QStringLiteral("shutdown"));
    EXPECT_TRUE(EventsStarting(QStringLiteral("newstream")).isEmpty());
    EXPECT_TRUE(EventsStarting(QStringLiteral("invoke")).isEmpty());
    EXPECT_TRUE(parent.commands.empty());
}

TEST_F(NSPluginHostWndStreams, PluginWithoutDestroy)
{
    // This variant offers no destroy function. Ending the instance still has to report success and
    // drop the pending request.
    UsePlugin("nodestroy");
    qputenv("TESTPLUGIN_REQUESTS", QFile::encodeName(QStringLiteral("file://") + moviePath));
    auto window = Make();
    EXPECT_EQ(window->DestroyPluginInstance(), NPERR_NO_ERROR);
    // The instance was already ended by hand above, so the window's own clean-up meets one that is
    // gone.
    window.reset();
    Spin(30);
    EXPECT_TRUE(EventsStarting(QStringLiteral("newstream")).isEmpty());
    EXPECT_FALSE(Events().contains(QStringLiteral("destroy")));
}

class NSPluginHostWndContent : public PluginInstanceFixture { };

TEST_F(NSPluginHostWndContent, CommandsArriveOnTheNextTurnInOrder)
{
    qputenv("TESTPLUGIN_SCRIPT", "SVKObj.fscommand('first', 'a\u00e9'); SVKObj._DoFSCommand('second', 2);");
    auto window = Make();
    ASSERT_TRUE(Events().contains(QStringLiteral("script ok")));
    EXPECT_TRUE(parent.commands.empty());
    // A single turn of the event loop has to deliver both commands.
    QCoreApplication::processEvents();
    const std::vector<std::pair<std::string, std::string>> expected
        = { { "first", "a\xc3\xa9" }, { "second", "2" } };
    EXPECT_EQ(parent.commands, expected);
}

TEST_F(NSPluginHostWndContent, ReadyFetchesTheScriptableObject)
{
    // The script deletes and overwrites SVKObj and then calls ready() on it again; "script ok"
    // shows that neither attempt took the object away.
    qputenv("TESTPLUGIN_SCRIPT",
        "if (SVKObj.ready() !== true) throw 1; delete SVKObj; SVKObj = 3; SVKObj.ready();");
    auto window = Make();
    EXPECT_TRUE(Events().contains(QStringLiteral("script ok")));
    EXPECT_EQ(parent.initialized, 2);
    // ready() reached the parent twice, but the scriptable object is asked for only once and then
    // kept.
    EXPECT_EQ(EventsStarting(QStringLiteral("scriptable")).size(), 1);
}

TEST_F(NSPluginHostWndContent, ReadyWithoutScriptableObjectIsIgnored)
{
    // Without a scriptable object the parent is not told that the content is ready, SetVariable
    // returns 1 and SendFlashCommand gives null.
    qputenv("TESTPLUGIN_NOSCRIPTABLE", "1");
    qputenv("TESTPLUGIN_SCRIPT", "SVKObj.ready();");
    auto window = Make();
    EXPECT_EQ(parent.initialized, 0);
    EXPECT_EQ(window->SetVariable(7, CAtlString(L"name"), CAtlString(L"value")), 1);
    EXPECT_EQ(window->SendFlashCommand("Play"), nullptr);
}

TEST_F(NSPluginHostWndContent, SetVariableAndTheDelayedState)
{
    QSettings().setValue(QStringLiteral("initPersistenceTimer"), 50);
    auto window = Make();
    // An empty value is refused with 1, and no call reaches the plug-in.
    EXPECT_EQ(window->SetVariable(7, CAtlString(L"name"), CAtlString(L"")), 1);
    // During the wait the OnSetState values are queued, and 0 here means accepted, not yet
    // delivered.
    EXPECT_EQ(window->SetVariable(7, CAtlString(L"state"), CAtlString(L"OnSetState:1")), 0);
    EXPECT_EQ(window->SetVariable(7, CAtlString(L"state"), CAtlString(L"OnSetState:2")), 0);
    EXPECT_EQ(window->SetVariable(7, CAtlString(L"name"), CAtlString(L"plain")), 0);
    // The plain variable was set last but is the only one delivered so far, as it does not wait
    // behind the queued states.
    EXPECT_EQ(EventsStarting(QStringLiteral("invoke")),
        QStringList { QStringLiteral("invoke SetVariable name plain") });
    ASSERT_TRUE(WaitUntil([&] { return EventsStarting(QStringLiteral("invoke")).size() == 3; }));
    // The queued states follow in the order they were set.
    EXPECT_EQ(EventsStarting(QStringLiteral("invoke")),
        QStringList({ QStringLiteral("invoke SetVariable name plain"),
            QStringLiteral("invoke SetVariable state OnSetState:1"),
            QStringLiteral("invoke SetVariable state OnSetState:2") }));
    // Once the wait is over, states go at once.
    EXPECT_EQ(window->SetVariable(7, CAtlString(L"state"), CAtlString(L"OnSetState:3")), 0);
    // No turn of the event loop lies between the call and this check, so the fourth call was made
    // directly.
    EXPECT_EQ(EventsStarting(QStringLiteral("invoke")).size(), 4);
    QSettings().remove(QStringLiteral("initPersistenceTimer"));
}

TEST_F(NSPluginHostWndContent, SendFlashCommand)
{
    auto window = Make();
    NPVariant* result = window->SendFlashCommand("Play");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type, NPVariantType_Bool);
    // The caller owns the result in two parts: this frees what the variant holds, and delete frees
    // the variant itself.
    NPN_ReleaseVariantValue(result);
    delete result;
    EXPECT_EQ(window->SendFlashCommand("NoSuchMethod"), nullptr);
    EXPECT_TRUE(Events().contains(QStringLiteral("invoke Play")));
}

TEST_F(NSPluginHostWndContent, PausedInstanceNeitherRedrawsNorEvaluates)
{
    auto window = Make();
    // NPRect lists top, left, bottom, right, so these numbers mean top 1, left 2, bottom 3 and
    // right 4, as checked below.
    NPRect rect = { 1, 2, 3, 4 };
    window->PauseFlashControl();
    EXPECT_TRUE(window->IsFlashPaused());
    window->ForceRedrawRect(&rect);
    EXPECT_TRUE(parent.invalidated.empty());
    NPObject* global = nullptr;
    // NPN_GetValue hands out a counted reference, which is released at the end of the test.
    ASSERT_EQ(NPN_GetValue(window->Instance(), NPNVWindowNPObject, &global), NPERR_NO_ERROR);
    NPString script = { "1", 1 };
    NPVariant result;
    EXPECT_FALSE(NPN_Evaluate(window->Instance(), global, &script, &result));
    window->ResumeFlashControl();
    window->ForceRedrawRect(&rect);
    // Exactly one entry: the redraw asked for during the pause was dropped, not saved up for
    // later.
    ASSERT_EQ(parent.invalidated.size(), 1u);
    EXPECT_EQ(parent.invalidated[0].left, 2);
    EXPECT_EQ(parent.invalidated[0].top, 1);
    EXPECT_EQ(parent.invalidated[0].right, 4);
    EXPECT_EQ(parent.invalidated[0].bottom, 3);
    NPN_ReleaseObject(global);
}

} // namespace
