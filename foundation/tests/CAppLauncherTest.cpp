/*
 * Runs the launcher against stub shell scripts instead of real browsers, viewers and calculators.
 * A test places stubs in the two PATH folders, sets the desktop variables it needs, calls
 * CAppLauncher and then reads the record the stub wrote. Programs may run detached, so recorded()
 * has to come before a check of the whole record folder. The last test covers the desktop
 * detection by itself.
 */
#include "CAppLauncher.h"
#include "SavedEnvironmentVariable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using SavedVariable = mosaiq::test::SavedEnvironmentVariable;

// Two PATH folders of stub programs that record their arguments, one per
// line in brackets, into "<folder>-<program>" files.
class CAppLauncherTest : public testing::Test {
protected:
    // PATH holds nothing but the two stub folders, so programs installed on the machine cannot be
    // picked up. The desktop variables are cleared because the session running the tests would
    // otherwise choose the launcher.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        for (const char* folder : { "first", "second", "records" })
            ASSERT_TRUE(QDir(m_root.path()).mkdir(folder));
        qputenv("PATH", QFile::encodeName(folder("first") + ":" + folder("second")));
        qunsetenv("DESKTOP_SESSION");
        qunsetenv("GNOME_DESKTOP_SESSION_ID");
        qunsetenv("KDE_FULL_SESSION");
    }

    QString folder(const QString& name) const { return m_root.path() + "/" + name; }

    // The script can rely on the shell's own printf, but needs the full path of mv, since PATH has
    // no system folder. "$@" in quotes keeps each argument whole, and arg() fills in every %1 with
    // the record path.
    void addStub(const QString& where, const QString& program)
    {
        const QString record = folder("records") + "/" + where + "-" + program;
        QFile stub(folder(where) + "/" + program);
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        // Written aside and moved into place, so a record is never seen half-written.
        stub.write(QString("#!/bin/sh\n"
                           "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '%1.part'\n"
                           "/bin/mv '%1.part' '%1'\n")
                       .arg(record)
                       .toUtf8());
        // Closing writes out the buffered text, and Linux refuses to execute a file that is still
        // open for writing. The execute permission below is needed for the stub to start as a
        // program.
        stub.close();
        stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner);
    }

    // The arguments a stub recorded; waits a while for detached programs.
    QString recorded(const QString& where, const QString& program, int waitMs = 10000)
    {
        // The record appears under this name only when complete, so its existence is enough to
        // wait for. With waitMs 0 the loop is skipped and the result shows what is there at once.
        // A missing record gives "<not started>", which differs from the empty text of a stub run
        // without arguments.
        QFile record(folder("records") + "/" + where + "-" + program);
        QElapsedTimer timer;
        timer.start();
        while (!record.exists() && timer.elapsed() < waitMs)
            QThread::msleep(10);
        if (!record.open(QIODevice::ReadOnly))
            return QStringLiteral("<not started>");
        return QString::fromUtf8(record.readAll());
    }

    // Lists the folder as it is now, without waiting for programs that are still starting.
    QStringList records() const { return QDir(folder("records")).entryList(QDir::Files); }

    // These members are built before SetUp changes the environment, so they see the values from
    // outside the test.
    SavedVariable m_path { "PATH" };
    SavedVariable m_session { "DESKTOP_SESSION" };
    SavedVariable m_gnome { "GNOME_DESKTOP_SESSION_ID" };
    SavedVariable m_kde { "KDE_FULL_SESSION" };
    QTemporaryDir m_root;
};

} // namespace

// The search goes folder by folder and tries the whole name list in each, so opera in the first
// folder beats firefox in the second.
TEST_F(CAppLauncherTest, EarlierPathFolderWinsOverEarlierName)
{
    addStub("first", "opera");
    addStub("second", "firefox");
    EXPECT_TRUE(CAppLauncher::OpenOtherBrowser(L"https://example.com/"));
    EXPECT_EQ(recorded("first", "opera"), "[https://example.com/]\n");
    EXPECT_EQ(records(), QStringList { "first-opera" });
}

// mozilla wins although konqueror was added first and sorts first by name, so neither file order
// nor alphabet decides.
TEST_F(CAppLauncherTest, WithinAFolderTheListOrderDecides)
{
    addStub("first", "konqueror");
    addStub("first", "mozilla");
    addStub("second", "firefox");
    EXPECT_TRUE(CAppLauncher::OpenOtherBrowser(L"https://example.com/"));
    EXPECT_EQ(recorded("first", "mozilla"), "[https://example.com/]\n");
}

TEST_F(CAppLauncherTest, AddressReachesTheProgramAsOneUnchangedArgument)
{
    addStub("first", "firefox");
    // The spaces, quotes, semicolon, pipe and substitutions would split or alter the address if a
    // shell read it. The stub puts each argument on its own line, so a split would show as several
    // brackets.
    const CAtlString address(L"https://example.com/a b?q=\"x\"&r='y' ; $(touch /tmp/x) `id` | cat");
    EXPECT_TRUE(CAppLauncher::OpenDefaultBrowser(address));
    EXPECT_EQ(recorded("first", "firefox"), "[" + QString(address) + "]\n");
}

