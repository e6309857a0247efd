#include "GSTreeView.h"

#include <QKeyEvent>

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
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && currentIndex().isValid()
        && state() != QAbstractItemView::EditingState)
        emit clicked(currentIndex());
    QTreeView::keyPressEvent(event);
}

void GSTreeView::drawBranches(QPainter*, const QRect&, const QModelIndex&) const
{
}
