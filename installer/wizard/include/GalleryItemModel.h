#pragma once

#include "GSItemModel.h"

class GroupItem;

// The category tree: "All Categories" above one row per category of the
// read source.
class GalleryItemModel : public GSItemModel {
    Q_OBJECT
public:
    GalleryItemModel(boost::shared_ptr<ApplicationState> state, QObject* parent = nullptr);

    void PopulateTree();
    GroupItem* GetGroup() const { return m_pGroup; }

public Q_SLOTS:
    void Clear() override;
    void OnCategoryActivated(const QModelIndex& index);
    void OnDataSourceChanged(TreeItemModel* sender);

private:
    GroupItem* m_pGroup;
};
