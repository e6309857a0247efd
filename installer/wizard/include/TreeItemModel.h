#pragma once

#include <QAbstractItemModel>

class TreeItem;

// A read-only model over a tree of TreeItems. Views never write: clicks go
// to the items, which ask the installation controller.
class TreeItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeItemModel(QObject* parent = nullptr);
    ~TreeItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Announce the subtree below parent, depth first.
    void UpdateChildren(const QModelIndex& parent);
    // Announce every ancestor of index.
    void UpdateParent(const QModelIndex& index);

    TreeItem* GetRoot() const { return m_pRoot; }
    TreeItem* GetItem(const QModelIndex& index) const;

public Q_SLOTS:
    void RefreshViews();
    virtual void Clear();

Q_SIGNALS:
    void DataSourceChanged(TreeItemModel* sender);

protected:
    TreeItem* m_pRoot;
};
