/*
 * Sums up the child rows' check boxes in one tristate box and, when toggled, brings the children
 * to a common state through their own ToggleState. The box is recomputed from the children at each
 * query.
 */
#include "GroupItem.h"

GroupItem::GroupItem(boost::shared_ptr<ApplicationState> state, QString title, QIcon icon)
    : GSItem(std::move(state))
{
    SetFlags(GetFlags() | Qt::ItemIsTristate);
    SetData(0, Qt::DisplayRole, title);
    SetData(0, Qt::DecorationRole, icon);
}

Qt::CheckState GroupItem::GetCheckState() const
{
    bool haveReference = false;
    Qt::CheckState reference = Qt::Unchecked;
    // Checked, no box, checked gives checked; checked, unchecked gives partial at the second row.
    // Without a single box the result is unchecked.
    for (int i = 0; i < GetChildCount(); ++i) {
        Qt::CheckState state;
        // Rows without a check box cannot be chosen and do not count.
        if (!ConvertVariantToState((*this)[i]->GetData(0, Qt::CheckStateRole), state))
            continue;
        if (!haveReference) {
            reference = state;
            haveReference = true;
        } else if (state != reference) {
            return Qt::PartiallyChecked;
        }
    }
    return reference;
}

QVariant GroupItem::GetData(int column, int role) const
{
    if (column == 0 && role == Qt::CheckStateRole)
        return int(GetCheckState());
    return GSItem::GetData(column, role);
}

bool GroupItem::ToggleState()
{
    if (GetChildCount() == 0)
        return false;
    const Qt::CheckState target = GetNextState(GetCheckState(), false);
    for (int i = 0; i < GetChildCount(); ++i) {
        TreeItem* child = (*this)[i];
        Qt::CheckState state;
        if (!ConvertVariantToState(child->GetData(0, Qt::CheckStateRole), state) || state == target)
            continue;
        // A child can only be stepped, so the path is worked out first. If neither one nor two
        // steps reach the target, the child is left alone.
        const Qt::CheckState once = GetNextState(state, false);
        if (once == target) {
            child->ToggleState();
        } else if (GetNextState(once, false) == target) {
            child->ToggleState();
            child->ToggleState();
        }
    }
    return true;
}
