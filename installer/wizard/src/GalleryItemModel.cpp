#include "GalleryItemModel.h"

#include "ApplicationState.h"
#include "CGalleryInstallation.h"
#include "CInstallationController.h"
#include "GalleryItem.h"
#include "GroupItem.h"
#include "ScopedModelReset.h"
#include "WizardDialogResources.h"
#include "WizardText.h"

#include <QCoreApplication>

GalleryItemModel::GalleryItemModel(boost::shared_ptr<ApplicationState> state, QObject* parent)
    : GSItemModel(std::move(state), parent)
    , m_pGroup(nullptr)
{
    // The group's icon lives in the library's resources, which a static
    // library registers only on request.
    InitWizardDialogResources();
    m_pGroup = new GroupItem(m_pState, QCoreApplication::translate("GalleryItemModel", "All Categories"),
        QIcon(QStringLiteral(":/images/mosaiq.png")));
    m_pRoot->SetColumnCount(2);
    // The categories below carry their size in column 1.
    m_pGroup->SetColumnCount(2);
    m_pGroup->SetData(0, Qt::FontRole, boldFont());
    m_pRoot->AddChild(m_pGroup);
}

void GalleryItemModel::PopulateTree()
{
    ScopedModelReset<GalleryItemModel> reset(
        *this, &GalleryItemModel::beginResetModel, &GalleryItemModel::endResetModel);
    m_pGroup->SlaughterChildren();
    CGalleryInstallation* engine = m_pState->controller ? m_pState->controller->GetInstallation() : nullptr;
    if (!engine)
        return;
    for (size_t i = 0; i < engine->GetCount(); ++i)
        m_pGroup->AddChild(new GalleryItem(m_pState, engine->GetAt(i)));
}

void GalleryItemModel::Clear()
{
    ScopedModelReset<GalleryItemModel> reset(
        *this, &GalleryItemModel::beginResetModel, &GalleryItemModel::endResetModel);
    m_pGroup->SlaughterChildren();
}

void GalleryItemModel::OnCategoryActivated(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    if (!GetItem(index)->ToggleState())
        return;
    // A click in the size column still changes the whole row and its
    // update row below, which hang off column 0.
    const QModelIndex first = index.sibling(index.row(), 0);
    Q_EMIT dataChanged(first, index.sibling(index.row(), columnCount(index.parent()) - 1));
    UpdateChildren(first);
    UpdateParent(first);
    Q_EMIT DataSourceChanged(this);
}

void GalleryItemModel::OnDataSourceChanged(TreeItemModel* sender)
{
    if (sender == this)
        return;
    RefreshViews();
}
