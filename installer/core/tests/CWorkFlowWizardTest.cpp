// The wizard road, the wait for the disc, the self-update and the two
// informative actions, driven through stand-in windows that record what the
// road asks of them; boxes are answered through the message presenter.

#include "CCmdLineContext.h"
#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CInstallationController.h"
#include "CUpdateManifest.h"
#include "CWorkFlow.h"
#include "ConfigurationWrapper.h"
#include "ConsoleCapture.h"
#include "Defaults.h"
#include "HttpTestServer.h"
#include "IGalleryInstallationObserver.h"
#include "IInstallationObserver.h"
#include "IProgressWindow.h"
#include "IWizardMainWindow.h"
#include "Output.h"
#include "Preferences.h"
#include "ProxyHandler.h"
#include "SavedEnvironmentVariable.h"
#include "TestEnvironment.h"
#include "WorkFlowTestSupport.h"
#include "WorkFlowWindows.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkProxy>
#include <QPoint>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;
using NGallerySet::CCmdLineContext;

using workflowtest::bytesOf;
using workflowtest::Console;
using workflowtest::put;
using workflowtest::run;
using workflowtest::wide;

namespace {

// The tests do not write into these two trees: exampleSource() and configuration() copy them into
// scratch folders first and make their changes there, so one test cannot disturb what the next one
// reads.
const QString ExampleSource = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/source");
const QString ExampleConfig = QStringLiteral(MOSAIQ_EXAMPLES_DIR "/gallery-set/config");
// The set's identifier, used as the key under which the record is looked up in the preferences.
// exampleSource() also writes it into the category list, so the source and the record must agree
// on this one text.
const char GalleryGuid[] = "7d3c5a1e-2b9f-4c60-8e41-5a0f9b2d6c13";

// The expected box texts below spell such a folder out as rootDir() followed by /road/ and the
// name. Changing the group name "road" here therefore means changing those texts too. Asking twice
// for one name gives the same path.
QString fresh(const QString& name)
{
    return installertest::scratch("road", name);
}

// A copy of the example source whose category list carries the set's
// identifier, where the source check looks.
QString exampleSource()
{
    const QString folder = fresh("source");
    // The walk goes into subfolders, and the path relative to the example root is reused under the
    // new folder, so the copy has the same layout as the example. The category list is skipped
    // here because it is written separately with its identifier.
    QDirIterator it(ExampleSource, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(ExampleSource).relativeFilePath(file);
        if (relative != "gallery_categories.xml")
            put(folder + "/" + relative, bytesOf(file));
    }
    QByteArray list = bytesOf(ExampleSource + "/gallery_categories.xml");
    // The identifier is added just when the list has none, so an example that already carries one
    // goes through unchanged. A plain <categories> becomes <categories id="7d3c5a1e-...">.
    if (!list.contains("<categories id="))
        list.replace("<categories>", QByteArray("<categories id=\"") + GalleryGuid + "\">");
    put(folder + "/gallery_categories.xml", list);
    return folder;
}

// What a test may change in the copied configuration. With the defaults the copy keeps the
// example's server address and its licence file.
struct SetOptions {
    QString defaultSource; // the example's when empty
    // When false, both halves go: license.txt is not copied and the element naming it is cut out
    // of configuration.xml. Dropping just the file would leave a configuration that names a
    // missing one.
    bool license = true; // none named when false
};

// A loaded copy of the example configuration.
boost::shared_ptr<ConfigurationWrapper> configuration(const SetOptions& options = SetOptions())
{
    const QString folder = fresh("config");
    // Unlike the source, the configuration is taken from the top level of its folder alone; files
    // in subfolders would not be copied.
    QDirIterator it(ExampleConfig, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        if (options.license || QFileInfo(file).fileName() != "license.txt")
            QFile::copy(file, folder + "/" + QFileInfo(file).fileName());
    }
    QByteArray xml = bytesOf(folder + "/configuration.xml");
    if (!options.license)
        xml.replace("<License Value=\"license.txt\" />", "");
    // The example's address is found by its exact text. If the example names another server one
    // day, nothing is replaced, defaultSource has no effect and the tests that rely on an
    // unanswered address would go to the example's own one, so the two must change together.
    if (!options.defaultSource.isEmpty())
        xml.replace("http://orvan.example/galleries/mosaiq-example", options.defaultSource.toUtf8());
    // The copied file is removed before the edited text is written. QFile::copy hands on the
    // permissions of its source, so a read-only example would otherwise give a copy that may not
    // open for writing.
    QFile::remove(folder + "/configuration.xml");
    put(folder + "/configuration.xml", xml);
    auto wrapper = boost::make_shared<ConfigurationWrapper>();
    // An EXPECT and not an ASSERT, since a gtest ASSERT returns without a value and cannot stand
    // in a function that returns one. A failed load is reported here and the wrapper is still
    // handed back.
    EXPECT_TRUE(wrapper->ReadFromDir(COrvanDirectoryPath(wide(folder))));
    return wrapper;
}

// What the stand-in windows were asked, in order.
struct Journal {
    std::vector<std::string> events;
    // Answers.
    int license = 1;
    // The chooser's return value. With 0 the road ends there with exit code 0, as the row "chooser
    // cancelled" shows.
    int chooser = 0;
    // Zero stands for a cancelled dialog and leaves the found folder untouched; any other value
    // hands discFound over as the new source.
    int disc = 0;
    QString discFound;
    QString chosenFolder; // empty: the folder choice is cancelled
    QStringList unwritable; // folders the write test refuses
    // Measured.
    qint64 readVisibleMs = -1;
    // Copied out of the progress window at each report, so the number can still be read after the
    // road has let go of that window.
    int progressReports = 0;
    QPoint floatingAt;
    bool readFailed = false;
    // Noted at the moment the main window is created, so it shows the destination the road had
    // settled on before any reading or folder choice that follows.
    QString mainWindowDestination;
};

// The window is its own installation observer, so the pointer it hands out is valid as long as the
// window lives. It notes the calls the road makes in the journal and acts on none of them.
class StandInMainWindow : public IWizardMainWindow, public IInstallationObserver {
public:
    explicit StandInMainWindow(Journal& journal)
        : journal(journal)
    {
    }
    IInstallationObserver* InstallationObserver() override { return this; }
    void SetSourceAvailable(bool available) override
    {
        journal.events.push_back(
            available ? "main window, source available" : "main window, source unavailable");
    }
    IGalleryInstallationObserver* ShowReadProgress() override
    {
        // Starts the measurement that HideReadProgress ends. The null returned means that this
        // window offers no observer for the reading itself.
        journal.events.push_back("reading shown");
        clock.start();
        return nullptr;
    }
    void HideReadProgress() override
    {
        // A second reading overwrites the time of the first, so the journal holds the duration of
        // the latest one.
        journal.readVisibleMs = clock.elapsed();
        journal.events.push_back("reading hidden");
    }
    int Exec() override
    {
        // Returns at once in place of a user working in the window. "main window run" as the last
        // event is therefore the sign that the road got all the way through.
        journal.events.push_back("main window run");
        return 0;
    }
    void OnReadStarted(CGalleryInstallation*) override { }
    void OnReadFinished(CGalleryInstallation*) override { }
    // The one observer call that leaves a trace, because a test must tell an opened wizard with a
    // good reading from one whose reading failed.
    void OnReadFailed(CGalleryInstallation*) override { journal.readFailed = true; }
    void OnRunStarted(CGalleryInstallation*) override { }
    void OnRunFinished(CGalleryInstallation*) override { }
    void OnRunCanceled(CGalleryInstallation*) override { }
    void OnRunFailed(CGalleryInstallation*) override { }

private:
    Journal& journal;
    QElapsedTimer clock;
};

// Serves as window and observer in one. The window calls become journal events, while the progress
// reports are merely counted, since their number depends on the engine's steps and could not be
// compared in an event list.
class StandInProgress : public IProgressWindow, public IGalleryInstallationObserver {
public:
    explicit StandInProgress(Journal& journal)
        : journal(journal)
    {
    }
    IGalleryInstallationObserver* Observer() override { return this; }
    void HideCancel() override { journal.events.push_back("progress, no cancel"); }
    void SetIndeterminate() override { journal.events.push_back("progress, indeterminate"); }
    void ShowModal() override { journal.events.push_back("progress shown modal"); }
    void ShowNormalAt(const QPoint& topLeft) override
    {
        journal.floatingAt = topLeft;
        journal.events.push_back("floating progress shown");
    }
    void Hide() override { journal.events.push_back("progress hidden"); }
    void InstallationProgress(
        eGalleryInstallationProgress, CGalleryInstallationItem*, const wchar_t*, int, int) override
    {
        // Reports arrive on the engine's worker thread.
        ++reports;
        journal.progressReports = reports;
    }

private:
    Journal& journal;
    // Atomic because it is raised from the worker thread that delivers the reports.
    std::atomic<int> reports { 0 };
};

// Each function keeps a reference to the journal, so the journal must outlive the registration.
// The fixture sees to that: TearDown clears the windows while its members still exist.
void registerStandIns(Journal& journal)
{
    WorkFlowWindows windows;
    windows.showLicense = [&journal](boost::shared_ptr<ConfigurationWrapper>) {
        journal.events.push_back("licence");
        return journal.license;
    };
    // The uninstall operation handed in is ignored here. The test of the chooser's Uninstall
    // replaces this one function with its own and leaves the others as they are.
    windows.chooseGallery
        = [&journal](boost::shared_ptr<ConfigurationWrapper>, WorkFlowWindows::UninstallOperation) {
              journal.events.push_back("chooser");
              return journal.chooser;
          };
    // The out parameter is written just when a disc is reported, so a cancelled dialog leaves the
    // caller's value as it was.
    windows.waitForDisc = [&journal](boost::shared_ptr<ConfigurationWrapper>, const COrvanDirectoryPath&,
                              COrvanDirectoryPath& found) {
        journal.events.push_back("disc dialog");
        if (journal.disc)
            found = COrvanDirectoryPath(wide(journal.discFound));
        return journal.disc;
    };
    // A folder listed as unwritable is refused without touching its real permissions, so the
    // outcome does not depend on the account the tests run under. The path is compared as exact
    // text. Folders not on the list go through the real write test.
    windows.checkWritePermissions = [&journal](const CAtlString& folder) {
        if (journal.unwritable.contains(QString::fromWCharArray(folder.GetString())))
            return false;
        return COrvanDirectoryPath(folder).CanDirectoryBeWrittenTo();
    };
    // The title becomes part of the event, so the event lists also check the wording of the
    // question. An empty chosenFolder returns false, which the road takes as a cancelled choice.
    windows.selectFolder = [&journal](const CAtlString&, const CAtlString& title, CAtlString& chosen) {
        journal.events.push_back(
            "folder choice: " + QString::fromWCharArray(title.GetString()).toStdString());
        chosen = wide(journal.chosenFolder);
        return !journal.chosenFolder.isEmpty();
    };
    // Makes a new window at each request; they all write to the one journal, so events of several
    // windows would appear there in the order they happened.
    windows.progressWindow = [&journal](boost::shared_ptr<CInstallationController>, QWidget*) {
        return boost::shared_ptr<IProgressWindow>(boost::make_shared<StandInProgress>(journal));
    };
    windows.mainWindow = [&journal](boost::shared_ptr<CInstallationController> controller,
                             boost::shared_ptr<ConfigurationWrapper>, ProxyHandler*) {
        journal.mainWindowDestination
            = QString::fromWCharArray(controller->GetDestination().GetDirectoryPathString().GetString());
        return std::unique_ptr<IWizardMainWindow>(new StandInMainWindow(journal));
    };
    WorkFlowWindows::Set(windows);
}

// One message box as the user would see it. Comparing whole vectors of these checks the number,
// order, icon, title and wording of the boxes in a single step.
struct Box {
    AfxMessageBoxRequest::Icon icon;
    std::string title;
    std::string text;
    bool operator==(const Box& other) const
    {
        return icon == other.icon && title == other.title && text == other.text;
    }
};

// gtest finds this by argument lookup, which is why it stands in the namespace of Box. Without it
// a failed comparison would print the raw bytes of the structure instead of the texts.
void PrintTo(const Box& box, std::ostream* out)
{
    *out << "[" << int(box.icon) << "] " << box.title << ": " << box.text;
}

class WizardRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The proxy setting belongs to the whole process, so it is kept for TearDown. During the
        // test no proxy is used, because the requests go to the local test server and must reach
        // it directly.
        savedProxy = QNetworkProxy::applicationProxy();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Both preference folders, the user's and the system's, are emptied and made again. A
        // record left by an earlier test would make the set look installed, and its licence would
        // not be shown.
        for (const QString& folder : { mosaiq::test::configDir(), mosaiq::test::systemConfigDir() }) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        QDir(QString::fromWCharArray(Defaults::GetConfigurationPath().GetString())).removeRecursively();
        registerStandIns(journal);
        // The presenter reads boxAnswer when a box comes up, not now, so a test may change the
        // answer between two runs without registering anything again.
        previousPresenter = Output::SetPresenter([this](const AfxMessageBoxRequest& request) {
            boxes.push_back(Box { request.icon, request.title.toStdString(), request.text.toStdString() });
            return boxAnswer;
        });
        // Stands after the proxy and the presenter have been saved. gtest runs TearDown even when
        // this assertion fails, and TearDown then puts back real values and not unset ones.
        ASSERT_TRUE(server.start());
        // No test gives the server a resource at this address, so a download from it fails. Tests
        // use it as a configured server that cannot deliver the gallery.
        silent = server.url("/silent").toString();
    }
    void TearDown() override
    {
        // Taken out first, since the presenter's function points back at this fixture and must not
        // be called once it is gone.
        Output::SetPresenter(previousPresenter);
        WorkFlowWindows::Clear();
        CWorkFlow::SetSelfUpdateFiles(CAtlString(), CAtlString());
        QNetworkProxy::setApplicationProxy(savedProxy);
    }

    // The installed set's record, as the licence step sees it.
    static bool recorded()
    {
        // A new wrapper is filled from the preferences at each call, so the answer comes from what
        // is stored now and not from an object a test already holds.
        ConfigurationWrapper probe;
        return probe.ReadFromPreferences(CAtlString(GalleryGuid));
    }

    // Installs the example set into destination, unattended.
    void installInto(const QString& destination)
    {
        CCmdLineContext context;
        // Also writes the set's record. A wizard started afterwards with the same preferences
        // therefore shows no licence, which is why the event lists after an installation begin
        // with the main window.
        context.guiMode = false;
        context.destination = wide(destination);
        context.source = wide(exampleSource());
        const Console console = run([&] { return CWorkFlow::InstallAll(context, configuration()); });
        // A failed ASSERT leaves this helper but not the test that called it; that test goes on
        // and fails again on the missing installation.
        ASSERT_EQ(console.code, 0) << console.err;
    }

    Journal journal;
    std::vector<Box> boxes;
    // The answer given to each box. In these tests 0 is the confirming answer (OK or Yes), 1 is No
    // in the uninstall question, and -1 stands for a question that was closed without an answer.
    int boxAnswer = 0;
    HttpTestServer server;
    QString silent;
    QNetworkProxy savedProxy;
    AfxMessageBoxPresenter previousPresenter;
};

