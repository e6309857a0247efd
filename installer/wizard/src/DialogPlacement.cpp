/*
 * Takes the available area of the widget's screen and leaves the arithmetic to the inline
 * overload.
 */
#include "DialogPlacement.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QWidget>

QPoint CentredPosition(const QWidget* widget)
{
    return CentredPosition(QApplication::desktop()->availableGeometry(widget), widget->size());
}
