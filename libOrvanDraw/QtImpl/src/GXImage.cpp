#include "GXImage.h"

#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "GXImageFile.h"

#include <QImage>
#include <QPixmap>
#include <QTransform>

GXImage::GXImage() = default;

GXImage::GXImage(const QPixmap& pixmap)
    : m_pixmap(new QPixmap(pixmap))
    , m_frameCount(1)
{
}

GXImage::GXImage(const CAtlString& path, bool ownsFile)
    : m_path(path)
{
    if (ownsFile)
        m_ownedFile = path;
    m_pixmap.reset(new QPixmap);
    // One pass gives the picture and the frame count: stills are decoded
    // once.
    {
        GXImageFileReader reader(path);
        const QImage first = ReadCountingFrames(reader, path);
        if (!first.isNull()) {
            *m_pixmap = QPixmap::fromImage(first);
            m_shownFrame = 0;
        }
    }
    // Only animations keep a file open: a gallery holds many pictures, and
    // each open reader takes a file descriptor.
    if (m_frameCount > 1)
        m_reader.reset(new GXImageFileReader(path));
}

boost::shared_ptr<GXImage> GXImage::FromFile(const CAtlString& path)
{
    return boost::shared_ptr<GXImage>(new GXImage(path, false));
}

GXImage::~GXImage()
{
    m_reader.reset();
    m_pixmap.reset();
    if (!m_ownedFile.IsEmpty())
        CFileManipulator::DeleteFile(COrvanFilePath(m_ownedFile));
}

void GXImage::SetFrameCount(const CAtlString& path)
{
    GXImageFileReader reader(path);
    ReadCountingFrames(reader, path);
}

QImage GXImage::ReadCountingFrames(GXImageFileReader& reader, const CAtlString& path)
{
    m_frameCount = 0;
    m_frameDelays.clear();
    if (path.IsEmpty() || !reader.canRead())
        return QImage();
    const QImage first = reader.read();
    if (first.isNull())
        return first;
    m_frameCount = 1;
    if (!GXHasGifSuffix(path))
        return first;
    // Count and delays in one pass: each delay belongs to the frame just
    // read.
    std::vector<int> delays { reader.nextImageDelay() };
    while (!reader.read().isNull())
        delays.push_back(reader.nextImageDelay());
    m_frameCount = static_cast<int>(delays.size());
    if (m_frameCount > 1)
        m_frameDelays.swap(delays);
    return first;
}

HRESULT GXImage::Save(const CAtlString& path, const GUID* encoder)
{
    QByteArray format;
    if (!GXSaveFormat(path, encoder, format))
        return E_FAIL;
    if (!m_pixmap)
        return E_FAIL;
    return GXSavePicture(*m_pixmap, path, format);
}

HRESULT GXImage::Save(IStream*, const GUID*)
{
    return E_NOTIMPL;
}

HRESULT GXImage::Save(IStream*, const GUID*, const GXEncoderParameters*)
{
    return E_NOTIMPL;
}

HRESULT GXImage::ReduceResolutionAndSave(const CAtlString& path, int)
{
    return Save(path, &CLSID_ImageJPG);
}

HRESULT GXImage::SaveAdd(const boost::shared_ptr<GXImage>& other, const GXEncoderParameters*)
{
    return other ? E_NOTIMPL : E_INVALIDARG;
}

HRESULT GXImage::SaveAdd(const GXEncoderParameters*)
{
    return E_NOTIMPL;
}

UINT GXImage::GetWidth()
{
    return m_pixmap ? static_cast<UINT>(m_pixmap->width()) : 0;
}

UINT GXImage::GetHeight()
{
    return m_pixmap ? static_cast<UINT>(m_pixmap->height()) : 0;
}

float GXImage::GetHorizontalResolution()
{
    return 0.0f;
}

