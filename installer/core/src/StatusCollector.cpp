#include "StatusCollector.h"

#include "CGalleryInstallationItem.h"

void StatusCollector::InstallationProgress(eGalleryInstallationProgress kind,
    CGalleryInstallationItem* category, const wchar_t* name, int stepPercent, int overallPercent)
{
    if (kind == eGalleryInstallationProgressFailed) {
        CAtlString line = name ? CAtlString(name) : CAtlString();
        // The engine says why where it can: a list of names alone leaves
        // the user nothing to act on.
        // A name the engine gave with its reason already gets no second copy.
        if (category && !category->GetFailure().IsEmpty() && line.Find(category->GetFailure()) < 0)
            line += L" (" + category->GetFailure() + L")";
        m_Log.push_back(line);
    }
    IGalleryInstallationObserverChain::InstallationProgress(
        kind, category, name, stepPercent, overallPercent);
}
