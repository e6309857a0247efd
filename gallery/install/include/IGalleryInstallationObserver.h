#pragma once

#include "eGalleryInstallationProgress.h"

class CGalleryInstallationItem;

// Receives the installation engine's progress reports.
class IGalleryInstallationObserver {
public:
    virtual ~IGalleryInstallationObserver() = default;
    // category may be null; stepPercent is 0 when a step starts and 100 when
    // it ends, in between only while a download progresses.
    virtual void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
        const wchar_t* name, int stepPercent, int overallPercent)
        = 0;
};
