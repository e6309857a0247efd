#include "CoAnnotationRasterImage.h"

#include "CBoolProp.h"
#include "CFileManipulator.h"
#include "CLongProp.h"
#include "CMathUtilities.h"
#include "CMatrixRestore.h"
#include "CRect.h"
#include "CStringProp.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXImageDrawing.h"
#include "GXMatrix.h"
#include "IRedrawAdvise.h"
#include "ITempFileManager.h"
#include "OrvanDrawImageHelper.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <boost/make_shared.hpp>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

#include <sched.h>

namespace {

// A pre-scaled copy is never larger than the drawing library reads a
// picture: a destination from a page could otherwise ask for gigabytes.
constexpr int kRasterImageMaxCopySide = 8192;

size_t RasterImageCopyBytes(const boost::shared_ptr<GXImage>& copy)
{
    return copy ? size_t(copy->GetWidth()) * copy->GetHeight() * 4 : 0;
}

// Rows of one band. Threads take bands in turn until none is left, so a
// thread the system runs late, or not at all, holds up no band but its own.
constexpr int kRasterImageBandRows = 64;

// One reduction shared by the threads drawing it; a thread that starts after
// every band was taken finds nothing to do and touches no pixel.
struct RasterImageBands {
    QImage source;
    uchar* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    QSizeF target;
    int count = 0;
    std::atomic<int> next { 0 };
    QSemaphore drawn;

    // Each thread reads the picture through an instance of its own.
    void DrawBands(const QImage& from)
    {
        for (int band = next.fetch_add(1); band < count; band = next.fetch_add(1)) {
            const int top = int(qint64(height) * band / count);
            const int rows = int(qint64(height) * (band + 1) / count) - top;
            QImage rowsImage(bits + top * stride, width, rows, stride, QImage::Format_ARGB32_Premultiplied);
            {
                QPainter painter(&rowsImage);
                // The copy ends at the last whole pixel of the target, so
                // every pixel is covered fully: antialiasing would change
                // none of them, and its rasterizer costs a fifth more.
                // Fully covered, a pixel blended over transparency is the
                // picture's own: writing it straight spares clearing the
                // rows first.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
                painter.translate(0, -top);
                painter.drawImage(QRectF(QPointF(0, 0), target), from, QRectF(from.rect()));
            }
            drawn.release();
        }
    }
};

// The processors this process may run on: the pool counts every processor
// of the machine, and more threads than a confined process (a container, a
// pinned session) gets only take turns on the same processors.
int RasterImageProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return INT_MAX;
    return std::max(1, CPU_COUNT(&allowed));
}

// The picture drawn with best-quality settings into (0, 0, target) of a new
// transparent width x height picture; null when that cannot be made. Bands
// of rows are drawn here and on free threads of the pool, each the same
// pixels as one drawing of the whole.
QPixmap RasterImageReduced(const QPixmap& picture, int width, int height, const QSizeF& target)
{
    QImage reduced(width, height, QImage::Format_ARGB32_Premultiplied);
    const QImage source = picture.toImage();
    if (reduced.isNull() || source.isNull())
        return QPixmap();
    const std::shared_ptr<RasterImageBands> bands = std::make_shared<RasterImageBands>();
    bands->source = source;
    bands->bits = reduced.bits();
    bands->stride = reduced.bytesPerLine();
    bands->width = width;
    bands->height = height;
    bands->target = target;
    bands->count = std::max(1, height / kRasterImageBandRows);
    QThreadPool* const pool = QThreadPool::globalInstance();
    const int helpers = std::min({ pool->maxThreadCount(), RasterImageProcessors(), bands->count, 16 }) - 1;
    for (int helper = 0; helper < helpers; ++helper)
        if (!pool->tryStart([bands] {
                const QImage from = bands->source;
                bands->DrawBands(from);
            }))
            break;
    bands->DrawBands(source);
    bands->drawn.acquire(bands->count);
    // An opaque picture over every pixel gives opaque pixels: told so, the
    // copy is painted by copying where a picture with alpha is blended.
    if (!source.hasAlphaChannel())
        reduced.reinterpretAsFormat(QImage::Format_RGB32);
    // Handed over whole and as it is: a pixmap of a copy, or of an opaque
    // picture, would convert all of it again.
    return QPixmap::fromImage(std::move(reduced), Qt::NoOpaqueDetection);
}

} // namespace

