/*
 * Pins start-aligned labels to the absolute edge that matches their layout direction.
 */
#include "LabelDirection.h"

#include <QLabel>

void AlignLabelsWithLayout(QWidget* window)
{
    if (!window)
        return;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const Qt::Alignment alignment = label->alignment();
        const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
        // Labels already absolute are skipped, so a second call does not move them again, even
        // after a change of direction.
        if ((alignment & Qt::AlignAbsolute)
            || (horizontal != Qt::AlignLeft && horizontal != Qt::AlignLeading))
            continue;
        const Qt::Alignment start = label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft;
        label->setAlignment((alignment & Qt::AlignVertical_Mask) | Qt::AlignAbsolute | start);
    }
}
