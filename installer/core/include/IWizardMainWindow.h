#pragma once

class IGalleryInstallationObserver;
class IInstallationObserver;

// The wizard's main window as the wizard road drives it; the wizard library
// supplies the real one (see WorkFlowWindows).
class IWizardMainWindow {
public:
    virtual ~IWizardMainWindow() = default;

    // The window's own view of the controller's events.
    virtual IInstallationObserver* InstallationObserver() = 0;
    virtual void SetSourceAvailable(bool available) = 0;
    // Shows the reading-progress dialog and gives its observer for the read.
    virtual IGalleryInstallationObserver* ShowReadProgress() = 0;
    virtual void HideReadProgress() = 0;
    // Runs the window modally.
    virtual int Exec() = 0;
};
