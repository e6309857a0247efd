/*
 * Holds one cached thumbnail with its preview file path and stamp, and draws thumbnails from
 * encoded preview bytes. The constructor just stores what it is given; the destructor disposes of
 * the stamp and the preview file, so both live as long as the item. MakeThumbnail builds the
 * bitmap separately: it paints a white canvas first, and every early return hands back that
 * canvas, so callers get a bitmap rather than null when the preview can't be used.
 */
#include "CThumbnailCacheItem.h"

#include "CFileManipulator.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryFileStamp.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "PathNameFunctions.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <memory>

CThumbnailCacheItem::CThumbnailCacheItem(uint64_t hash, const CAtlString& identifier,
    const COrvanFilePath& previewPath, const boost::shared_ptr<GXBitmap>& thumbnail, CGalleryFileStamp* stamp)
    : m_hash(hash)
    , m_identifier(identifier)
    , m_previewPath(previewPath)
    , m_thumbnail(thumbnail)
    , m_stamp(stamp)
{
}

CThumbnailCacheItem::~CThumbnailCacheItem()
{
    // The item owns the stamp and the file on disk: a path handed to the constructor is deleted
    // here, while an empty path means there is no file to remove.
    CGalleryFileStamp::DeleteInstance(&m_stamp);
    if (!m_previewPath.GetFilePathString().IsEmpty())
        CFileManipulator::DeleteFile(m_previewPath);
}

boost::shared_ptr<GXBitmap> CThumbnailCacheItem::MakeThumbnail(const std::string& preview, int maxSide)
{
    const int side = static_cast<int>(CGalleryDisplayResources::ThumbnailSize.Width);
    const int sideY = static_cast<int>(CGalleryDisplayResources::ThumbnailSize.Height);
    boost::shared_ptr<GXBitmap> thumbnail(new GXBitmap(side, sideY));
    boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(thumbnail));
    const GXSolidBrush white(Color(0xFFFFFFFF));
    gc->FillRectangle(&white, RectF(0, 0, 69, 69));
    gc->SetSmoothingMode(GXSmoothingModeHighQuality);

    // The preview comes from outside: its declared size is read before
    // anything is decoded, and only the fitted size is ever decoded.
    QByteArray bytes = QByteArray::fromRawData(preview.data(), static_cast<int>(preview.size()));
    // The byte array shares the memory of preview without copying it, which holds because the
    // reader is finished before this call returns.
    QBuffer buffer(&bytes);
    if (preview.empty() || !buffer.open(QIODevice::ReadOnly))
        return thumbnail;
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    // A reader that can't tell the size gives an invalid one, so such a picture is refused
    // undecoded.
    if (!declared.isValid() || declared.width() > maxSide || declared.height() > maxSide)
        return thumbnail;
    const uint32_t w = static_cast<uint32_t>(declared.width());
    const uint32_t h = static_cast<uint32_t>(declared.height());
    // A size of zero still counts as valid in Qt, and both sides are divisors below.
    if (w == 0 || h == 0)
        return thumbnail;
    const uint32_t boxW = static_cast<uint32_t>(side);
    const uint32_t boxH = static_cast<uint32_t>(sideY);
    const uint32_t fittedW = std::min(w * boxW / h, boxW);
    const uint32_t fittedH = std::min(h * boxH / w, boxH);
    // Integer division can round a very narrow picture down to nothing: 1 by 100 in a box 68 wide
    // gives 68 / 100 = 0.
    if (fittedW == 0 || fittedH == 0)
        return thumbnail;
    reader.setScaledSize(QSize(static_cast<int>(fittedW), static_cast<int>(fittedH)));
    const QImage picture = reader.read();
    if (picture.isNull())
        return thumbnail;
    const boost::shared_ptr<GXImage> image(new GXImage(QPixmap::fromImage(picture)));
    // Half the spare room goes on each side: a picture 20 wide in a box 68 wide starts at x = 24.
    gc->DrawImage(image,
        RectF((static_cast<float>(boxW) - static_cast<float>(fittedW)) * 0.5f,
            (static_cast<float>(boxH) - static_cast<float>(fittedH)) * 0.5f, static_cast<float>(fittedW),
            static_cast<float>(fittedH)));
    return thumbnail;
}