const std::string Title = "Mosaiq";
const std::string NotLoaded = "Could not load the configuration.";

} // namespace

TEST(WizardTexts, VersionAndUsage)
{
    EXPECT_STREQ(CWorkFlow::GetVersionInformation().GetString(), "Mosaiq. Version: 1.4.25.0\n");

    const Console version = run([] {
        CCmdLineContext context;
        // Version must ignore errors in the parameters: this one appears neither in its output nor
        // on standard error. Usage gets the same error further down and has to report it.
        context.errors = { CAtlString(L"Unknown: -bogus") };
        return CWorkFlow::Version(context, boost::shared_ptr<ConfigurationWrapper>());
    });
    EXPECT_EQ(version.code, 0);
    // One line end more than the text of GetVersionInformation, as Version adds its own after it.
    EXPECT_EQ(version.out, "Mosaiq. Version: 1.4.25.0\n\n");
    EXPECT_EQ(version.err, "");

    const Console usage = run([] {
        CCmdLineContext context;
        context.errors = { CAtlString(L"Unknown: -bogus") };
        return CWorkFlow::Usage(context, boost::shared_ptr<ConfigurationWrapper>());
    });
    // This is the value the function returns, compared before it becomes a process status. A Unix
    // process would report just its low byte, 666 - 512 = 154.
    EXPECT_EQ(usage.code, 666);
    // The errors go to standard error and the help to standard output, so the help can be
    // redirected without them.
    EXPECT_EQ(usage.err, "Errors in parameters:\n   Unknown: -bogus\n\n");
    // Compared character by character, tabs included. Adjacent literals are joined by the
    // compiler, so the line breaks inside a long option line are layout here and do not occur in
    // the output.
    EXPECT_EQ(usage.out,
        "Mosaiq. Version: 1.4.25.0\n"
        "\n"
        "\n"
        "Usage:\n"
        "Common options:\n"
        "\t[<-overrideproxy> [-proxy proxyhost:port]] [-username name] [-password pass] [-verbose]\n"
        "GUI:\n"
        "\t[-source path] {common options} [-authorized]\n"
        "Install everything:\n"
        "\t--installall [-destination path] <-source path | -allowdownload> <-configuration path | -guid "
        "gallery_id> [-remote] {common options}\n"
        "Install selected:\n"
        "\t--installsome [-destination path] <-source path | -allowdownload> [-remote] <-configuration path "
        "| "
        "-guid gallery_id> <-c alias1 [-c alias2 ...]> {common options}\n"
        "Create full local source:\n"
        "\t--downloadall <-destination path> <-configuration path | -guid gallery_id> [-source url] {common "
        "options}\n"
        "Create partial local source:\n"
        "\t--downloadsome <-destination path> <-configuration path | -guid gallery_id> [-source url] <-c "
        "alias1 "
        "[-c alias2 ...]> {common options}\n"
        "Uninstall:\n"
        "\t--uninstall <-configuration path | -guid gallery_id>]\n"
        "Register with Scrivlet:\n"
        "\t--register [-destination path] [-configuration path] [-remote]\n"
        "Attempt repairing corrupted gallery:\n"
        "\t--repair\n");
}

