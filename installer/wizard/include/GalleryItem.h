#pragma once

#include "InstallationItem.h"

// A category row: checked when the category will be there after the run.
class GalleryItem : public InstallationItem {
public:
    GalleryItem(boost::shared_ptr<ApplicationState> state, CGalleryInstallationItem* category);

    QVariant GetData(int column, int role) const override;
    bool ToggleState() override;
    virtual int ColumnCount() const;

    Qt::CheckState GetCheckState() const;
    QBrush GetHighlight() const;
};
