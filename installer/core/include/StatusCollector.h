#pragma once

#include "CAtlString.h"
#include "IGalleryInstallationObserverChain.h"

#include <vector>

// Keeps the name of every failure report, in arrival order, with the
// category's reason where the engine gave one ("name (reason)"), so that
// the failed items can be listed after a run; every report is passed on.
class StatusCollector : public IGalleryInstallationObserverChain {
public:
    void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
        const wchar_t* name, int stepPercent, int overallPercent) override;

    // Read after the run's worker has been joined.
    std::vector<CAtlString> GetLog() const { return m_Log; }
    void Clear() { m_Log.clear(); }

private:
    std::vector<CAtlString> m_Log;
};
