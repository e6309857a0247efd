/*
 * Builds a read-only summary of what the installation is about to do, as a tree with a Content
 * group and a Languages group. PopulateTree reads the pending actions from the controller, sorts
 * them into temporary holders by kind, and then moves them under the two groups in a fixed order.
 * It starts from scratch on each call, and OnDataSourceChanged calls it when another model reports
 * a change.
 */
#include "GalleryActionModel.h"

#include "ApplicationState.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CInstallationController.h"
#include "LanguageItem.h"
#include "ScopedModelReset.h"
#include "WizardText.h"

#include <QCoreApplication>
#include <boost/make_shared.hpp>
#include <map>

namespace {

// The row is created without a parent; it belongs to the tree once the caller passes it to
// AddChild.
TreeItem* plainRow(const QString& text, bool bold = false)
{
    auto* row = new TreeItem;
    row->SetData(0, Qt::DisplayRole, text);
    if (bold)
        row->SetData(0, Qt::FontRole, boldFont());
    return row;
}

LanguageItem* summaryRow(
    const boost::shared_ptr<ApplicationState>& state, const LanguageXml::Language& language)
{
    auto* row = new LanguageItem(state, language);
    // The kind stored under UserRole marks this as a summary row, so that it can be told from
    // other language rows.
    row->SetData(0, Qt::UserRole, int(LanguageItem::KindSummary));
    return row;
}

} // namespace

GalleryActionModel::GalleryActionModel(boost::shared_ptr<ApplicationState> state, QObject* parent)
    : GSItemModel(std::move(state), parent)
{
    m_pRoot->SetColumnCount(1);
}

void GalleryActionModel::PopulateTree()
{
    // Declared before the first change to the tree, so that the reset spans the whole rebuild,
    // including the early return below.
    ScopedModelReset<GalleryActionModel> reset(
        *this, &GalleryActionModel::beginResetModel, &GalleryActionModel::endResetModel);
    // Old rows go before the engine is looked up, so without a controller or an installation the
    // tree ends up empty rather than stale.
    m_pRoot->SlaughterChildren();
    CInstallationController* controller = m_pState->controller.get();
    CGalleryInstallation* engine = controller ? controller->GetInstallation() : nullptr;
    if (!engine)
        return;

    // The holders are parents for the time of sorting only. Their rows are adopted by the groups
    // before the map goes out of scope.
    std::map<eCategories, boost::shared_ptr<TreeItem>> holders;
    for (eCategories c : { Install, Update, Uninstall, AddLanguage, UpdateLanguage })
        holders[c] = boost::make_shared<TreeItem>();

    for (size_t i = 0; i < engine->GetCount(); ++i) {
        CGalleryInstallationItem* category = engine->GetAt(i);
        if (!category)
            continue;
        const int action = category->GetAction();
        // Updates forced by language packs are not the user's content change.
        if (action == eGalleryInstallationActionUpdate
            && !(category->GetIsInstalled() && category->GetIsUpdateAvailable()))
            continue;
        // The cast relies on Install, Update and Uninstall having the same values as the matching
        // gallery actions. An action without a holder, such as doing nothing, gives no row.
        const auto holder = holders.find(static_cast<eCategories>(action));
        if (holder == holders.end())
            continue;
        QString verb;
        QBrush brush;
        switch (action) {
        case eGalleryInstallationActionUpdate:
            verb = tr("Update");
            brush = m_pState->updatedBrush;
            break;
        case eGalleryInstallationActionUninstall:
            verb = tr("Remove");
            brush = m_pState->removedBrush;
            break;
        // Update and uninstall are handled above; whatever else found a holder is shown as an
        // addition.
        default:
            verb = tr("Add");
            brush = m_pState->addedBrush;
            break;
        }
        TreeItem* row = plainRow(verb + QLatin1Char(' ') + toQString(category->GetTitle(nullptr)));
        row->SetData(0, Qt::BackgroundRole, brush);
        holder->second->AddChild(row);
    }
    // The controller can't be null here, because engine was obtained from it.
    for (const LanguageXml::Language& language : controller->GetAddedLanguages())
        holders[AddLanguage]->AddChild(summaryRow(m_pState, language));
    if (controller->IsLanguageBeingUpdated()) {
        for (const LanguageXml::Language& language : controller->GetUpdatedLanguages())
            holders[UpdateLanguage]->AddChild(summaryRow(m_pState, language));
    }

    TreeItem* content = plainRow(tr("Content"), true);
    TreeItem* languages = plainRow(tr("Languages"), true);
    // The order of adoption is the order on screen: updates, additions, removals. If the engine
    // lists add A, remove B, update C, the rows read Update C, Add A, Remove B.
    content->AdoptChildren(holders[Update].get());
    content->AdoptChildren(holders[Install].get());
    content->AdoptChildren(holders[Uninstall].get());
    languages->AdoptChildren(holders[UpdateLanguage].get());
    languages->AdoptChildren(holders[AddLanguage].get());
    for (TreeItem* group : { content, languages }) {
        // A group without rows still gets one line, so the user sees that nothing was left out.
        if (group->GetChildCount() == 0)
            group->AddChild(plainRow(tr("No changes")));
    }
    m_pRoot->AddChild(content);
    // The row with empty text is a blank line between the groups.
    m_pRoot->AddChild(plainRow(QString()));
    m_pRoot->AddChild(languages);
}

void GalleryActionModel::OnDataSourceChanged(TreeItemModel* sender)
{
    // A change reported by this model itself is ignored, as rebuilding for it could set off the
    // next report.
    if (sender == this)
        return;
    PopulateTree();
}
