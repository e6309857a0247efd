#include "GSTreeView.h"

#include "ShownAsWrittenDelegate.h"

#include <QKeyEvent>

GSTreeView::GSTreeView(QWidget* parent)
    : QTreeView(parent)
{
    setItemDelegate(new ShownAsWrittenDelegate(this));
}

void GSTreeView::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
}

void GSTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
}

void GSTreeView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool toggles = (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
        && currentIndex().isValid() && state() != QAbstractItemView::EditingState;
    if (toggles)
        Q_EMIT clicked(currentIndex());
    QTreeView::keyPressEvent(event);
    // The view ignores Return and Enter, which would then press the dialog's
    // default button: toggling a row must not start the installation.
    if (toggles)
        event->accept();
}

void GSTreeView::drawBranches(QPainter*, const QRect&, const QModelIndex&) const { }
