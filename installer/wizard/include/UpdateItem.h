#pragma once

#include "InstallationItem.h"

// The update of an installed category, below its category row.
class UpdateItem : public InstallationItem {
public:
    UpdateItem(boost::shared_ptr<ApplicationState> state, CGalleryInstallationItem* category);

    QVariant GetData(int column, int role) const override;
    bool ToggleState() override;
    virtual int ColumnCount() const;

    Qt::CheckState GetCheckState() const;
    QBrush GetHighlight() const;
};
