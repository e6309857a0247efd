/*
 * Drives the wizard's main window from reading a source to the finished run, and compares what the
 * widgets show with the controller's planned actions and with what a fresh read finds on disk. The
 * example source is built once for the suite and is read as a local folder or through an HTTP test
 * server. Message boxes are answered from the list in Boxes, other dialogs by steps in a
 * ModalScript. Steps must be registered before the click that opens a modal dialog, since that
 * click returns only once the dialog has ended. Window tests use destination names of their own,
 * so no run finds another's installation.
 */
#include "MainWindow.h"

#include "FailLogUI.h"
#include "FileChooser.h"
#include "HttpTestServer.h"
#include "MainWindowTestSupport.h"
#include "ProgressDlg.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTextEdit>
#include <QTranslator>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

using namespace wizardtest;
using mosaiq::test::HttpResource;
using mosaiq::test::HttpTestServer;

namespace {

// Which dialog classes were shown, in order.
class ShownDialogs : public QObject {
public:
    // The filter sits on the application and not on the window, so it also sees dialogs that the
    // window creates itself. It counts from construction to destruction of this object.
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Counted per Show event: one dialog object that is shown twice adds its class name twice.
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(object))
            names << object->metaObject()->className();
        // False passes the event on, so the filter watches without changing what happens.
        return false;
    }
    int count(const char* name) const { return names.count(QString::fromLatin1(name)); }
    QStringList names;
};

// Presses "Finish" on the progress dialog once the run has ended.
void pressFinish(ModalScript& script)
{
    // The same button cancels while the run is going on. The step therefore declines, by returning
    // false, until the text has changed to "Finish"; pressing earlier would cancel the run under
    // test.
    script.on([](QDialog* dialog) {
        auto* progress = qobject_cast<ProgressDlg*>(dialog);
        if (!progress)
            return false;
        auto* button = progress->findChild<QPushButton*>("cancelButton");
        if (button->text() != "Finish")
            return false;
        button->click();
        return true;
    });
}

// Which categories a fresh read of the folder finds installed.
std::set<QString> installedIn(const QString& destination)
{
    // A controller of its own reads the folder, so the answer comes from the files on disk and not
    // from state that the wizard's controller still holds.
    CInstallationController reader;
    reader.m_pConfiguration = exampleConfiguration(destination);
    reader.ReadGalleryState(COrvanDirectoryPath(wide(destination)), CAtlString(), nullptr, false, false);
    std::set<QString> out;
    // The installation may be null after the read; the loop then ends at once and the set is
    // empty.
    for (size_t i = 0; reader.GetInstallation() && i < reader.GetInstallation()->GetCount(); ++i)
        if (reader.GetInstallation()->GetAt(i)->GetIsInstalled())
            out.insert(text(reader.GetInstallation()->GetAt(i)->GetIdentifier()));
    reader.Dispose();
    return out;
}

// What a body writes to standard error.
QByteArray standardError(const std::function<void()>& body)
{
    // Output buffered before the call is flushed to the real standard error first, so that it does
    // not end up in the captured text.
    std::fflush(stderr);
    const QString path = mosaiq::test::tempDir() + "/stderr.txt";
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Redirecting descriptor 2 catches every writer in the process, not only those using this
    // stream. The duplicate keeps the real target open so that it can be put back after the body
    // has run.
    const int saved = ::dup(2);
    ::dup2(file.handle(), 2);
    body();
    // This flush must come before descriptor 2 is put back, or text still in the buffer would go
    // to the real standard error and be missing from the result.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    file.close();
    return bytesOf(path);
}

// Serves each file under its path relative to the folder: a maps.gallery at the top becomes
// /example/maps.gallery. The bytes are read now, so a later change on disk does not reach the
// server.
void serveFolder(HttpTestServer& server, const QString& folder)
{
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        server.setResource(
            "/example/" + QDir(folder).relativeFilePath(file), HttpResource::content(bytesOf(file)));
    }
}

// For a person to look at after a change: MOSAIQ_KEEP_SCREENSHOTS names the
// folder; without it nothing is written.
void keepShot(QWidget& widget, const QString& name)
{
    const QByteArray folder = qgetenv("MOSAIQ_KEEP_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    // Lets pending layout and paint events run first, so that the picture shows the current state
    // of the widget.
    QApplication::processEvents();
    widget.grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png", "PNG");
}

// Building the source once is enough because the tests only read it. The test that needs a damaged
// source works on a copy.
class MainWindowRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_source = makeSource("source"); }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with an
        // empty source path.
        ASSERT_FALSE(s_source.isEmpty()) << "the example-source builder did not run";
        // Set again for each test, because one of them switches to an empty language list.
        useLanguageList();
    }
    static QString s_source;
};

QString MainWindowRun::s_source;

} // namespace

