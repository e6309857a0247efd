#pragma once

#include "GSItem.h"

#include <QIcon>
#include <QString>

// The group row above the categories: its check box sums up and sets the
// direct children at once.
class GroupItem : public GSItem {
public:
    GroupItem(boost::shared_ptr<ApplicationState> state, QString title, QIcon icon);

    QVariant GetData(int column, int role) const override;
    bool ToggleState() override;

    Qt::CheckState GetCheckState() const;
};
