#pragma once

#include <QStyledItemDelegate>

// Draws and measures every row's text isolated (see shownAsWritten), so
// that the wizard's trees show sizes, totals and titles in their own order
// in either direction; the models keep their plain texts.
class ShownAsWrittenDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