TEST_F(MainWindowRun, ClickAndSpaceChooseThenNextRunsAndFinishes)
{
    const QString destination = fresh("both");
    Boxes boxes;
    ShownDialogs shown;
    // From the start, so that a run begun too early ends instead of hanging.
    ModalScript script;
    pressFinish(script);
    Wizard w(s_source, destination);
    ASSERT_TRUE(w.read());
    w.show();
    EXPECT_EQ(w.window->findChild<QLineEdit*>("lineEditLocation")->text(), destination);
    EXPECT_TRUE(w.window->findChild<QPushButton*>("buttonBrowse")->isEnabled());
    EXPECT_FALSE(w.button(QDialogButtonBox::Ok)->isEnabled());
    // A local folder needs no connection options.
    EXPECT_FALSE(w.button(QDialogButtonBox::Reset)->isEnabled());

    const QModelIndex maps = w.category("Maps");
    const QModelIndex shapes = w.category("Shapes");
    ASSERT_TRUE(maps.isValid() && shapes.isValid());
    w.click(maps);
    // The planned action goes from 0, no change, to 1, add, together with the check box. "Next >>"
    // becomes enabled with the first planned change.
    EXPECT_EQ(w.action(MapsId), 1);
    EXPECT_EQ(maps.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(w.button(QDialogButtonBox::Ok)->isEnabled());

    // Key presses act on the current item of the view, so focus and current index are set before
    // the first one.
    w.categories()->setFocus();
    w.categories()->setCurrentIndex(shapes);
    QTest::keyClick(w.categories(), Qt::Key_Space);
    EXPECT_EQ(w.action(ShapesId), 1);
    // Return toggles the same way, without pressing "Next >>" (the
    // dialog's default button); Space again puts it back.
    QTest::keyClick(w.categories(), Qt::Key_Return);
    EXPECT_EQ(w.action(ShapesId), 0);
    EXPECT_TRUE(w.window->isVisible());
    // Had Return reached the default button, the run would have started and its progress dialog
    // would have been counted here.
    EXPECT_EQ(shown.count("ProgressDlg"), 0);
    QTest::keyClick(w.categories(), Qt::Key_Space);
    EXPECT_EQ(w.action(ShapesId), 1);

    // The click returns only after the whole run. The step registered at the top presses "Finish"
    // from inside the progress dialog.
    w.button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(script.timedOut);
    EXPECT_EQ(w.window->result(), int(QDialog::Accepted));
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(shown.count("ProgressDlg"), 1);
    EXPECT_EQ(boxes.texts(), QStringList());
    // The exact set is compared, so an additional installed category would fail the test as well
    // as a missing one.
    EXPECT_EQ(installedIn(destination), (std::set<QString> { MapsId, ShapesId }));
    EXPECT_TRUE(QFileInfo::exists(destination + "/imsmanifest.xml"));
}

TEST_F(MainWindowRun, NextWithNothingChosenClosesAtOnce)
{
    Boxes boxes;
    ShownDialogs shown;
    const QString destination = fresh("nothing");
    Wizard w(s_source, destination);
    ASSERT_TRUE(w.read());
    w.show();
    ASSERT_EQ(w.action(MapsId), 0);
    // The slot is called directly because the button is disabled while nothing is chosen, and a
    // click on it would do nothing.
    w.window->OnOk();
    EXPECT_EQ(w.window->result(), int(QDialog::Accepted));
    EXPECT_FALSE(w.window->isVisible());
    EXPECT_EQ(shown.count("ProgressDlg"), 0);
    EXPECT_EQ(installedIn(destination), std::set<QString>());
}

// The stalled download cannot be cut by the engine's cancel flag, so the
// server is stopped once Cancel was pressed; the run then ends cancelled.
TEST_F(MainWindowRun, CancelDuringARunShowsMessage18ThenTheFinishedState)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    serveFolder(server, s_source);
    // The archive has its real content but stalls after 100 bytes, so the run is still downloading
    // when Cancel is pressed.
    HttpResource stalled = HttpResource::content(bytesOf(s_source + "/maps.gallery"));
    stalled.fault = HttpResource::Fault::Stall;
    stalled.faultBytes = 100;
    // This replaces the entry that serveFolder made for the same path, so it has to come after
    // that call.
    server.setResource("/example/maps.gallery", stalled);

    Boxes boxes;
    Wizard w(server.url("/example").toString(), fresh("cancelled"));
    ASSERT_TRUE(w.read());
    w.show();
    // A source on a server has connection options to set, unlike the local folder.
    EXPECT_TRUE(w.button(QDialogButtonBox::Reset)->isEnabled());
    w.click(w.category("Maps"));
    ASSERT_EQ(w.action(MapsId), 1);

    ModalScript script;
    bool cancelled = false;
    script.on([&](QDialog* dialog) {
        auto* progress = qobject_cast<ProgressDlg*>(dialog);
        // Waiting for the first request makes sure that Cancel hits the download and not the
        // preparation before it. The flag lets the step act only once; afterwards it declines,
        // which leaves the dialog to pressFinish.
        if (!progress || cancelled || server.requests("/example/maps.gallery").isEmpty())
            return false;
        progress->findChild<QPushButton*>("cancelButton")->click();
        cancelled = true;
        server.stop();
        return true;
    });
    pressFinish(script);
    w.button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(script.timedOut);
    EXPECT_TRUE(cancelled);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The Gallery cancelled your requested changes.");
    EXPECT_EQ(boxes.shown[0].title, "Mosaiq");
    EXPECT_EQ(boxes.shown[0].icon, int(AfxMessageBoxRequest::Warning));
    // A cancelled run closes the window as accepted too, so the result does not tell whether
    // anything was installed.
    EXPECT_EQ(w.window->result(), int(QDialog::Accepted));
}

