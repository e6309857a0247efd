/*
 * Keeps two rows, the size to add and the size to remove, with captions in column 0 and sizes in
 * column 1. The rows are created once and belong to the root; when another model reports a change,
 * only the size texts are computed again and announced to the views.
 */
#include "TotalItemModel.h"

#include "ApplicationState.h"
#include "CGalleryInstallation.h"
#include "CInstallationController.h"
#include "InstallationState.h"
#include "TreeItem.h"
#include "WizardText.h"

#include <QCoreApplication>

namespace {

TreeItem* totalRow(const char* text)
{
    auto* row = new TreeItem;
    row->SetData(0, Qt::DisplayRole, QCoreApplication::translate("TotalItemModel", text));
    row->SetData(0, Qt::TextAlignmentRole, int(Qt::AlignRight));
    row->SetData(1, Qt::TextAlignmentRole, int(Qt::AlignRight));
    row->SetData(0, Qt::FontRole, boldFont());
    return row;
}

} // namespace

TotalItemModel::TotalItemModel(boost::shared_ptr<ApplicationState> state, QObject* parent)
    : GSItemModel(std::move(state), parent)
    , m_pAddRow(totalRow("Total to add:"))
    , m_pRemoveRow(totalRow("Total to remove:"))
{
    // Top-level indexes take their column count from the root, so without this the size column
    // might be neither shown nor announced.
    m_pRoot->SetColumnCount(2);
    m_pRoot->AddChild(m_pAddRow);
    m_pRoot->AddChild(m_pRemoveRow);
    Refresh();
}

void TotalItemModel::Refresh()
{
    uint64_t toAdd = 0;
    uint64_t toRemove = 0;
    // Without a controller both totals are still written, as the text for 0.
    if (m_pState->controller) {
        const InstallationState& state = m_pState->controller->GetInstallationState();
        // The ticked language packs are fetched too, also for the installed
        // categories their choice updates.
        toAdd = state.m_nInstallSize + m_pState->controller->GetLanguagePackDownloadSize();
        toRemove = state.m_nUninstallSize;
    }
    m_pAddRow->SetData(1, Qt::DisplayRole, toQString(CGalleryInstallation::GetSizeString(toAdd)));
    m_pRemoveRow->SetData(1, Qt::DisplayRole, toQString(CGalleryInstallation::GetSizeString(toRemove)));
    UpdateChildren(QModelIndex());
}

void TotalItemModel::OnDataSourceChanged(TreeItemModel* sender)
{
    // The relay also returns a model's own reports, which need no second refresh.
    if (sender == this)
        return;
    Refresh();
}
