/*
 * Forwards installation progress to an observer, if one is set, and turns a transfer's byte counts
 * into the same call, filled in with details kept from earlier reports.
 */
#include "CGalleryInstallationMetaObserver.h"

void CGalleryInstallationMetaObserver::InstallationProgress(eGalleryInstallationProgress kind,
    CGalleryInstallationItem* category, const wchar_t* name, int stepPercent, int overallPercent)
{
    if (!m_observer)
        return;
    m_lastKind = kind;
    if (kind == eGalleryInstallationProgressDownloading) {
        m_lastCategory = category;
        m_lastName = name ? CAtlString(name) : CAtlString();
        m_lastStepPercent = stepPercent;
        m_lastOverallPercent = overallPercent;
    }
    m_observer->InstallationProgress(kind, category, name, stepPercent, overallPercent);
}

int CGalleryInstallationMetaObserver::OnProgress(qint64 done, qint64 total, unsigned long, const char*)
{
    if (!m_observer)
        return 0;
    // A zero total gives 0 instead of a division by zero; otherwise the fraction is cut, so 2 of 3
    // gives 66.
    const int percent = total == 0 ? 0 : int(float(done) / float(total) * 100.0f);
    m_observer->InstallationProgress(
        m_lastKind, m_lastCategory, m_lastName.GetString(), percent, m_lastOverallPercent);
    return 0;
}
