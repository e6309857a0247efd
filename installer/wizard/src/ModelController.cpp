/*
 * Passes a data change reported by one added model on to the added models, the reporting one
 * included, so a model has to compare the sender with itself to skip its own report.
 */
#include "ModelController.h"

#include "TreeItemModel.h"

ModelController::ModelController(QObject* parent)
    : QObject(parent)
{
}

void ModelController::AddModel(TreeItemModel* model)
{
    if (!model)
        return;
    model->setParent(this);
    // Direct connections: the whole relay runs inside the click.
    connect(this, SIGNAL(DataSourceChanged(TreeItemModel*)), model, SLOT(OnDataSourceChanged(TreeItemModel*)),
        Qt::DirectConnection);
    connect(model, &TreeItemModel::DataSourceChanged, this, &ModelController::OnDataSourceChanged,
        Qt::DirectConnection);
}

void ModelController::OnDataSourceChanged(TreeItemModel* sender)
{
    Q_EMIT DataSourceChanged(sender);
}
