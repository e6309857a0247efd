/*
 * Lets the base class fill the option from the model first, then replaces only the display text.
 */
#include "ShownAsWrittenDelegate.h"

#include "WizardText.h"

void ShownAsWrittenDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->features & QStyleOptionViewItem::HasDisplay)
        option->text = shownAsWritten(option->text);
}
