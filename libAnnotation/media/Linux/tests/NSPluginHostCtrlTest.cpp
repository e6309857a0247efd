/*
 * Exercises how the plug-in host picks a library from a candidate list, checks it, loads it and
 * counts its users. The fixture copies prebuilt test plug-ins into a temporary folder, and the
 * plug-in writes what it is asked to do into the log named by TESTPLUGIN_LOG, which the tests read
 * back. Tests of NSPluginHostCtrlImpl build a host on the stack, so the end of its scope ends the
 * use; tests of NSPluginHostCtrl share one object and pair each Instance() with UnloadPlugin().
 * The candidate list and the environment are process-wide, so they are set before a host exists
 * and reset in TearDown.
 */
#include "NSPluginHostCtrl.h"
#include "JSContext.h"
#include "JSObject.h"
#include "NSPluginHostCtrlImpl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace {

// Plug-in files are copied out of the build tree into a folder that is
// neither the home folder nor writable by others.
class NSPluginHostCtrlLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works with
        // an unusable folder.
        ASSERT_TRUE(folder.isValid());
        // Owner bits only: a group or other write bit on a folder makes the host refuse what lies
        // below it, as EveryFolderOnTheWayMustBeTrusted shows.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        log = folder.filePath(QStringLiteral("events.log"));
        qputenv("TESTPLUGIN_LOG", QFile::encodeName(log));
    }
    void TearDown() override
    {
        // The list is static and would otherwise carry paths of this test's deleted folder into
        // the next test.
        NSPluginHostCtrlImpl::SetCandidatePaths({});
        qunsetenv("TESTPLUGIN_LOG");
    }
    // Gives a fresh copy of one variant, for example "good" as good-libflashplayer.so, and returns
    // its path. A failed copy is recorded as a test failure, but the path is still returned.
    QString Plugin(const char* variant)
    {
        const QString target
            = folder.filePath(QStringLiteral("%1-libflashplayer.so").arg(QLatin1String(variant)));
        // QFile::copy does not overwrite, so a second call for the same variant would fail without
        // this.
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(
            QStringLiteral(TESTPLUGIN_DIR "/testplugin_%1.so").arg(QLatin1String(variant)), target));
        return target;
    }
    // Returns the log so far, one entry per line in the order written. The log grows over the
    // whole test, and a log that does not exist yet counts as no events.
    QStringList Events()
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
    QString log;
};

TEST_F(NSPluginHostCtrlLoading, LoadCodesAndVersions)
{
    struct Case {
        const char* variant; // null: no candidate exists
        NPError error;
        bool loaded;
    };
    const Case cases[] = {
        { nullptr, NPERR_INVALID_PLUGIN_ERROR, false },
        { "noinit", NPERR_INCOMPATIBLE_VERSION_ERROR, false },
        { "nomime", NPERR_INCOMPATIBLE_VERSION_ERROR, false },
        { "initfails", NPERR_GENERIC_ERROR, false },
        { "good", NPERR_NO_ERROR, true },
    };
    for (const Case& c : cases) {
        const QString missing = folder.filePath(QStringLiteral("missing.so"));
        // The first candidate never exists, so the "good" case also shows that the search goes on
        // past a missing file.
        NSPluginHostCtrlImpl::SetCandidatePaths({ missing, c.variant ? Plugin(c.variant) : missing });
        NSPluginHostCtrlImpl host;
        EXPECT_EQ(host.LoadPlugin(), c.error) << (c.variant ? c.variant : "none");
        EXPECT_EQ(host.IsPluginLoaded(), c.loaded);
        // A plug-in that did not load is no plug-in: version 0.
        EXPECT_EQ(host.InstalledFlashVersion(), c.loaded ? 9 : 0);
        if (c.loaded)
            EXPECT_STREQ(host.GetMimeType(), "application/x-shockwave-flash");
        else
            EXPECT_EQ(host.GetMimeType(), nullptr);
    }
}

