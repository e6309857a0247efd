/*
 * Connects the workflow to the wizard's real dialogs through a table of functions and two
 * interfaces. Register fills the table, and the functions build a dialog on demand, run it and
 * hand back its result. Short dialogs live on the stack for one call, while the main and progress
 * windows are wrapped in adapters that the caller owns. The adapters and functions sit in an
 * unnamed namespace, so the table is the way to reach them from outside.
 */
#include "WizardWindows.h"

#include "About.h"
#include "CInstallationController.h"
#include "ConfigurationWrapper.h"
#include "GalleryChooser.h"
#include "IProgressWindow.h"
#include "IWizardMainWindow.h"
#include "MainWindow.h"
#include "PathSelector.h"
#include "ProgressDlg.h"
#include "ReadProgressDlg.h"
#include "WaitForCDDlg.h"
#include "WorkFlowWindows.h"

#include <QPoint>
#include <QPushButton>
#include <boost/make_shared.hpp>

namespace {

// Owns the progress dialog as a member, so the dialog lives exactly as long as this adapter.
// Destroy the adapter before the parent widget, since a Qt parent deletes its children and this
// one is not a separate heap object.
class ProgressWindow : public IProgressWindow {
public:
    ProgressWindow(boost::shared_ptr<CInstallationController> controller, QWidget* parent)
        : dialog(std::move(controller), parent)
    {
    }

    IGalleryInstallationObserver* Observer() override { return dialog.Observer(); }
    void HideCancel() override
    {
        // The button is looked up by object name; if the dialog has none of that name, the call
        // does nothing.
        if (auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")))
            cancel->hide();
    }
    void SetIndeterminate() override { dialog.SetIndeterminate(); }
    void ShowModal() override
    {
        // Modality takes effect when a window is shown, so it is set first. show() returns at once
        // and the caller keeps running, unlike exec().
        dialog.setModal(true);
        dialog.show();
    }
    void ShowNormalAt(const QPoint& topLeft) override
    {
        dialog.move(topLeft);
        dialog.ShowNormal();
    }
    void Hide() override { dialog.hide(); }

private:
    ProgressDlg dialog;
};

// Lets the workflow drive the main window through an interface. The window is a member without a
// parent, so pointers handed out by InstallationObserver become invalid once this object is
// destroyed.
class MainWindowFace : public IWizardMainWindow {
public:
    MainWindowFace(boost::shared_ptr<CInstallationController> controller,
        boost::shared_ptr<ConfigurationWrapper> configuration, ProxyHandler* proxy)
        : window(std::move(controller), std::move(configuration), proxy, nullptr)
    {
    }

    IInstallationObserver* InstallationObserver() override { return &window; }
    void SetSourceAvailable(bool available) override { window.SetSourceAvailable(available); }
    IGalleryInstallationObserver* ShowReadProgress() override
    {
        ReadProgressDlg* dialog = window.GetReadProgressDlg();
        // Null tells the caller that there is no reading dialog and so no observer to report to.
        if (!dialog)
            return nullptr;
        dialog->show();
        return dialog->Observer();
    }
    void HideReadProgress() override
    {
        if (ReadProgressDlg* dialog = window.GetReadProgressDlg())
            dialog->hide();
    }
    int Exec() override { return window.exec(); }

private:
    MainWindow window;
};

int chooseGallery(
    boost::shared_ptr<ConfigurationWrapper> configuration, WorkFlowWindows::UninstallOperation uninstall)
{
    GalleryChooser chooser(configuration, nullptr);
    // Set before exec, which blocks until the chooser is closed.
    chooser.SetUninstallFunction(uninstall);
    chooser.show();
    return chooser.exec();
}

std::unique_ptr<IWizardMainWindow> mainWindow(boost::shared_ptr<CInstallationController> controller,
    boost::shared_ptr<ConfigurationWrapper> configuration, ProxyHandler* proxy)
{
    return std::unique_ptr<IWizardMainWindow>(new MainWindowFace(controller, configuration, proxy));
}

// Passes on About's own answer: 1 for accepted, 0 for declined or closed, and 1 without a question
// when there is no licence to show.
int showLicense(boost::shared_ptr<ConfigurationWrapper> configuration)
{
    About about(configuration, nullptr);
    return about.ShowLicense();
}

int waitForDisc(boost::shared_ptr<ConfigurationWrapper> configuration, const COrvanDirectoryPath& folder,
    COrvanDirectoryPath& found)
{
    WaitForCDDlg dialog(configuration, folder, nullptr);
    const int result = dialog.exec();
    // A cancelled dialog leaves the caller's path untouched. An accepted one may still give an
    // empty path, namely when the user browsed to a gallery file; its contents are then in the
    // shared configuration.
    if (result != 0)
        found = dialog.FoundSource();
    return result;
}

bool checkWritePermissions(const CAtlString& folder)
{
    return PathSelector::CheckWritePermissions(folder);
}

bool selectFolder(const CAtlString& current, const CAtlString& title, CAtlString& chosen)
{
    PathSelector selector;
    selector.SetPath(current);
    // On cancel, chosen keeps its old value and false is the whole answer.
    if (!selector.SelectNewPath(title, nullptr))
        return false;
    chosen = selector.GetPath();
    return true;
}

boost::shared_ptr<IProgressWindow> progressWindow(
    boost::shared_ptr<CInstallationController> controller, QWidget* parent)
{
    return boost::make_shared<ProgressWindow>(controller, parent);
}

} // namespace

// Fills a local table completely before the single Set call, so a half-filled one is not handed
// over.
void WizardWindows::Register()
{
    WorkFlowWindows windows;
    windows.showLicense = &showLicense;
    windows.waitForDisc = &waitForDisc;
    windows.checkWritePermissions = &checkWritePermissions;
    windows.selectFolder = &selectFolder;
    windows.progressWindow = &progressWindow;
    windows.chooseGallery = &chooseGallery;
    windows.mainWindow = &mainWindow;
    WorkFlowWindows::Set(windows);
}