CoAnnotationRasterImage::CoAnnotationRasterImage(ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
{
}

CoAnnotationRasterImage::~CoAnnotationRasterImage()
{
    m_pImage.reset();
    m_ScaledImages.clear();
    m_ScaledRects.clear();
    m_DeviceCopies.clear();
    if (!m_InternalFile.IsEmptyPath() && m_InternalFile.FileExists())
        CFileManipulator::DeleteFile(m_InternalFile);
    AnnotationTimer<CoAnnotationRasterImage>::Dispose(m_pTimer);
    m_pTimer = nullptr;
}

CComPtr<IAnnotation4Base> CoAnnotationRasterImage::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationRasterImage(workingSet)));
    return made;
}

HRESULT CoAnnotationRasterImage::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == UUID_IAnnotation4Base) {
        *object = static_cast<IAnnotation4Base*>(this);
    } else if (iid == UUID_IAnnotation4ActiveContent) {
        *object = static_cast<IAnnotation4ActiveContent*>(this);
    } else if (iid == UUID_IFileBasedAnnotation) {
        *object = static_cast<IFileBasedAnnotation*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

bool CoAnnotationRasterImage::NeedsLegacySave(XSAVE flavour) const
{
    return flavour == XSAVE_LEGACY2 || CAnnotationBase::NeedsLegacySave(flavour);
}

HITTEST CoAnnotationRasterImage::HitTestBody(PointF point, float scale, unsigned long long mask)
{
    const RectF& r = m_rcBounds;
    if (point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height)
        return HITTEST_BODY;
    return CAnnotationBase::HitTestBody(point, scale, mask);
}

void CoAnnotationRasterImage::AdjustBoundingRectToSelectionRect(RectF& rect, float)
{
    rect.X -= m_fSelectionMargin;
    rect.Y -= m_fSelectionMargin;
    rect.Width += 2 * m_fSelectionMargin;
    rect.Height += 2 * m_fSelectionMargin;
}

void CoAnnotationRasterImage::AdjustSelectionRectToBoundingRect(RectF& rect, float)
{
    rect.X += m_fSelectionMargin;
    rect.Y += m_fSelectionMargin;
    rect.Width -= 2 * m_fSelectionMargin;
    rect.Height -= 2 * m_fSelectionMargin;
}

COrvanFilePath CoAnnotationRasterImage::GetPathToTempFile(bool)
{
    if (m_pTempFileManager)
        return m_pTempFileManager->GetPathNameForToken(m_FileToken);
    return m_InternalFile;
}

HRESULT CoAnnotationRasterImage::RoughlyCheckImageType(const COrvanFilePath& path)
{
    const CAtlString extension = path.GetFileExtension();
    const auto is = [&extension](const wchar_t* wanted) { return extension.CompareNoCase(wanted) == 0; };
    if (is(L".jpg") || is(L".jpeg"))
        m_ImageType = ImageTypeJpeg;
    else if (is(L".png") || is(L".bmp") || is(L".dib"))
        m_ImageType = ImageTypePngOrBitmap;
    else if (is(L".gif"))
        m_ImageType = ImageTypeGif;
    else if (is(L".tif") || is(L".tiff"))
        m_ImageType = ImageTypeTiff;
    else
        return E_INVALIDARG;
    return S_OK;
}

HRESULT CoAnnotationRasterImage::HandleImageInternallySinceNoTempFileManager(const COrvanFilePath& path)
{
    if (path.IsEmptyPath() || !path.FileExists() || path.IsDirectory())
        return E_INVALIDARG;
    const COrvanFilePath copy = COrvanFilePath::CreateTempFileName(path.GetFileExtension(), CAtlString());
    if (copy.IsEmptyPath())
        return E_FAIL;
    if (!CFileManipulator::CopyFile(path, copy, false)) {
        if (copy.FileExists())
            CFileManipulator::DeleteFile(copy);
        return E_FAIL;
    }
    // The earlier private copy is the object's own: it goes now.
    if (!m_InternalFile.IsEmptyPath() && m_InternalFile.FileExists())
        CFileManipulator::DeleteFile(m_InternalFile);
    m_InternalFile = copy;
    m_pImage.reset();
    m_ScaledImages.clear();
    m_ScaledRects.clear();
    m_DeviceCopies.clear();

    boost::shared_ptr<GXImage> image;
    if (FAILED(OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(image, copy)) || !image
        || image->GetWidth() == 0 || image->GetHeight() == 0)
        return E_INVALIDARG;
    m_pImage = image;
    if (SUCCEEDED(RoughlyCheckImageType(copy)) && m_ImageType == ImageTypeGif
        && OrvanDrawImageHelper::GetNumberOfFrames(m_pImage, &m_FrameDimension) > 1)
        m_ImageType = ImageTypeAnimatedGif;
    return S_OK;
}

HRESULT CoAnnotationRasterImage::CreateCopyOfTempFile(COrvanFilePath* out)
{
    if (!m_pTempFileManager)
        return E_UNEXPECTED;
    if (!out)
        return E_POINTER;
    const COrvanFilePath source = m_pTempFileManager->GetPathNameForToken(m_FileToken);
    if (source.IsEmptyPath() || !source.FileExists() || source.IsDirectory())
        return E_FAIL;
    const COrvanFilePath copy = COrvanFilePath::CreateTempFileName(source.GetFileExtension(), CAtlString());
    if (copy.IsEmptyPath())
        return E_FAIL;
    if (!CFileManipulator::CopyFile(source, copy, false)) {
        // A half-written copy must not pass for the picture.
        if (copy.FileExists())
            CFileManipulator::DeleteFile(copy);
        return E_FAIL;
    }
    *out = copy;
    return S_OK;
}

HRESULT CoAnnotationRasterImage::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    switch (int(property->m_ID)) {
    case 1:
    case 2:
        return E_NOTIMPL;
    case 4:
        if (m_ImageType == ImageTypeAnimatedGif)
            return E_NOTIMPL;
        break;
    case 36: {
        CBoolProp* value = dynamic_cast<CBoolProp*>(property);
        if (!value)
            return E_INVALIDARG;
        value->m_Value = m_ImageType == ImageTypeAnimatedGif;
        return S_OK;
    }
    case 37: {
        CStringProp* value = dynamic_cast<CStringProp*>(property);
        if (!value)
            return E_INVALIDARG;
        if (m_FileToken.IsEmpty())
            return E_NOTIMPL;
        value->m_Value = m_FileToken;
        return S_OK;
    }
    case 38: {
        CStringProp* value = dynamic_cast<CStringProp*>(property);
        if (!value)
            return E_INVALIDARG;
        if (!m_InternalFile.IsEmptyPath())
            value->m_Value = m_InternalFile.GetFilePathString();
        else if (m_pTempFileManager && !m_FileToken.IsEmpty())
            value->m_Value = m_pTempFileManager->GetPathNameForToken(m_FileToken).GetFilePathString();
        else
            return E_NOTIMPL;
        return S_OK;
    }
    case 59: {
        CLongProp* value = dynamic_cast<CLongProp*>(property);
        if (!value)
            return E_INVALIDARG;
        value->m_Value = m_ImageType;
        return S_OK;
    }
    case 79:
    case 80: {
        CLongProp* value = dynamic_cast<CLongProp*>(property);
        if (!value)
            return E_INVALIDARG;
        if (!m_pTempFileManager)
            return E_NOTIMPL;
        const boost::shared_ptr<GXImage> image = m_pTempFileManager->GetImage(m_FileToken);
        if (!image)
            return E_NOTIMPL;
        value->m_Value = property->m_ID == PROPERTYID(79) ? image->GetWidth() : image->GetHeight();
        return S_OK;
    }
    default:
        break;
    }
    return CAnnotationBase::GetProperty(property);
}

