#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the progress dialogs are shown: centred in the available area's
// size, measured from the screen's origin.
inline QPoint CentredPosition(const QRect& available, const QSize& size)
{
    return QPoint((available.width() - 1 - size.width()) / 2, (available.height() - 1 - size.height()) / 2);
}

// The same for widget on the screen that holds it.
QPoint CentredPosition(const QWidget* widget);