TEST_F(MainWindowRun, FailedRunOffersTheFailureLog)
{
    const QString broken = fresh("broken-source");
    QDirIterator it(s_source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        put(broken + "/" + QDir(s_source).relativeFilePath(file), bytesOf(file));
    }
    // Only the archive is damaged. The category list is intact and still names it, so reading
    // succeeds and the failure comes during the run.
    put(broken + "/maps.gallery", "this is no zip archive");

    // The broken category alone, and before one that installs: the run
    // failed either way, though the engine's code speaks of the last.
    struct Row {
        // Whether the question about the failure log is answered with Yes.
        bool wantLog;
        QStringList categories;
    };
    const Row rows[] = {
        { true, { "Maps" } },
        { false, { "Maps" } },
        { true, { "Maps", "Shapes" } },
    };
    for (const Row& row : rows) {
        const bool wantLog = row.wantLog;
        SCOPED_TRACE(wantLog);
        SCOPED_TRACE(row.categories.join(' ').toStdString());
        Boxes boxes;
        // Button 0 is Yes and opens the failure log, button 1 is No.
        boxes.answers = { wantLog ? 0 : 1 };
        ShownDialogs shown;
        // Categories and answer are both part of the name, for example "failed-Maps-Shapes-yes",
        // so no row finds what an earlier one installed.
        const QString destination = fresh("failed-" + row.categories.join('-') + (wantLog ? "-yes" : "-no"));
        Wizard w(broken, destination);
        ASSERT_TRUE(w.read());
        w.show();
        for (const QString& category : row.categories)
            w.click(w.category(category));
        ModalScript script;
        QString log;
        script.on([&](QDialog* dialog) {
            auto* failures = qobject_cast<FailLogUI*>(dialog);
            if (!failures)
                return false;
            // The text is copied out before reject ends the dialog; the checks on it follow after
            // the run.
            log = failures->findChild<QTextEdit*>()->toPlainText();
            keepShot(*failures, "FailLog-" + row.categories.join('-'));
            EXPECT_TRUE(failures->findChild<QTextEdit*>()->isReadOnly());
            EXPECT_EQ(failures->windowTitle(), "Mosaiq");
            failures->reject();
            return true;
        });
        pressFinish(script);
        w.button(QDialogButtonBox::Ok)->click();
        EXPECT_FALSE(script.timedOut);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
            "An error occurred. The Gallery couldn't complete your requested changes.\n\n"
            "Do you want to see the list of failed items?");
        EXPECT_EQ(boxes.shown[0].buttons, QStringList({ "Yes", "No" }));
        EXPECT_EQ(shown.count("FailLogUI"), wantLog ? 1 : 0);
        if (wantLog) {
            EXPECT_TRUE(log.contains("maps.gallery")) << log.toStdString();
            // The log lists failures only, so the archive that installed must not appear in it
            // even when both categories were chosen.
            EXPECT_FALSE(log.contains("shapes.gallery")) << log.toStdString();
        }
        EXPECT_EQ(shown.count("ProgressDlg"), 1);
        EXPECT_EQ(w.window->result(), int(QDialog::Accepted));
        // A set count is 0 or 1, which matches the converted bool. In the third row Shapes must be
        // installed although Maps failed before it.
        EXPECT_EQ(installedIn(destination).count(ShapesId), size_t(row.categories.contains("Shapes")));
    }
}

