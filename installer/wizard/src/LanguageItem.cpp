/*
 * Presents a language, or the command to update all packs, as a tree row whose look and behaviour
 * depend on a kind number. The creator of the row must store that number under Qt::UserRole after
 * construction. Text, check box, background and toggling each depend on the kind and ask the
 * controller for the current selection, so the row itself holds none.
 */
#include "LanguageItem.h"

#include "ApplicationState.h"
#include "CInstallationController.h"

#include <QObject>

LanguageItem::LanguageItem(boost::shared_ptr<ApplicationState> state, LanguageXml::Language language)
    : GSItem(std::move(state))
    , m_Language(std::move(language))
{
}

int LanguageItem::GetKind() const
{
    // The qualified call reads the stored value past this class's own GetData. An invalid QVariant
    // would convert to kind 0.
    return TreeItem::GetData(0, Qt::UserRole).toInt();
}

bool LanguageItem::IsSelected() const
{
    return m_pState->controller && m_pState->controller->IsLanguageSelected(m_Language);
}

QString LanguageItem::GetDisplay() const
{
    // An empty native name falls back to the English one, so the row does not go blank.
    const QString name = m_pState->showNativeNames && !m_Language.NativeName.isEmpty()
        ? m_Language.NativeName
        : m_Language.EnglishName;
    switch (GetKind()) {
    case KindInstalledWithUpdate:
        return QStringLiteral("* ") + name;
    case KindUpdateAll:
        return QObject::tr("Update all language packs");
    case KindSummary:
        return (IsSelected() ? QObject::tr("Add") : QObject::tr("Update")) + QLatin1Char(' ') + name;
    default:
        return name;
    }
}

QVariant LanguageItem::GetCheckState() const
{
    switch (GetKind()) {
    case KindAvailable:
        return int(IsSelected() ? Qt::Checked : Qt::Unchecked);
    case KindUpdateAll:
        return int(m_pState->controller && m_pState->controller->IsLanguageBeingUpdated() ? Qt::Checked
                                                                                          : Qt::Unchecked);
    // An empty variant means no check box, which is how installed and summary rows are shown.
    default:
        return QVariant();
    }
}

QBrush LanguageItem::GetBackground() const
{
    // Tested first because this row's colour follows its own tick, not the selection of a single
    // language.
    if (GetKind() == KindUpdateAll)
        return GetCheckState().toInt() == Qt::Checked ? m_pState->updatedBrush : m_pState->normalBrush;
    if (IsSelected())
        return m_pState->addedBrush;
    return GetKind() == KindSummary ? m_pState->updatedBrush : m_pState->normalBrush;
}

QVariant LanguageItem::GetData(int column, int role) const
{
    if (column == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return GetDisplay();
        case Qt::BackgroundRole:
            return GetBackground();
        case Qt::CheckStateRole:
            return GetCheckState();
        // Hands out the language code. Qt::UserRole itself goes on to the base class and yields
        // the kind.
        case Qt::UserRole + 1:
            return m_Language.Code;
        default:
            break;
        }
    }
    return GSItem::GetData(column, role);
}

bool LanguageItem::ToggleState()
{
    CInstallationController* controller = m_pState->controller.get();
    if (!m_pState->sourceAvailable || !controller)
        return false;
    switch (GetKind()) {
    case KindAvailable:
        return IsSelected() ? controller->RemoveLanguageFromUserList(m_Language)
                            : controller->AddLanguageToUserList(m_Language);
    case KindUpdateAll:
        // The tick is read before the call: unticked asks for the updates, ticked withdraws them.
        return GetCheckState().toInt() == Qt::Unchecked ? controller->SetUpdateLanguages()
                                                        : controller->SetDontUpdateLanguages();
    default:
        return false;
    }
}
