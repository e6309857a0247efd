#pragma once

#include <cstdint>

class CGalleryInstallation;

// The summary of a read installation's categories and their chosen
// actions, taken on demand; later changes of the choice are not seen until
// the next Refresh.
class InstallationState {
public:
    virtual ~InstallationState() = default;

    void Reset();
    // A null engine leaves the summary reset.
    void Refresh(CGalleryInstallation* engine);

    bool m_bRefreshed = false;
    // Something will be installed after the run.
    bool m_bWillHaveContent = false;
    // Some installed category keeps its installation.
    bool m_bInstalledRemain = false;
    bool m_bActionSelected = false;
    bool m_bWillBeEmpty = false;
    // An installed category that stays has an update nobody chose.
    bool m_bUpdateNotSelected = false;
    // Every installed category that stays is being updated.
    bool m_bAllInstalledUpdating = false;
    uint64_t m_nInstallSize = 0;
    uint64_t m_nUninstallSize = 0;
};
