#pragma once

#include "IGalleryInstallationObserverChain.h"

// The console's progress observer. Passes every report on; with verbose,
// prints one line per completed step on standard output. Called on the
// engine's worker thread: each report goes out in one write, so that its
// lines never mix with those of another thread.
class CLIProgress : public IGalleryInstallationObserverChain {
public:
    CLIProgress() = default;

    void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
        const wchar_t* name, int stepPercent, int overallPercent) override;

    // Nothing to prepare on this platform.
    static bool InitializeConsole() { return true; }

    bool verbose = false;
};