TEST_F(NSPluginHostCtrlLoading, ThePluginSeesTheBrowserTable)
{
    NSPluginHostCtrlImpl::SetCandidatePaths({ Plugin("good") });
    {
        // The inner scope ends the host before the log is read; otherwise the shutdown line would
        // not be there yet.
        NSPluginHostCtrlImpl host;
        ASSERT_TRUE(host.IsPluginLoaded());
        EXPECT_EQ(host.PluginFuncs().size, 120);
        EXPECT_EQ(host.PluginFuncs().version, 19);
        EXPECT_NE(host.PluginFuncs().newp, nullptr);
    }
    EXPECT_EQ(Events(),
        QStringList({ QStringLiteral("gtk_init null"), QStringLiteral("init 344 19 35 7 120"),
            QStringLiteral("shutdown") }));
    // The table is static, so it can still be read after the host above is gone.
    const NPNetscapeFuncs& funcs = NSPluginHostCtrlImpl::BrowserFuncs();
    EXPECT_EQ(funcs.getJavaEnv, nullptr);
    EXPECT_EQ(funcs.getintidentifier, nullptr);
    EXPECT_EQ(funcs.poppopupsenabledstate, nullptr);
    EXPECT_NE(funcs.setexception, nullptr);
    // Filled once: a second call leaves the table as it is.
    NPNetscapeFuncs before = funcs;
    NSPluginHostCtrlImpl::InitPluginCallbacks();
    // Comparing the bytes covers the whole table, not just the entries checked above.
    EXPECT_EQ(std::memcmp(&before, &funcs, sizeof before), 0);
}

TEST_F(NSPluginHostCtrlLoading, UntrustedCandidatesAreSkipped)
{
    const QString good = Plugin("good");
    const QString home = QDir::homePath();
    QDir(home).mkpath(QStringLiteral(".mozilla/plugins"));
    const QString inHome = home + QStringLiteral("/.mozilla/plugins/libflashplayer.so");
    QFile::copy(good, inHome);
    const QString linkToHome = folder.filePath(QStringLiteral("alternative-link"));
    QFile::link(inHome, linkToHome);
    const QString broken = folder.filePath(QStringLiteral("broken-link"));
    QFile::link(folder.filePath(QStringLiteral("nothing")), broken);
    QTemporaryDir open;
    const QString shared = open.filePath(QStringLiteral("libflashplayer.so"));
    QFile::copy(good, shared);
    // QFileDevice uses one hex digit each for owner, user, group and other, so 0x7777 lets
    // everyone write to the folder.
    QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777));

    // The good file comes last, so the host reaches it only if it turns down the four before it: a
    // file in the home folder, a link from outside that leads there, a link to nothing and a file
    // in a folder open to all.
    NSPluginHostCtrlImpl::SetCandidatePaths({ inHome, linkToHome, broken, shared, good });
    NSPluginHostCtrlImpl host;
    // Despite the method's name, the result is the path of the file itself.
    EXPECT_EQ(host.flashPluginDirectoryPath(), good);
    EXPECT_TRUE(host.IsPluginLoaded());
    EXPECT_FALSE(NSPluginHostCtrlImpl::IsTrustedPluginFile(shared));
    EXPECT_FALSE(NSPluginHostCtrlImpl::DefaultCandidatePaths()
                     .join(QLatin1Char('\n'))
                     .contains(QLatin1String(".mozilla")));
    QDir(home + QStringLiteral("/.mozilla")).removeRecursively();
}

// A Qt message handler is a plain function pointer and cannot capture, so the messages go to a
// global.
QStringList g_pluginHostWarnings;

void PluginHostWarningCatcher(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_pluginHostWarnings << message;
}

