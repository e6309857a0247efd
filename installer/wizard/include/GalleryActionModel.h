#pragma once

#include "GSItemModel.h"

// The read-only summary of what the run will change: "Content" and
// "Languages", rebuilt after every change made through another tree.
class GalleryActionModel : public GSItemModel {
    Q_OBJECT
public:
    // The category values equal the engine's action numbers.
    enum eCategories {
        Install = 1,
        Update = 3,
        Uninstall = 4,
        AddLanguage = 100,
        UpdateLanguage = 101,
    };

    GalleryActionModel(boost::shared_ptr<ApplicationState> state, QObject* parent = nullptr);

    void PopulateTree();

public Q_SLOTS:
    void OnDataSourceChanged(TreeItemModel* sender);
};
