/*
 * Sums up what the chosen actions would leave of the gallery and how much they would install or
 * remove. Refresh clears the old answers through Reset, walks the categories once and derives the
 * flags and sizes from each one's action and installed state. With a null engine it stops after
 * the reset, so m_bRefreshed stays false.
 */
#include "InstallationState.h"

#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"

void InstallationState::Reset()
{
    m_bRefreshed = m_bWillHaveContent = m_bInstalledRemain = m_bActionSelected = false;
    m_bWillBeEmpty = m_bUpdateNotSelected = m_bAllInstalledUpdating = false;
    m_nInstallSize = m_nUninstallSize = 0;
}

void InstallationState::Refresh(CGalleryInstallation* engine)
{
    Reset();
    if (!engine)
        return;
    bool allUpdating = true;
    bool content = false;
    for (size_t i = 0; i < engine->GetCount(); ++i) {
        const CGalleryInstallationItem* category = engine->GetAt(i);
        if (!category)
            continue;
        const eGalleryInstallationAction action = category->GetAction();
        const bool installed = category->GetIsInstalled();
        if (action != eGalleryInstallationActionNone)
            m_bActionSelected = true;
        if (installed) {
            // A category to be uninstalled is no content and has no say in the update flags, hence
            // the early continue.
            if (action == eGalleryInstallationActionUninstall) {
                m_nUninstallSize += category->GetDownloadSize();
                continue;
            }
            m_bInstalledRemain = true;
            content = true;
            if (action != eGalleryInstallationActionUpdate) {
                allUpdating = false;
                if (category->GetIsUpdateAvailable())
                    m_bUpdateNotSelected = true;
            }
        } else if (action != eGalleryInstallationActionNone) {
            if (action == eGalleryInstallationActionInstall)
                m_nInstallSize += category->GetDownloadSize();
            content = true;
        }
    }
    // allUpdating starts true, so a gallery with no categories needs the content test to give
    // false.
    m_bAllInstalledUpdating = allUpdating && content;
    m_bWillHaveContent = content;
    m_bWillBeEmpty = !content;
    m_bRefreshed = true;
}