// "Total to add:" counts what the run fetches: the ticked category and the
// language pack it brings along.
TEST_F(MainWindowRun, TotalToAddCountsTheTickedLanguagePack)
{
    // Ready answers for confirmations that ticking a language may raise. How many are used is not
    // checked here.
    Boxes boxes;
    boxes.answers = { 0, 0, 0 };
    Wizard w(s_source, fresh("totals"));
    ASSERT_TRUE(w.read());
    w.show();
    const QAbstractItemModel* totals = w.widget()->TotalsView()->model();
    // The first row holds the amount to add in its second column. The lambda reads it afresh at
    // each call, since every click may change it.
    const auto toAdd = [&] { return totals->index(0, 1).data().toString(); };
    EXPECT_EQ(toAdd(), "0 bytes");
    w.click(w.category("Maps"));
    // The expected sizes are taken from the files themselves, so a source built with other
    // contents needs no new numbers here.
    const qint64 maps = QFileInfo(s_source + "/maps.gallery").size();
    const qint64 pack = QFileInfo(s_source + "/mosaiq-example-de.zip").size();
    // A missing file has the size 0. Without this check the last comparison would then hold even
    // if the pack were not counted.
    ASSERT_GT(pack, 0);
    EXPECT_EQ(toAdd(), QString(CGalleryInstallation::GetSizeString(uint64_t(maps))));

    GSTreeView* languages = w.widget()->LanguagesView();
    QModelIndex german;
    // Searches the tree depth first, because the languages lie below group rows, and stops once
    // the index is valid. Either name is accepted, since the box for native names decides which is
    // shown. It is a std::function so that it can call itself.
    std::function<void(const QModelIndex&)> find = [&](const QModelIndex& parent) {
        for (int r = 0; r < languages->model()->rowCount(parent) && !german.isValid(); ++r) {
            const QModelIndex row = languages->model()->index(r, 0, parent);
            if (row.data().toString() == "German" || row.data().toString() == "Deutsch")
                german = row;
            find(row);
        }
    };
    // The click needs a row that is laid out and inside the viewport, so the groups are expanded
    // here and the row is scrolled into view below.
    languages->expandAll();
    find(QModelIndex());
    ASSERT_TRUE(german.isValid());
    languages->scrollTo(german);
    QTest::mouseClick(
        languages->viewport(), Qt::LeftButton, Qt::NoModifier, languages->visualRect(german).center());
    ASSERT_EQ(w.controller->GetAddedLanguages().size(), 1u);
    EXPECT_EQ(toAdd(), QString(CGalleryInstallation::GetSizeString(uint64_t(maps + pack))));
    keepShot(*w.window, "MainWindow-maps-and-german");
}

