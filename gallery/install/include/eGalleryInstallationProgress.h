/*
 * Tells a progress callback which stage a report belongs to, so that one callback serves fetching,
 * installing, removal, language packs and the end of a run alike.
 */
#pragma once

// What an installation progress report is about.
enum eGalleryInstallationProgress : int {
    eGalleryInstallationProgressDownloading = 1,
    eGalleryInstallationProgressInstalling = 2,
    eGalleryInstallationProgressUninstalling = 3,
    eGalleryInstallationProgressReading = 4,
    eGalleryInstallationProgressCancelled = 5,
    eGalleryInstallationProgressComplete = 6,
    eGalleryInstallationProgressFailed = 7,
    eGalleryInstallationProgressRetrievingLanguagePacks = 8,
    eGalleryInstallationProgressApplyingLanguagePacks = 9,
    eGalleryInstallationProgressProcessing = 10,
};