HRESULT CoAnnotationRasterImage::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    case 1:
    case 2:
    case 38:
        return E_NOTIMPL;
    case 4:
        if (m_ImageType == ImageTypeAnimatedGif)
            return E_NOTIMPL;
        break;
    default:
        break;
    }
    return CAnnotationBase::PutProperty(property);
}

HRESULT CoAnnotationRasterImage::DrawAnnotation(const Context& context, RectF update, bool thumbnail, float)
{
    if (!context)
        return E_INVALIDARG;
    if (!thumbnail && IsOutsideRedrawRect(update))
        return S_OK;
    PointF corners[4];
    Transform2dRectangle(m_rcBounds, corners);
    const PointF centre((corners[0].X + corners[3].X) / 2, (corners[0].Y + corners[3].Y) / 2);

    CMatrixRestore restore(context);
    ApplyInteriorDrawingMatrix(context, &update);
    RectF destination(centre.X - m_rcBounds.Width / 2, centre.Y - m_rcBounds.Height / 2, m_rcBounds.Width,
        m_rcBounds.Height);

    boost::shared_ptr<GXImage> image;
    if (m_pTempFileManager) {
        if (thumbnail) {
            const boost::shared_ptr<GXImage> small = m_pTempFileManager->GetThumbnail(m_FileToken);
            if (small) {
                context->DrawImage(small, destination);
                return S_OK;
            }
        }
        image = m_pTempFileManager->GetImage(m_FileToken);
        if (!image)
            return E_UNEXPECTED;
        if (m_ImageType == ImageTypeAnimatedGif)
            image = OwnAnimation(image);
        const boost::shared_ptr<GXImage> copy = GetPreScaledImage(image, destination);
        if (copy && copy != image) {
            RectF onDevice;
            image = GetDeviceCopy(context, copy, destination, &onDevice);
            if (image && SUCCEEDED(context->ResetTransform()))
                destination = onDevice;
            else
                image = copy;
        } else {
            image = copy;
        }
    } else {
        image = m_pImage;
    }
    if (!image)
        return E_UNEXPECTED;

    if (m_ImageType == ImageTypeAnimatedGif) {
        if (m_CurrentFrame < image->GetFrameCount(&m_FrameDimension))
            image->SelectActiveFrame(&m_FrameDimension, m_CurrentFrame);
        context->DrawImage(image, destination);
    } else if (m_nOpacity >= 255) {
        context->DrawImage(image, destination);
    } else {
        DrawTransparentImage(context, image, 255 - m_nOpacity, destination);
    }
    return S_OK;
}