TEST_F(MainWindowRun, BrowseRestoresTheChoiceOnlyInAnEmptyFolder)
{
    // A folder that already holds Shapes.
    const QString installed = fresh("holds-shapes");
    {
        // The installation is made by a controller alone, without a window, before the wizard
        // under test exists.
        CInstallationController installer;
        installer.m_pConfiguration = exampleConfiguration(installed);
        installer.m_strSource = wide(s_source);
        ASSERT_TRUE(installer.RunInstallSome({ CAtlString(ShapesId) }, nullptr));
    }
    const QString empty = fresh("empty");
    // Each press of Browse takes one answer: first the empty folder, then the one with Shapes. A
    // third press would find the list empty.
    QStringList answers { empty, installed };
    const auto previous = FileChooser::SetExistingDirectory(
        [&answers](QWidget*, const QString&, const QString&) { return answers.takeFirst(); });

    Boxes boxes;
    Wizard w(s_source, fresh("first"));
    ASSERT_TRUE(w.read());
    w.show();
    w.click(w.category("Maps"));
    // The choice to be restored has two parts: the category ticked above and a language that is
    // added at the controller without going through the tree.
    const auto german = ConfigurationWrapper::GetLanguageList()->GetLanguage(QStringLiteral("de"), true);
    ASSERT_TRUE(w.controller->AddLanguageToUserList(german));
    auto* browse = w.window->findChild<QPushButton*>("buttonBrowse");
    auto* location = w.window->findChild<QLineEdit*>("lineEditLocation");

    browse->click();
    EXPECT_EQ(location->text(), empty);
    // The new folder holds nothing, so category and language are both planned again after the
    // read, and "Next >>" can be pressed at once.
    EXPECT_EQ(w.action(MapsId), 1);
    EXPECT_EQ(w.action(ShapesId), 0);
    ASSERT_EQ(w.controller->GetAddedLanguages().size(), 1u);
    EXPECT_EQ(w.controller->GetAddedLanguages()[0].Code, "de");
    EXPECT_TRUE(browse->isEnabled());
    EXPECT_TRUE(w.button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FALSE(w.window->GetReadProgressDlg()->isVisible());

    browse->click();
    EXPECT_EQ(location->text(), installed);
    // This folder already has an installation. Its own state takes the place of the choice, so
    // Maps is no longer planned.
    EXPECT_EQ(w.action(MapsId), 0);
    ASSERT_NE(w.controller->GetInstallation(), nullptr);
    EXPECT_TRUE(
        w.controller->GetInstallation()->GetByIdentifier(wide(ShapesId).GetString())->GetIsInstalled());
    // Once an existing installation was found the folder can no longer be changed.
    EXPECT_FALSE(browse->isEnabled());
    EXPECT_EQ(boxes.texts(), QStringList());
    FileChooser::SetExistingDirectory(previous);
}

// Accepted connection options check the server again: when it answers,
// the state is read again and the choice cleared; when it does not,
// message 7 as well.
TEST_F(MainWindowRun, ConnectionOptionsCheckTheServerAndClearTheChoice)
{
    HttpTestServer server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    serveFolder(server, s_source);
    const QString address = server.url("/example").toString();

    Boxes boxes;
    ShownDialogs shown;
    Wizard w(address, fresh("server-gone"));
    ASSERT_TRUE(w.read());
    w.show();
    ModalScript script;
    int accepted = 0;
    script.on([&](QDialog* dialog) {
        // The check goes by class name, so the test needs no header for this dialog.
        if (!dialog->inherits("ProxyAuth"))
            return false;
        ++accepted;
        dialog->accept();
        return true;
    });

    w.click(w.category("Maps"));
    ASSERT_EQ(w.action(MapsId), 1);
    // Forgets the requests of the first reading, so that the count below covers this click alone.
    server.clearLog();
    w.button(QDialogButtonBox::Reset)->click();
    EXPECT_EQ(accepted, 1);
    // The check, then the reading behind the reading dialog.
    EXPECT_EQ(server.requests("/example/gallery_categories.xml").size(), 2);
    EXPECT_EQ(shown.count("ReadProgressDlg"), 2); // the first reading and this one
    EXPECT_EQ(w.action(MapsId), 0);
    EXPECT_EQ(w.category("Maps").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(w.button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(boxes.texts(), QStringList());

    w.click(w.category("Maps"));
    ASSERT_EQ(w.action(MapsId), 1);
    // The server keeps running and only the category list is gone. That is enough for the check to
    // count as failed.
    server.removeResource("/example/gallery_categories.xml");
    // The message is expected in two places: on standard error, which is captured here, and in a
    // box.
    const QByteArray error = standardError([&] { w.button(QDialogButtonBox::Reset)->click(); });
    EXPECT_EQ(accepted, 2);
    EXPECT_FALSE(script.timedOut);
    const QString expected = "Could not download the file:\n" + address
        + "\nMake sure the computer has an active Internet connection.";
    // The added line break is part of the check, so the message must end its line and not run into
    // other output.
    EXPECT_TRUE(error.contains((expected + "\n").toUtf8())) << error.toStdString();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, expected);
    // The failed check clears the choice just as the successful one does, so nothing stays planned
    // for a source that did not answer.
    EXPECT_EQ(w.action(MapsId), 0);
    EXPECT_EQ(w.category("Maps").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(w.button(QDialogButtonBox::Ok)->isEnabled());
}

TEST_F(MainWindowRun, ProxyDialogDeclinedChangesNothing)
{
    Boxes boxes;
    Wizard w(s_source, fresh("declined"));
    ASSERT_TRUE(w.read());
    w.click(w.category("Maps"));
    ModalScript script;
    script.on([](QDialog* dialog) {
        if (!dialog->inherits("ProxyAuth"))
            return false;
        dialog->reject();
        return true;
    });
    // For a local folder the button is disabled, so the slot is called directly.
    w.window->OnProxyOptions();
    EXPECT_FALSE(script.timedOut);
    // Accepting the dialog clears the choice, as the test above shows; declining it must keep it.
    EXPECT_EQ(w.action(MapsId), 1);
    EXPECT_EQ(boxes.texts(), QStringList());
}

TEST_F(MainWindowRun, ConfirmationsThroughThePresenter)
{
    struct Case {
        const char* name;
        // Raises the confirmation under test and returns the window's answer.
        std::function<bool(MainWindow&)> ask;
        const char* text;
        int icon;
    };
    const std::vector<Case> cases = {
        { "categories", [](MainWindow& m) { return m.CategoriesWillBeUpdated(); },
            "The Gallery must update all categories in order to install or update language packs.",
            int(AfxMessageBoxRequest::Question) },
        { "languages", [](MainWindow& m) { return m.LanguagesWillBeRemoved(); },
            "The Gallery must update all categories in order to install or update your selected language "
            "pack(s).\n\nDo you want to continue?",
            int(AfxMessageBoxRequest::Question) },
        { "too many", [](MainWindow& m) { return m.TooManyLanguages(); },
            "Installing too many language packs can slow down Gallery performance. Do you want to continue?",
            int(AfxMessageBoxRequest::Warning) },
    };
    // The gallery is not read here: these confirmations work without any loaded state.
    Wizard w(s_source, fresh("confirm"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes boxes;
        // One answer for each of the three calls below: the first button, the second button, and a
        // box closed without a button. Only the first may count as consent.
        boxes.answers = { 0, 1, -1 };
        EXPECT_TRUE(c.ask(*w.window)); // Continue
        EXPECT_FALSE(c.ask(*w.window)); // Cancel
        EXPECT_FALSE(c.ask(*w.window)); // Escape or closed
        ASSERT_EQ(boxes.shown.size(), 3u);
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].icon, c.icon);
        EXPECT_EQ(boxes.shown[0].title, "Mosaiq");
        EXPECT_EQ(boxes.shown[0].buttons, QStringList({ "Continue", "Cancel" }));
    }
}

// Without a presenter the real box runs: Escape is its Cancel.
TEST_F(MainWindowRun, EscapeOnARealConfirmationAnswersNo)
{
    Wizard w(s_source, fresh("escape"));
    for (const int key : { int(Qt::Key_Escape), int(Qt::Key_Return) }) {
        ModalScript script;
        QString shownText;
        script.on([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box)
                return false;
            shownText = box->text();
            if (key == Qt::Key_Return) {
                // The button is found by its text instead of sending the Return key, so the case
                // with consent does not depend on which button is the default.
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == "Continue")
                        b->click();
            } else {
                QTest::keyClick(box, Qt::Key(key));
            }
            return true;
        });
        const bool answer = w.window->TooManyLanguages();
        EXPECT_FALSE(script.timedOut);
        // True is expected only in the round that pressed "Continue".
        EXPECT_EQ(answer, key == Qt::Key_Return);
        EXPECT_TRUE(shownText.startsWith("Installing too many language packs"));
    }
}

