#pragma once

#include <QObject>

class TreeItemModel;

// Relays a change made through one tree to the others, synchronously and in
// the order the models were added. Owns the models.
class ModelController : public QObject {
    Q_OBJECT
public:
    explicit ModelController(QObject* parent = nullptr);

    // The model must have a slot OnDataSourceChanged(TreeItemModel*).
    void AddModel(TreeItemModel* model);

public Q_SLOTS:
    void OnDataSourceChanged(TreeItemModel* sender);

Q_SIGNALS:
    void DataSourceChanged(TreeItemModel* sender);
};
