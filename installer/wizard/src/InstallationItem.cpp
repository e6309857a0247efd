/*
 * Ties a row to a gallery category, right-aligns its column 1 and passes wanted actions on to the
 * controller.
 */
#include "InstallationItem.h"

#include "ApplicationState.h"
#include "CGalleryInstallationItem.h"
#include "CInstallationController.h"

InstallationItem::InstallationItem(
    boost::shared_ptr<ApplicationState> state, CGalleryInstallationItem* category)
    : GSItem(std::move(state))
    , m_pCategory(category)
{
    SetData(1, Qt::TextAlignmentRole, int(Qt::AlignRight));
}

bool InstallationItem::SetNewAction(eGalleryInstallationAction action)
{
    if (!m_pCategory)
        return false;
    // Without a source nothing new can be fetched; removals still work.
    if (!m_pState->sourceAvailable && !m_pCategory->GetIsInstalled())
        return false;
    // A missing controller gives false too, the same answer as a refused change.
    return m_pState->controller && m_pState->controller->SetNewAction(m_pCategory, action);
}
