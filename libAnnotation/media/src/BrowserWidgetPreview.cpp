#include "BrowserWidgetPreview.h"

#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "GXImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

boost::shared_ptr<GXImage> BrowserWidgetPreview::FromBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // The header may declare a size far beyond the file's own: look first.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0 || size.width() > MaxSide
        || size.height() > MaxSide)
        return {};
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return {};
    return boost::shared_ptr<GXImage>(new GXImage(QPixmap::fromImage(picture)));
}

boost::shared_ptr<GXImage> BrowserWidgetPreview::Load(const CAtlString& folder)
{
    if (folder.IsEmpty())
        return {};
    CAtlString path(folder);
    path += L"/_sv/preview.png";
    // Only a regular file: a pipe or device named by a lesson must not block.
    const std::unique_ptr<QFile> file = CFileManipulator::OpenRegularFile(COrvanFilePath(path));
    if (!file)
        return {};
    // A preview is small; a huge file is not read whole.
    if (file->size() > qint64(64) * 1024 * 1024)
        return {};
    return FromBytes(file->readAll());
}
