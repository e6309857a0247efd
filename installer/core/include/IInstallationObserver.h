#pragma once

class CGalleryInstallation;

// The installer-level observer of the installation controller: seven
// notifications, delivered on the controller's calling thread, and three
// questions about selection changes with side effects. The engine passed
// may be null.
class IInstallationObserver {
public:
    virtual ~IInstallationObserver() = default;

    virtual void OnReadStarted(CGalleryInstallation* engine) = 0;
    virtual void OnReadFinished(CGalleryInstallation* engine) = 0;
    virtual void OnReadFailed(CGalleryInstallation* engine) = 0;
    virtual void OnRunStarted(CGalleryInstallation* engine) = 0;
    virtual void OnRunFinished(CGalleryInstallation* engine) = 0;
    virtual void OnRunCanceled(CGalleryInstallation* engine) = 0;
    virtual void OnRunFailed(CGalleryInstallation* engine) = 0;

    // Unattended runs have nobody to ask: the base answers yes.
    virtual bool CategoriesWillBeUpdated() { return true; }
    virtual bool LanguagesWillBeRemoved() { return true; }
    virtual bool TooManyLanguages() { return true; }
};