TEST_F(CAppLauncherTest, AddressThatLooksLikeAnOptionIsRefused)
{
    addStub("first", "firefox");
    addStub("first", "kfmclient");
    // With KDE named and both stubs present, the desktop launcher and the program list could each
    // take the address, so the refusal has to hold for both routes.
    qputenv("DESKTOP_SESSION", "kde");
    EXPECT_FALSE(CAppLauncher::OpenDefaultBrowser(L"--new-instance"));
    EXPECT_FALSE(CAppLauncher::OpenDefaultBrowserForHelp(L"-remote"));
    EXPECT_TRUE(records().isEmpty());
}

TEST_F(CAppLauncherTest, WithoutPathNothingIsFound)
{
    addStub("first", "firefox");
    addStub("first", "evince");
    addStub("first", "xcalc");
    // The stubs still exist, but without PATH no search may reach them, nor fall back to a default
    // set of folders.
    qunsetenv("PATH");
    const QString pdf = folder("records") + "/doc.pdf";
    EXPECT_FALSE(CAppLauncher::OpenOtherBrowser(L"https://example.com/"));
    EXPECT_FALSE(CAppLauncher::OpenOtherPDF(CAtlString(pdf)));
    EXPECT_FALSE(CAppLauncher::OpenKDECalculator());
    EXPECT_FALSE(CAppLauncher::OpenGnomeCalculator());
    EXPECT_FALSE(CAppLauncher::OpenOtherCalculator());
}

TEST_F(CAppLauncherTest, DesktopLauncherFirstThenTheProgramList)
{
    addStub("first", "firefox");
    addStub("second", "kfmclient");

    // No desktop named: straight to the program list.
    EXPECT_TRUE(CAppLauncher::OpenDefaultBrowser(L"https://a.example/"));
    EXPECT_EQ(recorded("first", "firefox"), "[https://a.example/]\n");
    EXPECT_FALSE(records().contains("second-kfmclient"));
    // The old record is removed so that the check in the KDE step can tell whether firefox was
    // started again.
    QFile::remove(folder("records") + "/first-firefox");

    // KDE: kfmclient runs and is waited for.
    qputenv("DESKTOP_SESSION", "kde-plasma");
    EXPECT_TRUE(CAppLauncher::OpenDefaultBrowser(L"https://b.example/"));
    // Waiting zero milliseconds works only if the record is already there when OpenDefaultBrowser
    // returns, which proves that kfmclient was waited for.
    EXPECT_EQ(recorded("second", "kfmclient", 0), "[openURL]\n[https://b.example/]\n");
    EXPECT_FALSE(records().contains("first-firefox"));

    // KDE without kfmclient: the program list at once.
    QFile::remove(folder("second") + "/kfmclient");
    EXPECT_TRUE(CAppLauncher::OpenDefaultBrowser(L"https://c.example/"));
    // The record can only come from this call, since the earlier one was removed and the KDE step
    // left none.
    EXPECT_EQ(recorded("first", "firefox"), "[https://c.example/]\n");
}

TEST_F(CAppLauncherTest, PdfViewerNeedsAnExistingFile)
{
    addStub("first", "evince");
    EXPECT_FALSE(CAppLauncher::OpenPDFViewer(CAtlString(folder("records") + "/absent.pdf")));

    // The document lies outside the records folder, so the check of records() lists stub output
    // alone. It can be empty because the file only has to exist, and the space in its name shows
    // that the path stays one argument.
    const QString pdf = folder("first") + "/lesson notes.pdf";
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(CAppLauncher::OpenPDFViewer(CAtlString(pdf)));
    EXPECT_EQ(recorded("first", "evince"), "[" + pdf + "]\n");
    EXPECT_EQ(records(), QStringList { "first-evince" });
}

TEST_F(CAppLauncherTest, CalculatorFallsBackToXcalc)
{
    addStub("second", "xcalc");
    // GNOME is named but no GNOME calculator has a stub, so the launcher has to go on to xcalc in
    // the second folder.
    qputenv("DESKTOP_SESSION", "gnome");
    EXPECT_TRUE(CAppLauncher::OpenCalculator());
    EXPECT_EQ(recorded("second", "xcalc"), ""); // started without an argument
}

TEST_F(CAppLauncherTest, DesktopEnvironmentCodes)
{
    struct Case {
        const char* session; // null: unset
        const char* gnomeId;
        const char* kdeFull;
        int code;
    };
    // An unset session gives 0, while an empty one counts as set and gives 3. The other two
    // variables matter only for the exact value "default", where the GNOME one is tested before
    // the KDE one; "xfce" gives 3 even with both set.
    const Case cases[] = {
        { nullptr, nullptr, nullptr, 0 },
        { "kde-plasma", nullptr, nullptr, 1 },
        { "KDE", nullptr, nullptr, 1 },
        { "gnome", nullptr, nullptr, 2 },
        { "ubuntu-GNOME", nullptr, nullptr, 2 },
        { "kde-gnome", nullptr, nullptr, 1 }, // the first test that holds decides
        { "Kde", nullptr, nullptr, 3 }, // mixed case matches neither
        { "default", nullptr, "true", 1 },
        { "default", "id", "true", 2 },
        { "DEFAULT", nullptr, nullptr, 3 },
        { "xfce", "id", "true", 3 },
        { "", nullptr, nullptr, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.session ? c.session : "(unset)"));
        // A null value removes the variable, so nothing set for one case carries over into the
        // next.
        const auto set = [](const char* name, const char* value) {
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        };
        set("DESKTOP_SESSION", c.session);
        set("GNOME_DESKTOP_SESSION_ID", c.gnomeId);
        set("KDE_FULL_SESSION", c.kdeFull);
        EXPECT_EQ(GetDesktopEnvironment(), c.code);
    }
}
