#include "HiddenRichEditDocument.h"

#include <QImage>
#include <QString>
#include <QUrl>

HiddenRichEditDocument::HiddenRichEditDocument(QObject* parent)
    : QTextDocument(parent)
{
}

QVariant HiddenRichEditDocument::loadResource(int type, const QUrl& name)
{
    (void)name;
    // Never null: for a null answer Qt reads the named file itself.
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
    return QString(QLatin1String(""));
}