// A folder on the way that others may write could have swapped what lies
// below it: every folder up to the root counts, as for ssh's keys, and the
// refusal names the folder.
TEST_F(NSPluginHostCtrlLoading, EveryFolderOnTheWayMustBeTrusted)
{
    // Only this folder's mode changes. It is the grandparent of the file, so a check of the direct
    // parent alone would miss it.
    const QString shared = folder.filePath(QStringLiteral("shared"));
    const QString inner = shared + QStringLiteral("/inner");
    ASSERT_TRUE(QDir().mkpath(inner));
    const QString nested = inner + QStringLiteral("/libflashplayer.so");
    ASSERT_TRUE(QFile::copy(Plugin("good"), nested));
    const QFileDevice::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFileDevice::Permissions read
        = QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const struct {
        QFileDevice::Permissions mode;
        bool loads;
    } cases[] = {
        { own | read | QFile::WriteGroup, false },
        { own | read | QFile::WriteOther, false },
        { own | read, true },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(QFile::setPermissions(shared, c.mode));
        NSPluginHostCtrlImpl::SetCandidatePaths({ nested });
        g_pluginHostWarnings.clear();
        // The catcher is in place only while the host lives and is taken out before the checks
        // below.
        const QtMessageHandler previous = qInstallMessageHandler(PluginHostWarningCatcher);
        bool loaded = false;
        {
            NSPluginHostCtrlImpl host;
            loaded = host.IsPluginLoaded();
        }
        qInstallMessageHandler(previous);
        EXPECT_EQ(loaded, c.loads) << int(c.mode);
        // The warning is matched against the resolved path, as the temporary folder may itself be
        // reached through a link.
        const bool named
            = g_pluginHostWarnings.join(QLatin1Char('\n')).contains(QDir(shared).canonicalPath());
        EXPECT_EQ(named, !c.loads) << g_pluginHostWarnings.join(QLatin1Char('\n')).toStdString();
    }
    QFile::setPermissions(shared, own);
}

TEST_F(NSPluginHostCtrlLoading, UsesAreCountedAndTheLastOneShutsDown)
{
    NSPluginHostCtrlImpl::SetCandidatePaths({ Plugin("good") });
    // Each Instance() adds a use of the same object, so two calls give a count of 2.
    NSPluginHostCtrl* first = NSPluginHostCtrl::Instance();
    NSPluginHostCtrl* second = NSPluginHostCtrl::Instance();
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->GetCount(), 2);
    EXPECT_TRUE(first->IsPluginLoaded());
    EXPECT_EQ(first->InstalledFlashVersion(), 9);
    EXPECT_EQ(first->GetNPPluginFuncs().size, 120);
    static_assert(!std::is_destructible<NSPluginHostCtrl>::value, "only the last use ends the host");
    // The first release only lowers the count from 2 to 1; the log must show no shutdown until the
    // second one.
    EXPECT_EQ(first->UnloadPlugin(), nullptr);
    EXPECT_EQ(first->GetCount(), 1);
    EXPECT_EQ(Events().count(QStringLiteral("shutdown")), 0);
    second->UnloadPlugin();
    EXPECT_EQ(Events().count(QStringLiteral("shutdown")), 1);

    // The next use loads anew.
    NSPluginHostCtrl* again = NSPluginHostCtrl::Instance();
    EXPECT_EQ(again->GetCount(), 1);
    EXPECT_TRUE(again->IsPluginLoaded());
    again->UnloadPlugin();
    // The log still holds the first shutdown, so the second load and unload brings the total to 2.
    EXPECT_EQ(Events().count(QStringLiteral("shutdown")), 2);
}

TEST_F(NSPluginHostCtrlLoading, ScriptsReadTheLocation)
{
    // The only candidate does not exist: the script context has to work without a plug-in.
    NSPluginHostCtrlImpl::SetCandidatePaths({ folder.filePath(QStringLiteral("none.so")) });
    NSPluginHostCtrl* host = NSPluginHostCtrl::Instance();
    EXPECT_FALSE(host->IsPluginLoaded());
    EXPECT_EQ(host->InstalledFlashVersion(), 0);
    JSContext* context = host->GetGlobalContext();
    ASSERT_NE(context, nullptr);
    for (const char* text : { "window.location", "top.location", "location" }) {
        QJSValue result;
        ASSERT_TRUE(context->EvaluateScript(
            host->GetGlobalObject(), text, std::strlen(text), QStringLiteral("script"), 1, &result))
            << text;
        EXPECT_EQ(result.toString(), QStringLiteral("test.html")) << text;
    }
    // Read-only: the content cannot replace them.
    const std::string replace
        = "window = 1; location = 'x'; window.location = 'y'; [typeof window, location]";
    QJSValue result;
    ASSERT_TRUE(context->EvaluateScript(
        host->GetGlobalObject(), replace.data(), replace.size(), QStringLiteral("script"), 1, &result));
    // An array turns into text joined by commas. The assignments are ignored rather than thrown,
    // since the evaluation succeeds, window is still an object and location still reads test.html.
    EXPECT_EQ(result.toString(), QStringLiteral("object,test.html"));
    host->UnloadPlugin();
}

} // namespace
