/*
 * Holds one node of a tree: values by column and role, flags, and children. A parent owns its
 * children and deletes them with itself, while each child keeps a back pointer and its row, both
 * set by AddChild. Nothing here informs a view; that is left to the model.
 */
#include "TreeItem.h"

TreeItem::TreeItem() = default;

TreeItem::~TreeItem()
{
    SlaughterChildren();
}

void TreeItem::AddChild(TreeItem* child)
{
    if (!child)
        return;
    m_Children.push_back(child);
    child->m_pParent = this;
    // The row is the position in the parent's list: the third child gets 2.
    child->m_nRow = static_cast<int>(m_Children.size()) - 1;
}

int TreeItem::GetColumnCount() const
{
    return m_nColumnCount;
}

QVariant TreeItem::GetData(int column, int role) const
{
    const auto c = m_Data.find(column);
    if (c == m_Data.end())
        return QVariant();
    const auto r = c->second.find(role);
    return r == c->second.end() ? QVariant() : r->second;
}

Qt::ItemFlags TreeItem::GetFlags() const
{
    return m_Flags;
}

bool TreeItem::ToggleState()
{
    return false;
}

void TreeItem::AdoptChildren(TreeItem* other)
{
    if (!other || other == this)
        return;
    std::vector<TreeItem*> moved;
    // Emptied first, so the other item no longer owns them. AddChild then renumbers: behind two
    // existing children, the first moved one gets row 2.
    moved.swap(other->m_Children);
    for (TreeItem* child : moved)
        AddChild(child);
}

void TreeItem::SlaughterChildren()
{
    std::vector<TreeItem*> doomed;
    doomed.swap(m_Children);
    for (TreeItem* child : doomed)
        delete child;
}

TreeItem* TreeItem::operator[](unsigned long index) const
{
    // Null past the end, which TreeItemModel::index turns into an invalid index.
    return index < m_Children.size() ? m_Children[index] : nullptr;
}

void TreeItem::SetData(int column, int role, const QVariant& value)
{
    m_Data[column][role] = value;
}

void TreeItem::SetFlags(Qt::ItemFlags flags)
{
    m_Flags = flags;
}

void TreeItem::SetColumnCount(int count)
{
    m_nColumnCount = count;
}

// With triState the cycle is unchecked, partially checked, checked, unchecked; without it the
// partial state is skipped.
Qt::CheckState TreeItem::GetNextState(Qt::CheckState state, bool triState)
{
    switch (state) {
    case Qt::Unchecked:
        return triState ? Qt::PartiallyChecked : Qt::Checked;
    case Qt::PartiallyChecked:
        return Qt::Checked;
    default:
        return Qt::Unchecked;
    }
}

bool TreeItem::ConvertVariantToState(const QVariant& value, Qt::CheckState& state)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok) {
        state = Qt::Unchecked;
        return false;
    }
    state = static_cast<Qt::CheckState>(number);
    // A number such as 3 has already been written to state, so state counts only when this returns
    // true.
    return number >= Qt::Unchecked && number <= Qt::Checked;
}
