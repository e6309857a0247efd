/*
 * Builds the language tree from the controller's lists and handles clicks in it. The root holds a
 * bold Installed group, an empty spacer row and a bold Available group; each language row gets its
 * kind from the lists it was found in. PopulateTree rebuilds everything inside a model reset,
 * while a click toggles a row in place, announces the change and emits DataSourceChanged. The same
 * notice from another model just refreshes the views.
 */
#include "LanguageItemModel.h"

#include "ApplicationState.h"
#include "CInstallationController.h"
#include "LanguageItem.h"
#include "ScopedModelReset.h"
#include "WizardText.h"

#include <QCoreApplication>
#include <algorithm>

using LanguageXml::Language;

namespace {

// Serves rows that need no application state: headings, the English entry, the spacer and the
// notice for an empty list.
TreeItem* languagePlainRow(const QString& text, bool bold = false)
{
    auto* row = new TreeItem;
    row->SetData(0, Qt::DisplayRole, text);
    if (bold)
        row->SetData(0, Qt::FontRole, boldFont());
    return row;
}

LanguageItem* languageRow(
    const boost::shared_ptr<ApplicationState>& state, const Language& language, int kind)
{
    auto* row = new LanguageItem(state, language);
    // Must follow construction at once, since LanguageItem looks up its kind here for what it
    // shows and does.
    row->SetData(0, Qt::UserRole, kind);
    return row;
}

} // namespace

LanguageItemModel::LanguageItemModel(boost::shared_ptr<ApplicationState> state, QObject* parent)
    : GSItemModel(std::move(state), parent)
{
    m_pRoot->SetColumnCount(1);
}

void LanguageItemModel::PopulateTree()
{
    // Fetched before the reset starts, so the controller does not do its work while the model is
    // between states. Without a controller the lists stay empty and both groups still appear.
    std::vector<Language> available, installed, updated;
    if (CInstallationController* controller = m_pState->controller.get()) {
        controller->SyncLanguages();
        available = controller->GetAvailableLanguages();
        installed = controller->GetInstalledLanguages();
        updated = controller->GetUpdatedLanguages();
    }

    ScopedModelReset<LanguageItemModel> reset(
        *this, &LanguageItemModel::beginResetModel, &LanguageItemModel::endResetModel);
    m_pRoot->SlaughterChildren();

    TreeItem* installedGroup
        = languagePlainRow(QCoreApplication::translate("LanguageItemModel", "Installed"), true);
    m_pRoot->AddChild(installedGroup);
    // An empty Language is enough, because this row's text and tick come from its kind.
    if (!updated.empty())
        installedGroup->AddChild(languageRow(m_pState, Language(), LanguageItem::KindUpdateAll));
    // Listed even when no pack is installed.
    installedGroup->AddChild(languagePlainRow(QStringLiteral("English")));
    for (const Language& language : installed) {
        // Codes from the category list and from the configuration may differ
        // in case; Language's own comparison does not forgive that.
        const bool hasUpdate = std::any_of(updated.begin(), updated.end(),
            [&](const Language& u) { return u.Code.compare(language.Code, Qt::CaseInsensitive) == 0; });
        installedGroup->AddChild(languageRow(m_pState, language,
            hasUpdate ? LanguageItem::KindInstalledWithUpdate : LanguageItem::KindInstalled));
    }

    m_pRoot->AddChild(languagePlainRow(QString()));

    TreeItem* availableGroup
        = languagePlainRow(QCoreApplication::translate("LanguageItemModel", "Available"), true);
    m_pRoot->AddChild(availableGroup);
    for (const Language& language : available)
        availableGroup->AddChild(languageRow(m_pState, language, LanguageItem::KindAvailable));
    if (available.empty())
        availableGroup->AddChild(languagePlainRow(
            QCoreApplication::translate("LanguageItemModel", "No language packs available")));
}

void LanguageItemModel::OnLanguageActivated(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // False means nothing changed, so neither a refresh nor a signal goes out.
    if (!GetItem(index)->ToggleState())
        return;
    // One pack can change every category and the update-all row: announce all.
    UpdateChildren(QModelIndex());
    Q_EMIT DataSourceChanged(this);
}

void LanguageItemModel::OnDataSourceChanged(TreeItemModel* sender)
{
    // Its own change was already announced in OnLanguageActivated.
    if (sender == this)
        return;
    RefreshViews();
}