boost::shared_ptr<GXImage> CoAnnotationRasterImage::OwnAnimation(const boost::shared_ptr<GXImage>& shared)
{
    // Objects showing one file share its decoded picture; each plays the
    // animation on a reader of its own, so that it reads its frames in order
    // whatever frame the others show.
    if (!m_pAnimation || m_AnimationSource.lock() != shared) {
        m_pAnimation = shared->WithOwnReader();
        m_AnimationSource = shared;
    }
    return m_pAnimation;
}

boost::shared_ptr<GXImage> CoAnnotationRasterImage::GetPreScaledImage(
    const boost::shared_ptr<GXImage>& source, const RectF& destination)
{
    if (!source)
        return source;
    const float width = float(source->GetWidth());
    const float height = float(source->GetHeight());
    if (width * height <= PreScalePixelLimit)
        return source;
    // Destinations from a page may be empty, negative or not numbers.
    if (!(destination.Width >= 1 && destination.Height >= 1) || !std::isfinite(destination.Width)
        || !std::isfinite(destination.Height))
        return source;
    const float rw = CMathUtilities::Round(width / destination.Width);
    const float rh = CMathUtilities::Round(height / destination.Height);
    if (rw < 2 && rh < 2)
        return source;
    const bool exact = rw == 2 && rh == 2;
    const float copyWidth = exact ? destination.Width : 2 * destination.Width;
    const float copyHeight = exact ? destination.Height : 2 * destination.Height;
    if (copyWidth > float(kRasterImageMaxCopySide) || copyHeight > float(kRasterImageMaxCopySide))
        return source;
    const int bitmapWidth = int(copyWidth);
    const int bitmapHeight = int(copyHeight);
    if (bitmapWidth < 1 || bitmapHeight < 1)
        return source;

    while (m_ScaledRects.size() <= m_CurrentFrame) {
        m_ScaledRects.push_back(RectF(0, 0, 0, 0));
        m_ScaledImages.push_back(boost::shared_ptr<GXImage>());
    }
    if (m_ScaledRects[m_CurrentFrame] == destination && m_ScaledImages[m_CurrentFrame])
        return m_ScaledImages[m_CurrentFrame];

    m_ScaledImages[m_CurrentFrame].reset();
    if (m_CurrentFrame < m_DeviceCopies.size())
        m_DeviceCopies[m_CurrentFrame] = DeviceCopy();
    DropCopiesForRoom(size_t(bitmapWidth) * size_t(bitmapHeight) * 4);
    if (m_ImageType == ImageTypeAnimatedGif)
        source->SelectActiveFrame(&m_FrameDimension, m_CurrentFrame);
    const QPixmap* picture = source->GetRawImage();
    if (!picture || picture->isNull())
        return source;
    const QPixmap pixels
        = RasterImageReduced(*picture, bitmapWidth, bitmapHeight, QSizeF(copyWidth, copyHeight));
    if (pixels.isNull())
        return source;
    const boost::shared_ptr<GXImage> copy(new GXImage(pixels));
    m_ScaledRects[m_CurrentFrame] = destination;
    m_ScaledImages[m_CurrentFrame] = copy;
    return copy;
}

