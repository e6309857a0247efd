/*
 * Serves a tree of TreeItem nodes to Qt's views. A valid index carries the pointer to its item,
 * and the invalid index stands for the hidden root. Items send no signals, so after changing them
 * a model calls UpdateChildren or UpdateParent for new values, and RefreshViews when the structure
 * has changed.
 */
#include "TreeItemModel.h"

#include "TreeItem.h"

TreeItemModel::TreeItemModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_pRoot(new TreeItem)
{
    // The root is never shown; Qt expects no flags for the invalid index.
    m_pRoot->SetFlags(Qt::NoItemFlags);
    // Queued connections and signal spies need the sender's type.
    qRegisterMetaType<TreeItemModel*>("TreeItemModel*");
}

TreeItemModel::~TreeItemModel()
{
    delete m_pRoot;
}

TreeItem* TreeItemModel::GetItem(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TreeItem*>(index.internalPointer()) : m_pRoot;
}

QModelIndex TreeItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || row < 0)
        return QModelIndex();
    TreeItem* child = (*GetItem(parent))[static_cast<unsigned long>(row)];
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex TreeItemModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    TreeItem* up = GetItem(index)->GetParent();
    // Children of the root are top-level rows, whose parent is the invalid index in Qt's terms.
    if (!up || up == m_pRoot)
        return QModelIndex();
    return createIndex(up->GetRow(), 0, up);
}

int TreeItemModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 carries children, matching parent(), which builds its index in column 0.
    // Otherwise a row would show its subtree once per column.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return GetItem(parent)->GetChildCount();
}

bool TreeItemModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) != 0;
}

int TreeItemModel::columnCount(const QModelIndex& parent) const
{
    return GetItem(parent)->GetColumnCount();
}

QVariant TreeItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    return GetItem(index)->GetData(index.column(), role);
}

Qt::ItemFlags TreeItemModel::flags(const QModelIndex& index) const
{
    return GetItem(index)->GetFlags();
}

QVariant TreeItemModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

// Announces one range per level and then descends into each row; two rows of two columns give (0,
// 0) to (1, 1). A leaf has no rows and ends the recursion.
void TreeItemModel::UpdateChildren(const QModelIndex& parent)
{
    const int rows = rowCount(parent);
    const int columns = columnCount(parent);
    if (rows == 0 || columns == 0)
        return;
    Q_EMIT dataChanged(index(0, 0, parent), index(rows - 1, columns - 1, parent), QVector<int>());
    for (int row = 0; row < rows; ++row)
        UpdateChildren(index(row, 0, parent));
}

// Announces the ancestors only, from the nearest up to the top level, and just their column 0; the
// given index is not included.
void TreeItemModel::UpdateParent(const QModelIndex& index)
{
    QModelIndex up = index.isValid() ? index.parent() : QModelIndex();
    while (up.isValid()) {
        Q_EMIT dataChanged(up, up);
        up = up.parent();
    }
}

void TreeItemModel::RefreshViews()
{
    beginResetModel();
    endResetModel();
}

void TreeItemModel::Clear()
{
    // Indexes hold raw item pointers, so the reset has to begin before the items are deleted.
    beginResetModel();
    m_pRoot->SlaughterChildren();
    endResetModel();
}
