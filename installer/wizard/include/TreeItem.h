#pragma once

#include <QVariant>
#include <map>
#include <vector>

// A node of a wizard tree: values per column and role, flags, and the
// children it owns.
class TreeItem {
public:
    TreeItem();
    virtual ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    // Takes ownership; a null child is ignored.
    virtual void AddChild(TreeItem* child);
    virtual int GetColumnCount() const;
    virtual QVariant GetData(int column, int role) const;
    virtual Qt::ItemFlags GetFlags() const;
    // The reaction to a click; true when something changed.
    virtual bool ToggleState();

    // Moves every child of other to the end of this node's children.
    void AdoptChildren(TreeItem* other);
    void SlaughterChildren();
    TreeItem* operator[](unsigned long index) const;

    void SetData(int column, int role, const QVariant& value);
    void SetFlags(Qt::ItemFlags flags);
    void SetColumnCount(int count);

    TreeItem* GetParent() const { return m_pParent; }
    int GetRow() const { return m_nRow; }
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }

    // The state a click on a group row leads to.
    static Qt::CheckState GetNextState(Qt::CheckState state, bool triState);
    // False (and unchecked) when the value is no check state.
    static bool ConvertVariantToState(const QVariant& value, Qt::CheckState& state);

private:
    std::vector<TreeItem*> m_Children;
    TreeItem* m_pParent = nullptr;
    int m_nRow = 0;
    std::map<int, std::map<int, QVariant>> m_Data;
    Qt::ItemFlags m_Flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    int m_nColumnCount = 1;
};
