/*
 * Models one row that offers an update for a gallery category. The check mark and the highlight
 * are worked out from the category's current action on each call, so nothing is cached here that
 * could go stale. ToggleState goes through SetNewAction to switch between update and none, and the
 * getters read the outcome back from the category.
 */
#include "UpdateItem.h"

#include "ApplicationState.h"
#include "CGalleryInstallationItem.h"
#include "WizardText.h"

#include <QObject>

UpdateItem::UpdateItem(boost::shared_ptr<ApplicationState> state, CGalleryInstallationItem* category)
    : InstallationItem(std::move(state), category)
{
}

int UpdateItem::ColumnCount() const
{
    return 1;
}

Qt::CheckState UpdateItem::GetCheckState() const
{
    // With no category there is nothing to be on or off, so the third state is reported and
    // GetHighlight falls to the normal brush.
    if (!m_pCategory)
        return Qt::PartiallyChecked;
    // Both conditions must hold: an update action on a category that is not installed still shows
    // as unchecked.
    return m_pCategory->GetIsInstalled() && m_pCategory->GetAction() == eGalleryInstallationActionUpdate
        ? Qt::Checked
        : Qt::Unchecked;
}

QBrush UpdateItem::GetHighlight() const
{
    return GetCheckState() == Qt::Checked ? m_pState->updatedBrush : m_pState->normalBrush;
}

QVariant UpdateItem::GetData(int column, int role) const
{
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return QObject::tr("Updates to ")
                + (m_pCategory ? toQString(m_pCategory->GetTitle(nullptr)) : QString());
        case Qt::BackgroundRole:
            return GetHighlight();
        case Qt::CheckStateRole:
            return int(GetCheckState());
        default:
            break;
        }
    } else if (column == 1 && role == Qt::DisplayRole) {
        return m_pCategory ? toQString(m_pCategory->GetUpdateVersion()) : QString();
    }
    return InstallationItem::GetData(column, role);
}

bool UpdateItem::ToggleState()
{
    if (!m_pCategory)
        return false;
    return SetNewAction(m_pCategory->GetAction() == eGalleryInstallationActionUpdate
            ? eGalleryInstallationActionNone
            : eGalleryInstallationActionUpdate);
}
