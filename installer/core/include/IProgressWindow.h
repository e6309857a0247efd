#pragma once

class IGalleryInstallationObserver;
class QPoint;

// A progress window of a run as the operations drive it; the wizard
// library supplies the real one (see WorkFlowWindows).
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;

    // What to hand to the controller's run; null when the window has none.
    virtual IGalleryInstallationObserver* Observer() = 0;
    // An uninstall cannot be cancelled.
    virtual void HideCancel() = 0;
    virtual void SetIndeterminate() = 0;
    // Modal over its parent, then shown.
    virtual void ShowModal() = 0;
    // Shown in normal state with its top-left corner at the point.
    virtual void ShowNormalAt(const QPoint& topLeft) = 0;
    virtual void Hide() = 0;
};
