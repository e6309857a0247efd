// The wizard's windows as the installer's operations open them.

#include "WizardWindows.h"

#include "About.h"
#include "CCmdLineContext.h"
#include "CInstallationController.h"
#include "CWorkFlow.h"
#include "DialogTestSupport.h"
#include "FileChooser.h"
#include "IProgressWindow.h"
#include "Output.h"
#include "ProgressDlg.h"
#include "WaitForCDDlg.h"
#include "WorkFlowWindows.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <gtest/gtest.h>

using dialogtest::fresh;
using dialogtest::makeSet;
using dialogtest::ModalGuard;
using dialogtest::put;
using dialogtest::SetContents;

namespace {

// Returns the first top-level widget that is a T, or derives from it, and is on screen now. Hidden
// dialogs left by earlier tests are skipped, and null means none is showing. The pointer is
// borrowed.
template <typename T> T* visible()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible())
            return found;
    return nullptr;
}

// Runs each test with the wizard's windows registered and message boxes diverted into a list, so
// no box can block the run.
class WizardWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WizardWindows::Register();
        // The lambda captures this, so TearDown must put the former presenter back before the
        // fixture is destroyed.
        previous = Output::SetPresenter([this](const AfxMessageBoxRequest& request) {
            boxes << request.text;
            return 0;
        });
    }
    void TearDown() override
    {
        Output::SetPresenter(previous);
        WorkFlowWindows::Clear();
    }
    QStringList boxes;
    AfxMessageBoxPresenter previous;
};

} // namespace

// The first run of a set with a licence shows it alone; Decline ends the
// wizard with 0 before anything is installed.
TEST_F(WizardWindowsTest, DeclinedLicenceEndsTheWizard)
{
    SetContents contents;
    contents.license = "Use it kindly.";
    const auto set = makeSet("licensed", contents);
    ASSERT_TRUE(set->IsLoaded());
    QString shown;
    // Queued before CWorkFlow::Normal because that call blocks while the dialog is open; the timer
    // fires inside the dialog's own event loop. A failed ASSERT here leaves only the lambda, not
    // the test.
    QTimer::singleShot(50, [&] {
        About* about = visible<About>();
        ASSERT_NE(about, nullptr);
        for (QTextEdit* text : about->findChildren<QTextEdit*>())
            if (text->isVisibleTo(about))
                shown += text->toPlainText();
        about->findChild<QPushButton*>("declineButton")->click();
    });
    ModalGuard guard;
    NGallerySet::CCmdLineContext context;
    context.destination = CAtlString(fresh("licensed-dest"));
    EXPECT_EQ(CWorkFlow::Normal(context, set), 0);
    EXPECT_FALSE(guard.fired);
    EXPECT_TRUE(shown.contains("Use it kindly.")) << shown.toStdString();
    EXPECT_TRUE(boxes.isEmpty());
    // A fresh wrapper that finds nothing under the set's GUID shows that declining recorded no
    // installation.
    ConfigurationWrapper probe;
    EXPECT_FALSE(probe.ReadFromPreferences(set->GetGuid()));
}

// The floating window of ui runs stands near the screen's corner and shows
// what its observer is told.
TEST_F(WizardWindowsTest, FloatingProgressShowsTheRunsReports)
{
    const auto controller = boost::make_shared<CInstallationController>();
    const boost::shared_ptr<IProgressWindow> window = CreateFloatingProgress(controller);
    ASSERT_TRUE(window);
    ProgressDlg* dialog = visible<ProgressDlg>();
    ASSERT_NE(dialog, nullptr);
    QPoint corner(50, 50);
    // Screen geometry is in desktop coordinates: a primary screen starting at (1920, 0) moves the
    // expected corner to (1970, 50).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        corner += screen->geometry().topLeft();
    EXPECT_EQ(dialog->pos(), corner);
    EXPECT_FALSE(dialog->isModal());
    ASSERT_NE(window->Observer(), nullptr);
    // The two numbers differ so that the check below can tell them apart: the total bar must show
    // 40, not 10.
    window->Observer()->InstallationProgress(
        eGalleryInstallationProgressInstalling, nullptr, L"maps.gallery", 10, 40);
    // Several passes, since handling one queued event may post another that only the next pass
    // delivers.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(dialog->findChild<QLabel*>("labelAction")->text(), "Installing...");
    EXPECT_EQ(dialog->findChild<QProgressBar*>("progressBarTotal")->value(), 40);
}

// The uninstall's window: modal, busy and without Cancel.
TEST_F(WizardWindowsTest, UninstallProgressCannotBeCancelled)
{
    const auto controller = boost::make_shared<CInstallationController>();
    const boost::shared_ptr<IProgressWindow> window
        = WorkFlowWindows::Get().progressWindow(controller, nullptr);
    window->HideCancel();
    window->SetIndeterminate();
    window->ShowModal();
    ProgressDlg* dialog = visible<ProgressDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    // A child widget counts as visible only while its window is, so this means something only
    // after the dialog was found on screen.
    EXPECT_FALSE(dialog->findChild<QPushButton*>("cancelButton")->isVisible());
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
    // percentage.
    EXPECT_EQ(dialog->findChild<QProgressBar*>("progressBarTotal")->maximum(), 0);
    window->Hide();
    // The dialog is read after Hide, so hiding must not delete it.
    EXPECT_FALSE(dialog->isVisible());
}

// The disc dialog keeps looking until the source is there and hands its
// folder back; the folder choice takes a writable folder.
TEST_F(WizardWindowsTest, DiscAndFolderChoices)
{
    const QString disc = fresh("drive");
    // The file appears only after the wait has begun, so the dialog has to look more than once to
    // succeed.
    QTimer::singleShot(100, [&] { put(disc + "/gallery_categories.xml", "<categories/>"); });
    ModalGuard guard(20000);
    COrvanDirectoryPath found;
    EXPECT_EQ(WorkFlowWindows::Get().waitForDisc(
                  boost::make_shared<ConfigurationWrapper>(), COrvanDirectoryPath(CAtlString(disc)), found),
        1);
    EXPECT_FALSE(guard.fired);
    EXPECT_EQ(QString(found.GetDirectoryPathString()), disc);

    const QString chosen = fresh("chosen");
    const FileChooser::ExistingDirectory previous
        = FileChooser::SetExistingDirectory([&](QWidget*, const QString&, const QString&) { return chosen; });
    CAtlString folder;
    EXPECT_TRUE(WorkFlowWindows::Get().selectFolder(CAtlString(disc), CAtlString("Pick"), folder));
    EXPECT_EQ(QString(folder), chosen);
    // Qt's own directory dialog returns a null string on cancel; selectFolder must then report
    // false.
    FileChooser::SetExistingDirectory([](QWidget*, const QString&, const QString&) { return QString(); });
    EXPECT_FALSE(WorkFlowWindows::Get().selectFolder(CAtlString(disc), CAtlString("Pick"), folder));
    FileChooser::SetExistingDirectory(previous);
}
