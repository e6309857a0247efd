#pragma once

#include "GSItemModel.h"

// Two rows: the download size to add and the size to remove.
class TotalItemModel : public GSItemModel {
    Q_OBJECT
public:
    TotalItemModel(boost::shared_ptr<ApplicationState> state, QObject* parent = nullptr);

    void Refresh();

public Q_SLOTS:
    void OnDataSourceChanged(TreeItemModel* sender);

private:
    TreeItem* m_pAddRow;
    TreeItem* m_pRemoveRow;
};