// Each row of the road's failures: the boxes shown, what the windows were
// asked and the exit code.
TEST_F(WizardRoad, FailuresEndWithTheirBoxesAndCodes)
{
    const QString configurationStore = QString::fromWCharArray(Defaults::GetConfigurationPath().GetString());
    const std::string sourceNotFound = "Cannot find the source for this Gallery.";
    const std::string serverDown = "Could not download the file:\n" + silent.toStdString()
        + "\nMake sure the computer has an active Internet connection.";
    // Starts without "licence" because the row that uses it installs the set first. It ends
    // without "main window run" because the road stops after the reading.
    const std::vector<std::string> readOnly
        = { "main window, source available", "reading shown", "reading hidden" };

    struct Row {
        const char* name;
        // Runs inside the loop, after the cleaning, and not while the table is built. The expected
        // texts beside it are built earlier, so they spell the paths out from rootDir() instead of
        // using what the action creates.
        std::function<int()> action;
        std::vector<Box> boxes;
        std::vector<std::string> events;
        int code;
    };
    const auto wizard = [](CCmdLineContext context, boost::shared_ptr<ConfigurationWrapper> set) {
        return CWorkFlow::Normal(context, set);
    };
    // An empty source is the same as no -source on the command line.
    const auto inFolder = [](const QString& destination, const QString& source = QString()) {
        CCmdLineContext context;
        context.destination = wide(destination);
        context.source = wide(source);
        return context;
    };
    const std::vector<Row> rows = {
        { "configuration named but unreadable",
            [&] {
                CCmdLineContext context;
                // A path that does not exist. The box reports it, then the road falls back to the
                // chooser, whose answer 0 makes the exit code 0 despite the error.
                context.configurationPath = L"/nowhere/config";
                return wizard(context, boost::make_shared<ConfigurationWrapper>());
            },
            { { AfxMessageBoxRequest::Critical, Title, NotLoaded } }, { "chooser" }, 0 },
        { "bare file that is no configuration",
            [&] {
                // Unlike the path above, this file exists, so the box can add the reason below its
                // general text.
                const QString file = fresh("bare") + "/notes.txt";
                put(file, "hello");
                CCmdLineContext context;
                context.files = { wide(file) };
                return wizard(context, boost::make_shared<ConfigurationWrapper>());
            },
            { { AfxMessageBoxRequest::Critical, Title,
                NotLoaded + "\n\n" + (mosaiq::test::rootDir() + "/road/bare/notes.txt").toStdString()
                    + ": the configuration is not a folder" } },
            { "chooser" }, 0 },
        { "chooser cancelled",
            [&] { return wizard(CCmdLineContext(), boost::make_shared<ConfigurationWrapper>()); }, {},
            { "chooser" }, 0 },
        { "configuration copy fails",
            [&] {
                // A plain file takes the place of the folder that should receive the configuration
                // copy, so the copying has to fail. The set has no licence here, which is why the
                // event list is empty.
                put(configurationStore, "not a folder");
                SetOptions options;
                options.license = false;
                const int code = wizard(inFolder(fresh("dest"), exampleSource()), configuration(options));
                // Removed by hand because QDir::removeRecursively does nothing when the path is a
                // plain file. The cleaning before the next row would leave it, and that row would
                // fail at the same point.
                QFile::remove(configurationStore);
                return code;
            },
            { { AfxMessageBoxRequest::Critical, Title,
                "Could not copy the configuration files.\n\n" + configurationStore.toStdString()
                    + ": is not a folder" } },
            {}, 1 },
        { "given source not found",
            [&] { return wizard(inFolder(fresh("dest"), fresh("empty")), configuration()); },
            { { AfxMessageBoxRequest::Critical, Title,
                sourceNotFound + "\n\n" + (mosaiq::test::rootDir() + "/road/empty").toStdString()
                    + ": holds no \"gallery_categories.xml\"" } },
            { "licence" }, 1 },
        { "given source an address", [&] { return wizard(inFolder(fresh("dest"), silent), configuration()); },
            { { AfxMessageBoxRequest::Critical, Title,
                sourceNotFound + "\n\n" + silent.toStdString()
                    + ": is a server address, and -source names a folder here (the set's own server is used "
                      "without -source, or with -allowdownload)" } },
            { "licence" }, 1 },
        { "no source, no server, no offline copy",
            [&] {
                SetOptions options;
                // Two boxes in a row are expected: the failed download first, then the missing
                // source, since neither the command line nor the destination has anything to fall
                // back on.
                options.defaultSource = silent;
                return wizard(inFolder(fresh("dest")), configuration(options));
            },
            { { AfxMessageBoxRequest::Critical, Title, serverDown },
                { AfxMessageBoxRequest::Critical, Title,
                    sourceNotFound + "\n\nno -source folder was given and the configuration names none" } },
            { "licence" }, 1 },
        { "reading fails",
            [&] {
                const QString destination = fresh("dest");
                // The broken list counts as an earlier installation, so the wizard still opens,
                // with its source unavailable. The reading then stumbles over the unfinished XML
                // and ends with exit code 1 and no second box.
                put(destination + "/Uninstall/gallery_categories.xml", "<categories");
                SetOptions options;
                options.defaultSource = silent;
                return wizard(inFolder(destination), configuration(options));
            },
            { { AfxMessageBoxRequest::Critical, Title, serverDown } },
            { "licence", "main window, source unavailable", "reading shown", "reading hidden" }, 1 },
        { "read-only destination holding the gallery",
            [&] {
                const QString destination = fresh("dest");
                installInto(destination);
                // The folder is refused from here on, once the gallery is inside. A destination
                // that holds the gallery gets a plain error, whereas an empty one gets the offer
                // to choose another folder.
                journal.unwritable = QStringList { destination };
                return wizard(inFolder(destination, exampleSource()), configuration());
            },
            { { AfxMessageBoxRequest::Critical, Title,
                "You must have write permissions for the destination directory:\n"
                    + (mosaiq::test::rootDir() + "/road/dest").toStdString() } },
            readOnly, 1 },
        { "read-only empty destination, question closed",
            [&] {
                const QString destination = fresh("dest");
                journal.unwritable = QStringList { destination };
                // Closing the question ends the road before the folder choice. The next row keeps
                // the answer 0, so the choice comes up and is cancelled there; both end with exit
                // code 1.
                boxAnswer = -1;
                return wizard(inFolder(destination, exampleSource()), configuration());
            },
            { { AfxMessageBoxRequest::Question, Title,
                "You must have write permissions for the destination directory:\n"
                    + (mosaiq::test::rootDir() + "/road/dest").toStdString()
                    + "\nPlease select another directory." } },
            { "licence", "main window, source available", "reading shown", "reading hidden" }, 1 },
        { "read-only empty destination, no other folder chosen",
            [&] {
                const QString destination = fresh("dest");
                journal.unwritable = QStringList { destination };
                return wizard(inFolder(destination, exampleSource()), configuration());
            },
            { { AfxMessageBoxRequest::Question, Title,
                "You must have write permissions for the destination directory:\n"
                    + (mosaiq::test::rootDir() + "/road/dest").toStdString()
                    + "\nPlease select another directory." } },
            { "licence", "main window, source available", "reading shown", "reading hidden",
                "folder choice: Select a folder for new gallery location" },
            1 },
        { "waitforcd without source",
            [&] { return CWorkFlow::WaitForCD(inFolder(fresh("dest")), configuration()); },
            { { AfxMessageBoxRequest::Critical, Title, "Invalid argument." } }, {}, 1 },
        { "waitforcd without configuration",
            [&] {
                // Here the source is given and the configuration is the missing part, the reverse
                // of the row before it.
                return CWorkFlow::WaitForCD(
                    inFolder(fresh("dest"), fresh("disc")), boost::make_shared<ConfigurationWrapper>());
            },
            { { AfxMessageBoxRequest::Critical, Title,
                NotLoaded + "\n\nno -configuration path or -guid gallery_id was given" } },
            {}, 1 },
        { "disc dialog cancelled",
            [&] { return CWorkFlow::WaitForCD(inFolder(fresh("dest"), fresh("disc")), configuration()); }, {},
            { "disc dialog" }, 0 },
        { "licence declined",
            [&] {
                // Set inside the action because the loop resets the journal just before it.
                // Declining is the user's decision and no failure, so there is no box and the exit
                // code is 0.
                journal.license = 0;
                return wizard(inFolder(fresh("dest"), exampleSource()), configuration());
            },
            {}, { "licence" }, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so each has to start as a first run again. Otherwise the
        // record left by one row would suppress the licence expected by the next.
        for (const QString& folder : { mosaiq::test::configDir(), mosaiq::test::systemConfigDir() }) {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
        }
        QDir(configurationStore).removeRecursively();
        // Must come before the action runs, as some actions set their own answers in the journal
        // and rely on the defaults for the rest.
        journal = Journal();
        boxAnswer = 0;
        boxes.clear();
        const Console console = run(row.action);
        EXPECT_EQ(console.code, row.code) << console.err;
        EXPECT_EQ(boxes, row.boxes);
        EXPECT_EQ(journal.events, row.events);
    }
}

// The licence comes at the set's first run only, when the set brings one,
// before anything is installed.
TEST_F(WizardRoad, LicenceAtTheFirstRunOnly)
{
    // Kept for all four runs, so what differs between them is the licence answer, the stored
    // record and the last set's missing licence.
    const QString destination = fresh("dest");
    const QString source = exampleSource();
    const auto wizard = [&](const boost::shared_ptr<ConfigurationWrapper>& set) {
        CCmdLineContext context;
        context.destination = wide(destination);
        context.source = wide(source);
        return run([&] { return CWorkFlow::Normal(context, set); });
    };
    // What an opened wizard does from the main window on. A first run with a licence is this list
    // with "licence" in front.
    const std::vector<std::string> opened
        = { "main window, source available", "reading shown", "reading hidden", "main window run" };

    journal.license = 0;
    EXPECT_EQ(wizard(configuration()).code, 0);
    EXPECT_EQ(journal.events, std::vector<std::string> { "licence" });
    // Declining must leave no trace: no record in the preferences, no copied configuration and no
    // Uninstall folder in the destination. The next run is then still a first run and has to ask
    // again.
    EXPECT_FALSE(recorded());
    EXPECT_FALSE(QDir(QString::fromWCharArray(Defaults::GetConfigurationPath().GetString())).exists());
    EXPECT_FALSE(QFileInfo::exists(destination + "/Uninstall"));

    journal = Journal();
    EXPECT_EQ(wizard(configuration()).code, 0);
    std::vector<std::string> expected = { "licence" };
    expected.insert(expected.end(), opened.begin(), opened.end());
    EXPECT_EQ(journal.events, expected);
    EXPECT_TRUE(recorded());

    // The accepted run before this one stored the record, and that alone makes the licence
    // disappear here.
    journal = Journal();
    EXPECT_EQ(wizard(configuration()).code, 0);
    EXPECT_EQ(journal.events, opened);

    // A set without a licence file shows none, even at its first run.
    for (const QString& folder : { mosaiq::test::configDir(), mosaiq::test::systemConfigDir() }) {
        // Forgets the record, so the last run is a first run once more. Otherwise a missing
        // licence event would prove nothing about the set that brings none.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
    QDir(QString::fromWCharArray(Defaults::GetConfigurationPath().GetString())).removeRecursively();
    ASSERT_FALSE(recorded());
    journal = Journal();
    SetOptions options;
    options.license = false;
    const Console last = wizard(configuration(options));
    EXPECT_EQ(last.code, 0) << last.err;
    EXPECT_EQ(journal.events, opened);
}

// Without source or server, an earlier installation lets the wizard open on
// the installed state; the reading dialog stays up a second however fast
// the read.
TEST_F(WizardRoad, OfflineOpensOnTheEarlierInstallation)
{
    const QString destination = fresh("dest");
    // Leaves the installed state in the destination and the record in the preferences. The wizard
    // can read the first without a source, and the second keeps the licence away.
    installInto(destination);
    SetOptions options;
    options.defaultSource = silent;
    CCmdLineContext context;
    context.destination = wide(destination);
    const Console console = run([&] { return CWorkFlow::Normal(context, configuration(options)); });
    EXPECT_EQ(console.code, 0) << console.err;
    // The configured server is tried before the road falls back on the installed copy, so one box
    // is expected although the run ends with exit code 0.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(journal.events,
        (std::vector<std::string> {
            "main window, source unavailable", "reading shown", "reading hidden", "main window run" }));
    EXPECT_FALSE(journal.readFailed);
    // Measured between ShowReadProgress and HideReadProgress. Reading this small set takes far
    // less than the required second if nothing holds the dialog open, so the limit tests the
    // waiting and not the reading.
    EXPECT_GE(journal.readVisibleMs, 1000);
}

// A read-only empty destination offers another folder; the chosen one is
// read and becomes the set's recorded destination.
TEST_F(WizardRoad, ReadOnlyEmptyDestinationMovesToTheChosenFolder)
{
    const QString destination = fresh("dest");
    const QString elsewhere = fresh("elsewhere");
    // The answer 0, left at its default, accepts the offer of another folder, and chosenFolder
    // then supplies it.
    journal.unwritable = QStringList { destination };
    journal.chosenFolder = elsewhere;
    CCmdLineContext context;
    context.destination = wide(destination);
    context.source = wide(exampleSource());
    const Console console = run([&] { return CWorkFlow::Normal(context, configuration()); });
    EXPECT_EQ(console.code, 0) << console.err;
    // The reading appears twice, once for the refused destination and once for the chosen one. The
    // main window is created a single time and stays the same through both.
    EXPECT_EQ(journal.events,
        (std::vector<std::string> { "licence", "main window, source available", "reading shown",
            "reading hidden", "folder choice: Select a folder for new gallery location", "reading shown",
            "reading hidden", "main window run" }));
    // Read back through a new wrapper, which shows that the new place was stored and not just kept
    // in the running controller.
    ConfigurationWrapper stored;
    ASSERT_TRUE(stored.ReadFromPreferences(CAtlString(GalleryGuid)));
    EXPECT_EQ(
        QString::fromWCharArray(stored.GetDestination().GetDirectoryPathString().GetString()), elsewhere);

    // The next start from the set's own command line (no destination)
    // opens on the recorded place, not the set's default.
    journal = Journal();
    // The source stays in the context and just the destination goes. The journal was reset before,
    // so no folder is refused in this run, and the record makes it start without a licence.
    context.destination.Empty();
    const Console again = run([&] { return CWorkFlow::Normal(context, configuration()); });
    EXPECT_EQ(again.code, 0) << again.err;
    // Compares the place known when the window was created, so a road that opened on the default
    // and moved later would fail here.
    EXPECT_EQ(journal.mainWindowDestination, elsewhere);
    EXPECT_EQ(journal.events,
        (std::vector<std::string> {
            "main window, source available", "reading shown", "reading hidden", "main window run" }));
}

// A disc already in place opens the wizard at once; otherwise the dialog's
// find becomes the source.
TEST_F(WizardRoad, WaitForTheDisc)
{
    const QString source = exampleSource();
    CCmdLineContext context;
    context.destination = wide(fresh("dest"));
    context.source = wide(source);
    // The source folder already holds the gallery, so the event list has no "disc dialog" in it.
    Console console = run([&] { return CWorkFlow::WaitForCD(context, configuration()); });
    EXPECT_EQ(console.code, 0) << console.err;
    EXPECT_EQ(journal.events,
        (std::vector<std::string> { "licence", "main window, source available", "reading shown",
            "reading hidden", "main window run" }));

    journal = Journal();
    journal.disc = 1;
    journal.discFound = source;
    context.source = wide(fresh("drive"));
    console = run([&] { return CWorkFlow::WaitForCD(context, configuration()); });
    EXPECT_EQ(console.code, 0) << console.err;
    EXPECT_EQ(journal.events,
        (std::vector<std::string> { "disc dialog", "main window, source available", "reading shown",
            "reading hidden", "main window run" }));
    EXPECT_TRUE(boxes.empty());
}

// ui mode shows the floating window near the screen's corner and feeds it
// the run's progress in place of the console.
TEST_F(WizardRoad, InstallAllWithUiFeedsTheFloatingWindow)
{
    CCmdLineContext context;
    context.guiMode = false;
    context.ui = true;
    // Even verbose output must not bring the progress back to the console: the expected output is
    // the closing "Done." alone.
    context.verbose = true;
    context.destination = wide(fresh("dest"));
    context.source = wide(exampleSource());
    const Console console = run([&] { return CWorkFlow::InstallAll(context, configuration()); });
    EXPECT_EQ(console.code, 0) << console.err;
    EXPECT_EQ(console.out, "Done.\n");
    EXPECT_EQ(journal.events, std::vector<std::string> { "floating progress shown" });
    QPoint corner(50, 50);
    // The offset is taken from the primary screen's own origin, which need not be 0,0. With that
    // screen at 1920,0 the window belongs at 1970,50. Without a screen the plain 50,50 is
    // expected.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        corner += screen->geometry().topLeft();
    EXPECT_EQ(journal.floatingAt, corner);
    // The number of reports depends on the engine's steps, so the test asks just whether any
    // arrived.
    EXPECT_GT(journal.progressReports, 0);
}

namespace {

// An Ed25519 key made for the test, its public half where the self-update
// looks for the installed key.
class UpdateKey {
public:
    explicit UpdateKey(const QString& publicPath)
        : key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))
    {
        // The public half goes out as PEM under the path later given to SetSelfUpdateFiles. The
        // private half stays in memory, where sign() uses it.
        FILE* file = fopen(QFile::encodeName(publicPath).constData(), "w");
        if (file) {
            PEM_write_PUBKEY(file, key);
            fclose(file);
        }
    }
    // The object owns the key and frees it once, so functions take an UpdateKey by reference; a
    // copy would free the same key again.
    ~UpdateKey() { EVP_PKEY_free(key); }
    QByteArray sign(const QByteArray& data) const
    {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // An Ed25519 signature is 64 bytes long. The call reads this as the size of the buffer and
        // writes back the length it used.
        size_t length = 64;
        QByteArray signature(64, '\0');
        // The digest is left null because Ed25519 takes the message itself and hashes it
        // internally. For the same reason the signing below is a single call and not a series of
        // updates.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
            reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
        EVP_MD_CTX_free(context);
        return signature.left(int(length));
    }

private:
    EVP_PKEY* key;
};