TEST_F(MainWindowRun, UnreadableCategoryListShowsMessage19AndLeavesTheTreesEmpty)
{
    const QString source = fresh("unreadable");
    // The file exists but ends inside its first tag, so it can be opened and not parsed.
    put(source + "/gallery_categories.xml", "<gallery id=\"7d3c5a1e");
    Boxes boxes;
    Wizard w(s_source, fresh("unreadable-destination"));
    // The first read uses the good source and fills the trees. Only then do the empty trees at the
    // end show that the failed read cleared them.
    ASSERT_TRUE(w.read());
    ASSERT_GT(w.categories()->model()->rowCount(w.categories()->model()->index(0, 0)), 0);
    // Points the same controller to the damaged source, so the second read goes through the window
    // that already shows data.
    w.controller->m_strSource = wide(source);
    EXPECT_FALSE(w.controller->ReadGalleryState(w.window->GetReadProgressDlg()->Observer()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Failed to read current state of the Gallery.");
    EXPECT_EQ(boxes.shown[0].icon, int(AfxMessageBoxRequest::Critical));
    EXPECT_EQ(boxes.shown[0].buttons, QStringList({ "OK" }));
    // Counts the rows below the first top-level row, where the categories were found before the
    // failed read.
    EXPECT_EQ(w.categories()->model()->rowCount(w.categories()->model()->index(0, 0)), 0);
    EXPECT_EQ(w.widget()->SummaryView()->model()->rowCount(), 0);
}

TEST_F(MainWindowRun, LayoutFlagsAndViews)
{
    Wizard w(s_source, fresh("layout"));
    ASSERT_TRUE(w.read());
    w.show();
    MainWindow& window = *w.window;
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(window.windowTitle(), "Mosaiq Example Gallery");
    EXPECT_FALSE(w.button(QDialogButtonBox::Help)->isVisible());
    EXPECT_EQ(w.button(QDialogButtonBox::Ok)->text(), "Next >>");
    EXPECT_EQ(w.button(QDialogButtonBox::Reset)->text(), "Connection Options");
    EXPECT_GE(window.minimumSizeHint().width(), 587 + 10);

    MainWidget* widget = w.widget();
    GSTreeView* totals = widget->TotalsView();
    // The first column takes the free width and the second fits its contents. With a stretched
    // last section the second column would grow as well.
    for (GSTreeView* view : { widget->CategoriesView(), totals }) {
        EXPECT_EQ(view->header()->sectionResizeMode(0), QHeaderView::Stretch);
        EXPECT_EQ(view->header()->sectionResizeMode(1), QHeaderView::ResizeToContents);
        EXPECT_FALSE(view->header()->stretchLastSection());
    }
    for (GSTreeView* view :
        { widget->CategoriesView(), widget->LanguagesView(), widget->SummaryView(), totals }) {
        EXPECT_TRUE(view->header()->isHidden());
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
        EXPECT_FALSE(view->rootIsDecorated());
        EXPECT_FALSE(view->itemsExpandable());
    }
    EXPECT_EQ(widget->SummaryView()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(totals->focusPolicy(), Qt::NoFocus);
    // Two rows at most, however tall the window grows.
    window.resize(700, 1400);
    // The new size reaches the child widgets through pending events, so these run before the
    // height is read.
    QApplication::processEvents();
    // The frame counts above and below. With a frame of 1 and rows 20 high, for example, the limit
    // is 2 + 40 = 42.
    EXPECT_LE(totals->height(), totals->frameWidth() * 2 + 2 * totals->sizeHintForRow(0));
    EXPECT_EQ(totals->model()->rowCount(), 2);

    // The categories are expanded under "All Categories".
    EXPECT_TRUE(widget->CategoriesView()->isExpanded(widget->CategoriesView()->model()->index(0, 0)));

    // Native names: German is shown as "Deutsch" until the box is cleared.
    const auto shownLanguages = [&] {
        QStringList out;
        const QAbstractItemModel* model = widget->LanguagesView()->model();
        for (int g = 0; g < model->rowCount(); ++g)
            for (int r = 0; r < model->rowCount(model->index(g, 0)); ++r)
                out << model->index(r, 0, model->index(g, 0)).data().toString();
        return out.join('|');
    };
    EXPECT_TRUE(shownLanguages().contains("Deutsch")) << shownLanguages().toStdString();
    widget->NativeNamesBox()->setChecked(false);
    EXPECT_FALSE(shownLanguages().contains("Deutsch")) << shownLanguages().toStdString();
    EXPECT_TRUE(shownLanguages().contains("German")) << shownLanguages().toStdString();
}

// A set without title, logo or About text, and no language list: the
// window still builds, reads and chooses.
TEST_F(MainWindowRun, BareConfigurationAndEmptyLanguageList)
{
    const QString folder = fresh("bare-set");
    QByteArray xml = bytesOf(ExampleConfig + "/configuration.xml");
    // Replacing does nothing when the text is not found, so a changed spelling in the example
    // would leave the title in place. The empty window title checked below depends on this line.
    xml.replace("<Title Value=\"Mosaiq Example Gallery\" />", "");
    xml.replace("<About Value=\"about.txt\" />", "");
    put(folder + "/configuration.xml", xml);
    put(folder + "/metadata.xml", bytesOf(ExampleConfig + "/metadata.xml"));
    // Switches to the empty language list before the window is built; SetUp restores the usual one
    // for the next test.
    useLanguageList(true);

    Boxes boxes;
    // The third argument gives the wizard this reduced set as its configuration.
    Wizard w(s_source, fresh("bare-destination"), folder);
    ASSERT_TRUE(w.configuration->IsLoaded());
    EXPECT_EQ(w.window->windowTitle(), QString());
    ASSERT_TRUE(w.read());
    w.show();
    w.window->OnAbout(); // nothing to show: returns at once
    w.click(w.category("Maps"));
    // Choosing a category must work as usual, although there is no language to offer.
    EXPECT_EQ(w.action(MapsId), 1);
    EXPECT_TRUE(w.button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(boxes.texts(), QStringList());
}

namespace {

// Records the context of every text asked for, and translates two.
class RecordingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        seen.insert(QString::fromUtf8(context) + "|" + QString::fromUtf8(source));
        // Context and source must both match. The same text asked for in another context stays
        // untranslated, which the checks on the window would notice.
        if (QByteArray(context) == "MainWindow" && QByteArray(source) == "Next >>")
            return QStringLiteral("Weiter >>");
        if (QByteArray(context) == "QObject"
            && QByteArray(source) == "Failed to read current state of the Gallery.")
            return QStringLiteral("Der Zustand der Galerie konnte nicht gelesen werden.");
        // A null string means that there is no translation, so Qt shows the source text.
        return QString();
    }
    // Without a loaded file the base class would report itself as empty, and Qt would then send no
    // language-change event on installing it.
    bool isEmpty() const override { return false; }
    mutable std::set<QString> seen;
};

} // namespace

TEST_F(MainWindowRun, TextsAreAskedForInTheirContexts)
{
    RecordingTranslator translator;
    // The translator must be in place before the output setup and the window, or the texts fetched
    // there would be neither recorded nor translated.
    QCoreApplication::installTranslator(&translator);
    Output::Initialize();
    // The empty answer means a cancelled folder dialog. Its caption is still asked for, which is
    // what the list below needs.
    const auto previous = FileChooser::SetExistingDirectory(
        [](QWidget*, const QString&, const QString&) { return QString(); });
    {
        Boxes boxes;
        // The source folder has no category list, so the read fails and the error text is asked
        // for.
        Wizard w(fresh("no-source-here"), fresh("contexts"));
        EXPECT_FALSE(w.read());
        EXPECT_EQ(w.button(QDialogButtonBox::Ok)->text(), "Weiter >>");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Der Zustand der Galerie konnte nicht gelesen werden.");
        w.window->findChild<QPushButton*>("buttonBrowse")->click();
        // The answer does not matter. The call is made so that the question and its two button
        // texts are fetched.
        w.window->TooManyLanguages();
    }
    FileChooser::SetExistingDirectory(previous);
    QCoreApplication::removeTranslator(&translator);
    // Checks presence alone: the window may ask for further texts without failing the test.
    for (const char* expected : {
             "MainWindow|Orvan Brightfold",
             "MainWindow|Installation folder for Gallery content:",
             "MainWindow|Browse",
             "MainWindow|About",
             "MainWindow|Next >>",
             "MainWindow|Connection Options",
             "MainWindow|Mosaiq Example Gallery",
             "MainWidget|Content",
             "MainWidget|Languages",
             "MainWidget|Show native names",
             "MainWidget|Summary of Changes",
             "MainWindow|Continue",
             "MainWindow|Cancel",
             "QObject|Failed to read current state of the Gallery.",
             "QObject|Installing too many language packs can slow down Gallery performance. Do you want to "
             "continue?",
             "QObject|Select a folder for new gallery location",
             "QObject|Mosaiq",
         })
        EXPECT_EQ(translator.seen.count(expected), 1u) << expected;
}

namespace {

// Where the words of the view's text lie: the columns, counted from the
// first dark pixel, at which a gap of at least three columns without any
// begins. Glyphs may differ by a pixel's shade, the gaps between words not.
std::vector<int> wordGaps(QWidget& view)
{
    // A fixed pixel format makes the gray values comparable. A column counts as dark when at least
    // one of its pixels has a gray value below 100.
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<bool> dark(size_t(shot.width()), false);
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
            dark[size_t(x)] = dark[size_t(x)] || qGray(shot.pixel(x, y)) < 100;
    std::vector<int> gaps;
    // Stays at -1 until the first dark column, so the margin before the text is not taken for a
    // gap. Counting from there makes left- and right-aligned text comparable.
    int first = -1;
    int run = 0;
    for (int x = 0; x < shot.width(); ++x) {
        if (dark[size_t(x)]) {
            // With dark columns 10 to 19 and the next one at 25, run is 5 and first is 10, so the
            // gap starts at 25 - 5 - 10 = 10. Runs of one or two columns are spaces between
            // letters and are dropped.
            if (first >= 0 && run >= 3)
                gaps.push_back(x - run - first);
            if (first < 0)
                first = x;
            run = 0;
        } else {
            ++run;
        }
    }
    // The empty columns after the last word are not followed by a dark one, so they add no gap.
    return gaps;
}

} // namespace

// Right to left, a size and a Latin label with its colon keep the order
// they are written in; the model keeps the plain text.
TEST(WizardTreeDirection, RowsAreShownAsWritten)
{
    // Each text has at least one space. Were its parts swapped in right-to-left display, the gaps
    // would lie at other columns.
    for (const char* text : { "6.0 KB", "0 bytes", "Total to add:" }) {
        SCOPED_TRACE(text);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QString::fromUtf8(text)));
        std::vector<int> gaps[2];
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
            GSTreeView view;
            view.setLayoutDirection(direction);
            // Frame, header and branch marks are switched off so that only the text itself leaves
            // dark pixels.
            view.setFrameShape(QFrame::NoFrame);
            view.setHeaderHidden(true);
            view.setRootIsDecorated(false);
            view.setModel(&model);
            view.resize(300, 60);
            view.show();
            QApplication::processEvents();
            // The comparison gives the index: 0 for left to right, 1 for right to left.
            gaps[direction == Qt::RightToLeft] = wordGaps(*view.viewport());
        }
        ASSERT_FALSE(gaps[0].empty());
        // Fatal because the loop below uses the same index for both lists.
        ASSERT_EQ(gaps[0].size(), gaps[1].size());
        for (size_t i = 0; i < gaps[0].size(); ++i)
            EXPECT_NEAR(gaps[0][i], gaps[1][i], 1) << "gap " << i;
        // Whatever keeps the order on screen must not be written into the model, whose text other
        // code may read.
        EXPECT_EQ(model.item(0)->text(), QString::fromUtf8(text));
    }
}

