#pragma once

#include "GSItemModel.h"

// The language tree: installed packs (with "Update all language packs" when
// updates exist) and the packs the source offers.
class LanguageItemModel : public GSItemModel {
    Q_OBJECT
public:
    LanguageItemModel(boost::shared_ptr<ApplicationState> state, QObject* parent = nullptr);

    void PopulateTree();

public Q_SLOTS:
    void OnLanguageActivated(const QModelIndex& index);
    void OnDataSourceChanged(TreeItemModel* sender);
};