// Lists the names below a folder, hidden ones included, for comparison before and after a step.
// Sorted because QDirIterator promises no order. It shows files that were added or removed, not
// changed contents.
std::string everythingBelow(const QString& folder)
{
    QStringList names;
    QDirIterator it(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.sort();
    return names.join('\n').toStdString();
}

} // namespace

// What a release of program as version, under file, carries as its
// "<file>.sig": the signed manifest.
QByteArray signedManifest(const UpdateKey& key, const QByteArray& program, const QString& version,
    const QString& file, const QString& argument)
{
    CUpdateManifest manifest;
    manifest.version = version;
    manifest.fileName = file;
    // Size and hash are taken from the program given here. The rows use this to serve other bytes
    // than the ones the manifest states.
    manifest.size = program.size();
    manifest.sha256 = QCryptographicHash::hash(program, QCryptographicHash::Sha256);
    manifest.argument = argument;
    // The signature covers exactly this text, so the same bytes go into the signing and into the
    // finished manifest.
    const QByteArray text = manifest.SignedText();
    return CUpdateManifest::WithSignature(text, key.sign(text));
}

// The offered update runs only as its signed manifest states it: then the
// downloaded program itself is started (no shell, the signed argument as
// one word, a clean environment) and the request is parked without the
// proxy password. Anything else starts nothing and leaves nothing behind.
TEST_F(WizardRoad, SelfUpdateStartsOnlyTheVerifiedProgram)
{
    const QString folder = fresh("update");
    const QString keyPath = folder + "/update-key.pem";
    // Needs the folder made above, since the constructor writes the public key into it.
    const UpdateKey key(keyPath);
    const QString description = folder + "/Mosaiq.xml";
    const QString record = folder + "/argv.txt";
    // Its arguments, an empty line, then its environment.
    const QByteArray program
        = "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo; env; } > '" + record.toUtf8()
        + ".part'\nmv '" + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n";
    // The file can be verified and marked executable, yet starting it fails because its first line
    // names an interpreter that does not exist.
    const QByteArray unstartable = "#!/nonexistent/interpreter\n";
    // Upper case keeps the length the same, so a check of the size alone would let it pass and the
    // hash has to catch it. One further byte, as in the row after it, is already caught by the
    // size.
    QByteArray changed = program;
    changed.replace("printf", "PRINTF");
    // Has a space on purpose. Handed over as one argument it prints as one line; split at the
    // space, as a shell would do, it would print as two.
    const QByteArray signedArgument = "--updated --twice";
    CWorkFlow::SetSelfUpdateFiles(wide(description), wide(keyPath));
    // Nothing of these may reach the update.
    mosaiq::test::SavedEnvironmentVariable plugins("QT_PLUGIN_PATH");
    mosaiq::test::SavedEnvironmentVariable libraries("LD_LIBRARY_PATH");
    qputenv("QT_PLUGIN_PATH", "/planted/plugins");
    qputenv("LD_LIBRARY_PATH", "/planted/lib");

    CCmdLineContext context;
    context.arguments = QStringList { "-source", "/media/disc", "-password", "s3cret", "--PASSWORD:inline",
        "\\password", "again", "-verbose", "collection.gallerycollection" };
    // Positions in the list above: 2 and 3 are the option and its value, 4 holds both in one, 5
    // and 6 are the pair with a backslash. What remains is 0, 1, 7 and 8, the four entries of
    // parked.
    context.passwordArguments = { 2, 3, 4, 5, 6 };
    const QStringList parked { "-source", "/media/disc", "-verbose", "collection.gallerycollection" };
    const Box question { AfxMessageBoxRequest::Question, Title,
        "There is an update for the application. Click OK to start." };
    const Box failed { AfxMessageBoxRequest::Warning, Title, "Could not download the update for Mosaiq." };

    // One offer as the server makes it and what must come of it. Program, manifest and offer are
    // given separately, so a row can let just one of them disagree with the others.
    struct Row {
        const char* name;
        QByteArray served;
        QByteArray signature;
        QByteArray offer; // extra attributes of the offer
        bool noUpdates;
        bool started;
        std::vector<Box> boxes;
        // A part of the message on standard error, looked for in the rows that show two boxes. It
        // makes sure that a row is refused for its own reason and not for some other one.
        const char* reason; // on standard error
    };
    const QByteArray argument = "UpdateArgument=\"" + signedArgument + "\"";
    const std::vector<Row> rows = {
        { "signed", program, signedManifest(key, program, "9.9.9.9", "setup.run", signedArgument), argument,
            false, true, { question }, "" },
        { "signed, size announced", program,
            signedManifest(key, program, "9.9.9.9", "setup.run", signedArgument),
            argument + " UpdateInstallSize=\"" + QByteArray::number(program.size()) + "\"", false, true,
            { question }, "" },
        { "bad signature", program, QByteArray(64, 'x'), argument, false, false, { question, failed },
            "holds no signature" },
        { "one byte changed", changed, signedManifest(key, program, "9.9.9.9", "setup.run", signedArgument),
            argument, false, false, { question, failed }, "SHA-256" },
        { "one byte more", changed + "\n",
            signedManifest(key, program, "9.9.9.9", "setup.run", signedArgument), argument, false, false,
            { question, failed }, "larger than" },
        // The genuine old release with its own signature, offered as newer.
        { "old release replayed", program,
            signedManifest(key, program, "1.0.0.0", "setup.run", signedArgument), argument, false, false,
            { question, failed }, "not newer than the installed version 1.4.25.0" },
        { "unsigned argument", program, signedManifest(key, program, "9.9.9.9", "setup.run", signedArgument),
            "UpdateArgument=\"--anything-the-network-says\"", false, false, { question, failed },
            "argument" },
        { "announced size not the signed one", program,
            signedManifest(key, program, "9.9.9.9", "setup.run", signedArgument),
            argument + " UpdateInstallSize=\"10\"", false, false, { question, failed },
            "announces 10 bytes" },
        { "updates switched off", program,
            signedManifest(key, program, "9.9.9.9", "setup.run", signedArgument), argument, true, false, {},
            "" },
        // Verified, yet it cannot start: the road goes on and nothing stays parked.
        { "cannot start", unstartable,
            signedManifest(key, unstartable, "9.9.9.9", "setup.run", signedArgument), argument, false, false,
            { question }, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(description,
            "<Update><Product CurrentVersion=\"1.4.25.0\" RemoteVersionFile=\"remote.xml\" "
            "RemoteVersionFileURL=\""
                + server.url("/updates/").toString().toUtf8() + "\""
                + (row.noUpdates ? " NoUpdates=\"true\"" : "") + "/></Update>");
        server.setResource("/updates/remote.xml",
            HttpResource::content("<Updates Location=\"Server\"><Product UpdateVersion=\"9.9.9.9\" "
                                  "UpdateInstallFile=\"setup.run\" UpdateInstallURL=\""
                + server.url("/updates").toString().toUtf8() + "\" " + row.offer + "/></Updates>"));
        server.setResource("/updates/setup.run", HttpResource::content(row.served));
        // The manifest lies beside the program under the same name with .sig added, and that is
        // where the update looks for it.
        server.setResource("/updates/setup.run.sig", HttpResource::content(row.signature));
        // A record from an earlier row would end the waiting below at once and be taken for this
        // row's.
        QFile::remove(record);
        boxes.clear();
        // Taken after the row's own files are in place, so a difference afterwards comes from the
        // update attempt.
        const std::string before = everythingBelow(QDir::tempPath());

        GallerySet set = CWorkFlow::GallerySetFactory(context, configuration());
        bool started = false;
        const Console console = run([&] { return (started = CWorkFlow::SelfUpdate(set)) ? 0 : 1; });
        EXPECT_EQ(started, row.started);
        EXPECT_EQ(boxes, row.boxes);
        if (!row.started && row.boxes.size() == 2) {
            EXPECT_NE(console.err.find("Could not download the update for Mosaiq.\n"), std::string::npos)
                << console.err;
            EXPECT_NE(console.err.find(row.reason), std::string::npos) << console.err;
        }
        QStringList restored;
        // Taking the parked request succeeds even when nothing is parked and then gives an empty
        // list. Reading it in each row also makes sure that it does not carry over to the next.
        EXPECT_TRUE(CCmdLineContext::PopArguments(restored));
        EXPECT_EQ(restored, row.started ? parked : QStringList());
        if (!row.started) {
            // The refused and the switched-off rows must leave the temporary folder as it was. The
            // program that cannot start has passed the verification, and the listing is not
            // compared for it.
            if (row.served != unstartable) {
                EXPECT_EQ(everythingBelow(QDir::tempPath()), before);
            }
            continue;
        }
        QElapsedTimer clock;
        clock.start();
        // The update is a process of its own, so its record appears some time after SelfUpdate has
        // returned. The script writes to a .part file and renames it at the end, so a record that
        // exists is complete. After 20 seconds the test goes on and fails on the missing text.
        while (!QFile::exists(record) && clock.elapsed() < 20000)
            QThread::msleep(20);
        const QByteArray seen = bytesOf(record);
        // The first empty line separates the arguments from the environment. For "--updated
        // --twice" it is found at 17, so the first 18 bytes are the argument with its line end and
        // the environment starts at 19.
        const int split = seen.indexOf("\n\n");
        ASSERT_GE(split, 0) << seen.toStdString();
        EXPECT_EQ(seen.left(split + 1), signedArgument + "\n");
        const QList<QByteArray> environment = seen.mid(split + 2).split('\n');
        // Looked up line by line and not compared as a whole, since the shell that runs the script
        // may add variables of its own. The search path is a fixed one, while HOME is handed on
        // from this process.
        EXPECT_TRUE(
            environment.contains("PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"));
        EXPECT_TRUE(environment.contains("HOME=" + qgetenv("HOME")));
        for (const QByteArray& line : environment) {
            EXPECT_FALSE(line.startsWith("QT_PLUGIN_PATH=") || line.startsWith("LD_LIBRARY_PATH="))
                << line.toStdString();
        }
        // The event loop was told to quit: a loop started now ends at once.
        QEventLoop loop;
        // Without a pending request to quit, the loop would run until this timer ends it with 1.
        // The test then fails after five seconds instead of hanging.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(1); });
        EXPECT_EQ(loop.exec(), -1);
        // Only the application's own loop clears that request again.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    EXPECT_FALSE(QFile::exists(record + ".part"));
}

// A check that cannot be made never keeps the installer from starting: it
// goes on without the update, says so on standard error, shows no box and
// leaves nothing behind.
TEST_F(WizardRoad, AFailedUpdateCheckIsSkippedAndSaidSo)
{
    const QString folder = fresh("update");
    const QString description = folder + "/Mosaiq.xml";
    // No key is written to this path: each case already fails at the remote description, before
    // there is a program to verify.
    CWorkFlow::SetSelfUpdateFiles(wide(description), wide(folder + "/update-key.pem"));
    put(description,
        "<Update><Product CurrentVersion=\"1.4.25.0\" RemoteVersionFile=\"remote.xml\" "
        "RemoteVersionFileURL=\""
            + server.url("/updates/").toString().toUtf8() + "\"/></Update>");
    // An answer of 64 MiB. As it names no length, the reader cannot refuse it up front and has to
    // count the bytes as they arrive.
    HttpResource endless = HttpResource::generated(qint64(64) << 20, 3);
    endless.fault = HttpResource::Fault::NoContentLength;
    const struct {
        const char* name;
        HttpResource answer;
        const char* reason;
    } cases[] = {
        { "missing", HttpResource::error(404), "404" },
        { "not xml", HttpResource::content("<Updates"), "not XML" },
        { "endless", endless, "larger than 1048576 bytes" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setResource("/updates/remote.xml", c.answer);
        boxes.clear();
        const std::string before = everythingBelow(QDir::tempPath());
        GallerySet set = CWorkFlow::GallerySetFactory(CCmdLineContext(), configuration());
        // The codes are the reverse of those in the test before: 0 means that no update was
        // started and the installer goes on.
        const Console console = run([&] { return CWorkFlow::SelfUpdate(set) ? 1 : 0; });
        EXPECT_EQ(console.code, 0);
        EXPECT_TRUE(boxes.empty());
        EXPECT_NE(console.err.find("The update check failed; going on without it: "), std::string::npos)
            << console.err;
        EXPECT_NE(console.err.find(c.reason), std::string::npos) << console.err;
        EXPECT_EQ(everythingBelow(QDir::tempPath()), before);
    }
    // The endless answer was cut off near the cap, not read to its end.
    EXPECT_LT(server.bodyBytesSent("/updates/remote.xml"), qint64(32) << 20);
}

namespace {

CAtlString teamContentKey()
{
    return CGallery::PreferencesPath + L"\\" + CGalleryExtensionInfo::TeamContentExtensionType;
}

void setMachineValues()
{
    // Both values are written without going through a set, so they stand for leftovers that belong
    // to the machine and not to one gallery.
    WritePreferenceInt(0, teamContentKey(), L"deinclified", 1, CGallery::PreferenceFile);
    WritePreferenceString(0, CGallery::PreferencesPath, L"OnlineMarketplace", L"http://market.example/",
        CGallery::PreferenceFile);
}

int machineValuesLeft()
{
    DWORD status = 0;
    int left = 0;
    // Presence is judged by the status, which is 0 when the value was found, and not by the value,
    // since a missing one gives back the default. The result runs from 0 for none to 2 for both.
    GetPreferenceInt(0, teamContentKey(), L"deinclified", 0, &status, CGallery::PreferenceFile);
    left += status == 0;
    GetPreferenceString(
        0, CGallery::PreferencesPath, L"OnlineMarketplace", CAtlString(), &status, CGallery::PreferenceFile);
    left += status == 0;
    return left;
}

} // namespace

// `uninstallall --ui` asks first: No keeps every set and the configuration
// folder, yet removes the two machine-wide values; Yes uninstalls behind
// the floating window, its Cancel hidden.
TEST_F(WizardRoad, UninstallEverythingAsksFirst)
{
    const QString destination = fresh("dest");
    installInto(destination);
    const QString store = QString::fromWCharArray(Defaults::GetConfigurationPath().GetString());
    // Checked first because the test later expects this folder to be gone, which would hold
    // without any uninstalling if it had never been there.
    ASSERT_TRUE(QDir(store).exists());
    CCmdLineContext context;
    context.guiMode = false;
    context.ui = true;
    const Box question { AfxMessageBoxRequest::Question, Title,
        "Do you want to remove all the installed Galleries?" };

    setMachineValues();
    // Answers No. The machine-wide values have to go all the same, while the folder, the record
    // and the installed files stay.
    boxAnswer = 1;
    Console console
        = run([&] { return CWorkFlow::UninstallAll(context, boost::shared_ptr<ConfigurationWrapper>()); });
    EXPECT_EQ(console.code, 0);
    EXPECT_EQ(boxes, std::vector<Box> { question });
    EXPECT_TRUE(journal.events.empty());
    EXPECT_TRUE(QDir(store).exists());
    EXPECT_TRUE(recorded());
    EXPECT_TRUE(QFileInfo::exists(destination + "/Uninstall"));
    EXPECT_EQ(machineValuesLeft(), 0);

    // The journal needs no reset, as the run before was just shown to have left it empty.
    boxes.clear();
    boxAnswer = 0;
    console
        = run([&] { return CWorkFlow::UninstallAll(context, boost::shared_ptr<ConfigurationWrapper>()); });
    EXPECT_EQ(console.code, 0) << console.err;
    EXPECT_EQ(boxes, std::vector<Box> { question });
    EXPECT_EQ(
        journal.events, (std::vector<std::string> { "floating progress shown", "progress, no cancel" }));
    EXPECT_FALSE(QDir(store).exists());
    EXPECT_FALSE(recorded());
    // The destination folder itself has to go, not just the files inside it.
    EXPECT_FALSE(QFileInfo::exists(destination));
}

// The chooser's Uninstall runs the uninstall step behind a modal,
// indeterminate progress window without Cancel.
TEST_F(WizardRoad, ChooserUninstallsBehindAProgressWindow)
{
    const QString destination = fresh("dest");
    installInto(destination);
    WorkFlowWindows windows = WorkFlowWindows::Get();
    bool uninstalled = false;
    windows.chooseGallery
        = [&](boost::shared_ptr<ConfigurationWrapper>, WorkFlowWindows::UninstallOperation uninstall) {
              journal.events.push_back("chooser");
              auto chosen = boost::make_shared<ConfigurationWrapper>();
              EXPECT_TRUE(chosen->ReadFromPreferences(CAtlString(GalleryGuid)));
              // The operation comes from the road and does the real uninstalling. Its result is
              // kept, so the test can tell an operation that ran and succeeded from one that was
              // never called.
              uninstalled = uninstall(chosen, true, nullptr);
              return 0;
          };
    WorkFlowWindows::Set(windows);
    const Console console = run(
        [&] { return CWorkFlow::Normal(CCmdLineContext(), boost::make_shared<ConfigurationWrapper>()); });
    EXPECT_EQ(console.code, 0) << console.err;
    EXPECT_TRUE(uninstalled);
    // The order matters: Cancel is hidden and the bar made indeterminate before the window is
    // shown, so the user does not see it in another state.
    EXPECT_EQ(journal.events,
        (std::vector<std::string> { "chooser", "progress, no cancel", "progress, indeterminate",
            "progress shown modal", "progress hidden" }));
    EXPECT_FALSE(recorded());
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_TRUE(boxes.empty());
}

// A configuration folder handed over as a bare argument is the set: no
// chooser, no box.
TEST_F(WizardRoad, BareConfigurationFolderNeedsNoChooser)
{
    // Called for the files it writes to the scratch folder "config"; the loaded wrapper is
    // dropped. The road gets an empty one below and has to load the set from the folder named in
    // files.
    configuration();
    CCmdLineContext context;
    context.files = { wide(mosaiq::test::rootDir() + "/road/config") };
    context.destination = wide(fresh("dest"));
    context.source = wide(exampleSource());
    const Console console
        = run([&] { return CWorkFlow::Normal(context, boost::make_shared<ConfigurationWrapper>()); });
    EXPECT_EQ(console.code, 0) << console.err;
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(journal.events,
        (std::vector<std::string> { "licence", "main window, source available", "reading shown",
            "reading hidden", "main window run" }));
}

// Without `destination` the set's own destination is made when missing
// and the content goes there.
TEST_F(WizardRoad, InstallAllMakesTheConfiguredDestination)
{
    // No windows at all are registered from here on, so an unattended installation has to get by
    // without them.
    WorkFlowWindows::Clear();
    const auto set = configuration();
    const QString destination
        = QString::fromWCharArray(set->GetDefaultDestination().GetDirectoryPathString().GetString());
    // Removed so that the installation has to make it. This is the path named by the example
    // configuration and not a scratch folder, so that configuration must name a place that may be
    // wiped.
    QDir(destination).removeRecursively();
    CCmdLineContext context;
    context.guiMode = false;
    context.source = wide(exampleSource());
    const Console console = run([&] { return CWorkFlow::InstallAll(context, set); });
    EXPECT_EQ(console.code, 0) << console.err;
    EXPECT_TRUE(QFileInfo::exists(destination + "/Uninstall/gallery_categories.xml"));
}