boost::shared_ptr<GXImage> CoAnnotationRasterImage::GetDeviceCopy(
    const Context& context, const boost::shared_ptr<GXImage>& copy, const RectF& destination, RectF* onDevice)
{
    const boost::shared_ptr<GXMatrix> matrix = boost::make_shared<GXMatrix>();
    float m[6];
    if (FAILED(context->GetTransform(matrix)) || FAILED(matrix->GetElements(m, 6)))
        return nullptr;
    // Turned, sheared or mirrored, the copy is drawn through the transform;
    // on a device of more pixels than units (a high-density screen) the
    // transform does not tell its pixels.
    if (m[1] != 0 || m[2] != 0 || !(m[0] > 0) || !(m[3] > 0))
        return nullptr;
    const QPaintDevice* const device = context->GetHDC();
    if (!device || device->devicePixelRatioF() != 1)
        return nullptr;
    const float copyWidth = float(copy->GetWidth());
    const float copyHeight = float(copy->GetHeight());
    const double left = double(destination.X) * m[0] + m[4];
    const double top = double(destination.Y) * m[3] + m[5];
    const double right = left + double(destination.Width) * m[0];
    const double bottom = top + double(destination.Height) * m[3];
    // Also false for values that are not numbers.
    const auto within = [](double value) { return value > -1e7 && value < 1e7; };
    if (!within(left) || !within(top) || !within(right) || !within(bottom))
        return nullptr;
    // The whole pixels the destination covers: a copy of that size is
    // painted pixel for pixel, where any other size is filtered again.
    const int x = int(std::lround(left));
    const int y = int(std::lround(top));
    const int width = int(std::lround(right)) - x;
    const int height = int(std::lround(bottom)) - y;
    if (width < 1 || height < 1 || float(width) > copyWidth || float(height) > copyHeight)
        return nullptr;
    *onDevice = RectF(float(x), float(y), float(width), float(height));
    if (float(width) == copyWidth && float(height) == copyHeight)
        return copy;

    if (m_DeviceCopies.size() <= m_CurrentFrame)
        m_DeviceCopies.resize(m_CurrentFrame + 1);
    DeviceCopy& kept = m_DeviceCopies[m_CurrentFrame];
    if (kept.copy && kept.from.lock() == copy && int(kept.copy->GetWidth()) == width
        && int(kept.copy->GetHeight()) == height)
        return kept.copy;
    kept = DeviceCopy();
    DropCopiesForRoom(size_t(width) * size_t(height) * 4);
    const QPixmap* picture = copy->GetRawImage();
    if (!picture || picture->isNull())
        return nullptr;
    const QPixmap pixels = RasterImageReduced(*picture, width, height, QSizeF(width, height));
    if (pixels.isNull())
        return nullptr;
    kept.from = copy;
    kept.copy.reset(new GXImage(pixels));
    return kept.copy;
}

