#include "StatusCollector.h"

void StatusCollector::InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
    const wchar_t* name, int stepPercent, int overallPercent)
{
    if (kind == eGalleryInstallationProgressFailed)
        m_Log.push_back(name ? CAtlString(name) : CAtlString());
    IGalleryInstallationObserverChain::InstallationProgress(kind, category, name, stepPercent, overallPercent);
}
