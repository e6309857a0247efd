#include "AboutTextBrowser.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTextDocument>
#include <QUrl>

namespace {

// Stands for every resource not loaded. It must not be null: for a null
// answer the text document reads the named local file itself, and the
// picture handler opens the name as a file.
QVariant nothing(int type)
{
    if (type == QTextDocument::ImageResource) {
        QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
    return QString(QLatin1String(""));
}

// A picture of bounded size from bytes, or nothing.
QVariant picture(const QByteArray& bytes, int type)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return nothing(type);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > AboutTextBrowser::MaxPictureSide
        || size.height() > AboutTextBrowser::MaxPictureSide)
        return nothing(type);
    const QImage image = reader.read();
    return image.isNull() ? nothing(type) : QVariant(image);
}

} // namespace

AboutTextBrowser::AboutTextBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
}

QVariant AboutTextBrowser::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource)
        return nothing(type);
    const QString scheme = name.scheme().toLower();
    if (scheme == QLatin1String("qrc")) {
        QFile file(QLatin1Char(':') + name.path());
        if (file.size() > MaxDataUrlLength || !file.open(QIODevice::ReadOnly))
            return nothing(type);
        return picture(file.readAll(), type);
    }
    if (scheme == QLatin1String("data")) {
        const QByteArray encoded = name.toEncoded();
        if (encoded.size() > MaxDataUrlLength)
            return nothing(type);
        // data:[<type>][;base64],<payload>
        const int comma = encoded.indexOf(',');
        if (comma < 0)
            return nothing(type);
        const QByteArray header = encoded.left(comma);
        const QByteArray payload = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
        return picture(header.endsWith(";base64") ? QByteArray::fromBase64(payload) : payload, type);
    }
    return nothing(type);
}