void CoAnnotationRasterImage::DropCopiesForRoom(size_t needed)
{
    const size_t count = m_ScaledImages.size();
    // A frame's device copy counts with its copy and goes with it.
    const auto deviceBytes = [this](size_t frame) {
        return frame < m_DeviceCopies.size() ? RasterImageCopyBytes(m_DeviceCopies[frame].copy) : 0;
    };
    size_t kept = 0;
    for (size_t frame = 0; frame < std::max(count, m_DeviceCopies.size()); ++frame)
        kept += (frame < count ? RasterImageCopyBytes(m_ScaledImages[frame]) : 0) + deviceBytes(frame);
    // An animation comes round to the frames just shown last: theirs go
    // first, so the copies that stay serve every pass.
    for (size_t back = 1; back < count && kept + needed > MaxCopyBytes; ++back) {
        const size_t frame = (m_CurrentFrame + count - back) % count;
        kept -= RasterImageCopyBytes(m_ScaledImages[frame]) + deviceBytes(frame);
        m_ScaledImages[frame].reset();
        m_ScaledRects[frame] = RectF(0, 0, 0, 0);
        if (frame < m_DeviceCopies.size())
            m_DeviceCopies[frame] = DeviceCopy();
    }
}

void CoAnnotationRasterImage::ResumeAnimatedGIFTimer()
{
    const size_t count = m_FrameDelays.GetCount();
    if (count > 1) {
        // A new picture may have fewer frames than the index shown.
        if (m_CurrentFrame >= count)
            m_CurrentFrame = 0;
        AnnotationTimer<CoAnnotationRasterImage>::Dispose(m_pTimer);
        m_pTimer = new AnnotationTimer<CoAnnotationRasterImage>(this);
        const long delay = m_FrameDelays[m_CurrentFrame];
        m_pTimer->Start(int(delay < 1 ? 1 : delay > INT_MAX ? INT_MAX : delay));
    }
    m_bTimerStopped = false;
}

void CoAnnotationRasterImage::CancelAnimatedGIFTimer()
{
    m_bTimerStopped = true;
    AnnotationTimer<CoAnnotationRasterImage>::Dispose(m_pTimer);
    m_pTimer = nullptr;
}

void CoAnnotationRasterImage::OnTimer()
{
    if (m_bTimerStopped)
        return;
    CancelAnimatedGIFTimer();
    const size_t count = m_FrameDelays.GetCount();
    ++m_CurrentFrame;
    if (m_CurrentFrame >= count)
        m_CurrentFrame = 0;
    if (!m_pRedrawAdvise)
        return;
    // The host may let the object go while it redraws.
    AddRef();
    m_pRedrawAdvise->RequestRedraw(static_cast<unsigned int>(m_nPageId));
    if (m_pRedrawAdvise)
        ResumeAnimatedGIFTimer();
    Release();
}

void CoAnnotationRasterImage::RegisterAppRequest(IRedrawAdvise* advise)
{
    IRedrawAdvise* const previous = m_pRedrawAdvise;
    m_pRedrawAdvise = advise;
    if (!advise)
        CancelAnimatedGIFTimer();
    else if (advise != previous)
        ResumeAnimatedGIFTimer();
}

void CoAnnotationRasterImage::GoingOutOfScope()
{
    CancelAnimatedGIFTimer();
    RegisterAppRequest(nullptr);
}
