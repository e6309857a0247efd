#include "WizardWindows.h"

#include "About.h"
#include "CInstallationController.h"
#include "ConfigurationWrapper.h"
#include "IProgressWindow.h"
#include "PathSelector.h"
#include "ProgressDlg.h"
#include "WaitForCDDlg.h"
#include "WorkFlowWindows.h"

#include <QPoint>
#include <QPushButton>
#include <boost/make_shared.hpp>

namespace {

class ProgressWindow : public IProgressWindow {
public:
    ProgressWindow(boost::shared_ptr<CInstallationController> controller, QWidget* parent)
        : dialog(std::move(controller), parent)
    {
    }

    IGalleryInstallationObserver* Observer() override { return dialog.Observer(); }
    void HideCancel() override
    {
        if (auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")))
            cancel->hide();
    }
    void SetIndeterminate() override { dialog.SetIndeterminate(); }
    void ShowModal() override
    {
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

} // namespace

void WizardWindows::Register()
{
    WorkFlowWindows windows;
    windows.showLicense = [](boost::shared_ptr<ConfigurationWrapper> configuration) {
        About about(configuration, nullptr);
        return about.ShowLicense();
    };
    windows.waitForDisc = [](boost::shared_ptr<ConfigurationWrapper> configuration, const COrvanDirectoryPath& folder,
                              COrvanDirectoryPath& found) {
        WaitForCDDlg dialog(configuration, folder, nullptr);
        const int result = dialog.exec();
        if (result != 0)
            found = dialog.FoundSource();
        return result;
    };
    windows.checkWritePermissions = [](const CAtlString& folder) { return PathSelector::CheckWritePermissions(folder); };
    windows.selectFolder = [](const CAtlString& current, const CAtlString& title, CAtlString& chosen) {
        PathSelector selector;
        selector.SetPath(current);
        if (!selector.SelectNewPath(title, nullptr))
            return false;
        chosen = selector.GetPath();
        return true;
    };
    windows.progressWindow = [](boost::shared_ptr<CInstallationController> controller, QWidget* parent) {
        return boost::shared_ptr<IProgressWindow>(boost::make_shared<ProgressWindow>(controller, parent));
    };
    WorkFlowWindows::Set(windows);
}