// However small the window is made, it keeps the size at which its labels,
// buttons and views lie side by side without overlapping.
TEST_F(MainWindowRun, SmallestWindowOverlapsNothing)
{
    Wizard w(s_source, fresh("smallest"));
    ASSERT_TRUE(w.read());
    w.show();
    MainWindow& window = *w.window;
    // Smaller than the window permits. Qt limits the request to the minimum size, so the checks
    // below run at the smallest layout a user can reach.
    window.resize(300, 200);
    QApplication::processEvents();
    std::vector<QWidget*> shown;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // Keeps the widgets that show something by themselves: labels, buttons, item views and
        // line edits. Plain containers are left out because they enclose others by design.
        if (!child->isVisibleTo(&window)
            || !(qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child)
                || qobject_cast<QAbstractItemView*>(child) || qobject_cast<QLineEdit*>(child)))
            continue;
        bool inView = false;
        // Drops the inner parts of scroll areas and tab bars, which may be scrolled or cut off.
        // The walk starts at the parent, so an item view, itself a scroll area, is still checked.
        for (QWidget* p = child->parentWidget(); p && p != &window; p = p->parentWidget())
            inView = inView || qobject_cast<QAbstractScrollArea*>(p) || qobject_cast<QTabBar*>(p);
        if (!inView)
            shown.push_back(child);
    }
    // If the filter let nothing through, the loops below would pass without checking anything.
    ASSERT_GT(shown.size(), 5u);
    // A widget's own geometry is relative to its parent. Mapping to the window makes widgets from
    // different containers comparable.
    const auto placed
        = [&](QWidget* child) { return QRect(child->mapTo(&window, QPoint(0, 0)), child->size()); };
    for (QWidget* child : shown) {
        EXPECT_TRUE(window.rect().contains(placed(child))) << child->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(child)) {
            // A label can be squeezed without touching a neighbour; its text would then be cut
            // although nothing overlaps.
            EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
        }
        for (QWidget* other : shown) {
            // A widget always covers its own ancestors, so only pairs without that relation are
            // compared. Each pair comes up twice, once from either side.
            if (other != child && !child->isAncestorOf(other) && !other->isAncestorOf(child)) {
                EXPECT_FALSE(placed(child).intersects(placed(other)))
                    << child->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
            }
        }
    }
}
