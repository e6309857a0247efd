/*
 * Presents one gallery category as a tree row, with title and check box in column 0 and download
 * size in column 1. The row keeps no choice of its own: check state and background are worked out
 * from the category's installed flag and pending action whenever the view asks. A toggle reads the
 * same two values, derives the wanted action and hands it to SetNewAction, so the next query shows
 * the outcome.
 */
#include "GalleryItem.h"

#include "ApplicationState.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "UpdateItem.h"
#include "WizardText.h"

GalleryItem::GalleryItem(boost::shared_ptr<ApplicationState> state, CGalleryInstallationItem* category)
    : InstallationItem(std::move(state), category)
{
    // The update row below shows its version in column 1.
    SetColumnCount(2);
    // Decided once, at construction: if sourceAvailable changes later, the update row appears or
    // goes away only when the tree is rebuilt.
    if (m_pCategory && m_pCategory->GetIsInstalled() && m_pCategory->GetIsUpdateAvailable()
        && m_pState->sourceAvailable)
        AddChild(new UpdateItem(m_pState, m_pCategory));
}

int GalleryItem::ColumnCount() const
{
    return 2;
}

Qt::CheckState GalleryItem::GetCheckState() const
{
    if (!m_pCategory)
        return Qt::PartiallyChecked;
    const eGalleryInstallationAction action = m_pCategory->GetAction();
    // An installed category stays checked unless it is marked for removal, so a pending update
    // still reads as checked.
    if (m_pCategory->GetIsInstalled())
        return action == eGalleryInstallationActionUninstall ? Qt::Unchecked : Qt::Checked;
    return action == eGalleryInstallationActionInstall ? Qt::Checked : Qt::Unchecked;
}

QBrush GalleryItem::GetHighlight() const
{
    if (m_pCategory) {
        const eGalleryInstallationAction action = m_pCategory->GetAction();
        if (m_pCategory->GetIsInstalled()) {
            if (action == eGalleryInstallationActionUninstall)
                return m_pState->removedBrush;
        } else if (action == eGalleryInstallationActionInstall
            || action == eGalleryInstallationActionUpdate) {
            return m_pState->addedBrush;
        }
    }
    return m_pState->normalBrush;
}

QVariant GalleryItem::GetData(int column, int role) const
{
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return m_pCategory ? toQString(m_pCategory->GetTitle(nullptr)) : QString();
        case Qt::BackgroundRole:
            return GetHighlight();
        case Qt::CheckStateRole:
            // Without a source a category that is not installed cannot be chosen, so it gets no
            // check box, and GroupItem leaves it out of its sum.
            if (!m_pState->sourceAvailable && (!m_pCategory || !m_pCategory->GetIsInstalled()))
                return QVariant();
            return int(GetCheckState());
        default:
            break;
        }
    } else if (column == 1 && role == Qt::DisplayRole) {
        return m_pCategory ? toQString(CGalleryInstallation::GetSizeString(m_pCategory->GetDownloadSize()))
                           : QString();
    }
    return InstallationItem::GetData(column, role);
}

bool GalleryItem::ToggleState()
{
    if (!m_pCategory)
        return false;
    const eGalleryInstallationAction action = m_pCategory->GetAction();
    eGalleryInstallationAction wanted;
    // Installed with no action gives Uninstall, and the next click None. Installed and marked for
    // update also goes to Uninstall first.
    if (m_pCategory->GetIsInstalled())
        wanted = action == eGalleryInstallationActionUninstall ? eGalleryInstallationActionNone
                                                               : eGalleryInstallationActionUninstall;
    else
        wanted = action == eGalleryInstallationActionInstall ? eGalleryInstallationActionNone
                                                             : eGalleryInstallationActionInstall;
    return SetNewAction(wanted);
}