HRESULT GXImage::GetBounds(RectF* bounds, eGXUnit* unit)
{
    if (!bounds || !unit)
        return E_INVALIDARG;
    *bounds = RectF(0, 0, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    return S_OK;
}

int GXImage::GetPixelFormat()
{
    return 0;
}

UINT GXImage::GetFrameDimensionsCount()
{
    return 1;
}

HRESULT GXImage::GetFrameDimensionsList(GUID*, unsigned int)
{
    return S_FALSE;
}

UINT GXImage::GetFrameCount(const GUID*)
{
    return static_cast<UINT>(m_frameCount);
}

HRESULT GXImage::SelectActiveFrame(const GUID*, unsigned int index)
{
    if (index > static_cast<unsigned int>(m_frameCount))
        return E_INVALIDARG;
    // An image made from a pixmap has no file to take frames from.
    if (m_path.IsEmpty())
        return S_OK;

    const int wanted = static_cast<int>(index);
    // A redraw asks for the frame it shows: decoding it again would read the
    // file from its start.
    if (wanted == m_shownFrame && m_pixmap && !m_pixmap->isNull())
        return S_OK;
    // A new reader stands before the first frame.
    bool fresh = false;
    if (!m_reader || wanted == 0) {
        m_reader.reset(new GXImageFileReader(m_path));
        fresh = true;
    }
    if (wanted > 0 && !m_reader->jumpToImage(wanted)) {
        // Animated GIFs can only be read in order: start again when the
        // frame lies behind, then read up to it.
        int next = fresh ? 0 : m_reader->currentImageNumber() + 1;
        if (wanted < next) {
            m_reader.reset(new GXImageFileReader(m_path));
            next = 0;
        }
        for (; next < wanted; ++next) {
            if (m_reader->read().isNull())
                break;
        }
    }
    const QImage frame = m_reader->read();
    if (!frame.isNull()) {
        m_pixmap.reset(new QPixmap(QPixmap::fromImage(frame)));
        m_shownFrame = wanted;
    }
    return S_OK;
}

UINT GXImage::GetPropertyItemSize(unsigned int id)
{
    return id == GXPropertyTagFrameDelay ? 24 : 0;
}

HRESULT GXImage::GetPropertyItem(unsigned int id, unsigned int, GXPropertyItem* item)
{
    if (!item)
        return E_INVALIDARG;
    if (id != GXPropertyTagFrameDelay || m_frameDelays.empty() || m_frameCount <= 1)
        return E_NOTIMPL;
    int64_t* values = new int64_t[m_frameDelays.size()];
    for (size_t i = 0; i < m_frameDelays.size(); ++i)
        values[i] = m_frameDelays[i] / 10;
    item->value = values;
    return S_OK;
}

HRESULT GXImage::RotateFlip(eGXRotateFlipType type)
{
    if (m_pixmap) {
        *m_pixmap
            = m_pixmap->transformed(GXRotateFlipTransform(type, m_pixmap->width()), Qt::FastTransformation);
        // No longer the frame as decoded: selecting it again reads it anew.
        if (type >= 1 && type <= 7)
            m_shownFrame = -1;
    }
    return S_OK;
}

HRESULT GXImage::GetRawFormat(GUID* format)
{
    return format ? E_NOTIMPL : E_INVALIDARG;
}

int GXImage::GetPaletteSize()
{
    return 0;
}

HRESULT GXImage::GetPalette(GXColorPalette* palette, int)
{
    return palette ? E_NOTIMPL : E_INVALIDARG;
}

boost::shared_ptr<GXImage> GXImage::Clone() const
{
    return boost::shared_ptr<GXImage>(new GXImage(m_pixmap ? m_pixmap->copy() : QPixmap()));
}

boost::shared_ptr<GXImage> GXImage::WithOwnReader() const
{
    boost::shared_ptr<GXImage> copy(new GXImage(m_pixmap ? *m_pixmap : QPixmap()));
    copy->m_path = m_path;
    copy->m_frameCount = m_frameCount;
    copy->m_frameDelays = m_frameDelays;
    copy->m_shownFrame = m_shownFrame;
    // Its reader is opened at its first selection.
    return copy;
}

QPixmap* GXImage::GetRawImage() const
{
    return m_pixmap.get();
}

QPaintDevice* GXImage::GetRawDevice() const
{
    return m_pixmap.get();
}

boost::shared_ptr<GXImage> GXImage::GetFlipImage()
{
    if (m_flipImage)
        return m_flipImage;
    boost::shared_ptr<GXImage> copy = Clone();
    // Bitmaps are not cloned: mirror their picture as a pixmap instead.
    if (!copy) {
        const QPixmap* picture = GetRawImage();
        copy.reset(new GXImage(picture ? *picture : QPixmap()));
    }
    copy->RotateFlip(GXRotateNoneFlipX);
    m_flipImage = copy;
    return m_flipImage;
}
