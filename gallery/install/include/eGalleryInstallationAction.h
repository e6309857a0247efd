#pragma once

// The action chosen for one category of an installation source.
enum eGalleryInstallationAction : int {
    eGalleryInstallationActionNone = 0,
    eGalleryInstallationActionInstall = 1,
    // Handled exactly like Install.
    eGalleryInstallationActionInstallAlternate = 2,
    // Only the files not yet installed or older than the source.
    eGalleryInstallationActionUpdate = 3,
    eGalleryInstallationActionUninstall = 4,
};
