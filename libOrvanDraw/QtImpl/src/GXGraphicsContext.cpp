#include "GXGraphicsContext.h"

#include "GXGraphicsPath.h"
#include "GXImage.h"
#include "GXMatrix.h"
#include "GXQtConversions.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

namespace {

eGXSmoothingMode smoothingOf(const QPainter* painter)
{
    return painter && painter->testRenderHint(QPainter::Antialiasing) ? GXSmoothingModeAntiAlias
                                                                      : GXSmoothingModeNone;
}

eGXTextRenderingHint textHintOf(const QPainter* painter)
{
    return !painter || painter->testRenderHint(QPainter::TextAntialiasing)
        ? GXTextRenderingHintSystemDefault
        : GXTextRenderingHintSingleBitPerPixel;
}

RectF boundsOf(const QRegion& region)
{
    return region.isEmpty() ? RectF() : ConvertQRectToRectF(region.boundingRect());
}

} // namespace

GXGraphicsContext::GXGraphicsContext(const boost::shared_ptr<QPainter>& painter)
    : m_smoothingMode(smoothingOf(painter.get()))
    , m_textRenderingHint(textHintOf(painter.get()))
    , m_painter(painter)
{
}

// Qt's painter cannot be opened on no device: that gives a painter that
// is not painting.
GXGraphicsContext::GXGraphicsContext(QPaintDevice* device)
    : GXGraphicsContext(boost::shared_ptr<QPainter>(device ? new QPainter(device) : new QPainter))
{
}

GXGraphicsContext::GXGraphicsContext(const boost::shared_ptr<GXImage>& image)
    : GXGraphicsContext(image ? image->GetRawDevice() : nullptr)
{
}

GXGraphicsContext::GXGraphicsContext(GXMetaFile*)
    : GXGraphicsContext(boost::shared_ptr<QPainter>())
{
}

GXGraphicsContext::GXGraphicsContext(HWND)
    : GXGraphicsContext(boost::shared_ptr<QPainter>())
{
}

GXGraphicsContext::~GXGraphicsContext() = default;

boost::shared_ptr<GXGraphicsContext> GXGraphicsContext::FromImage(const boost::shared_ptr<GXImage>& image)
{
    if (!image)
        return boost::shared_ptr<GXGraphicsContext>();
    return boost::shared_ptr<GXGraphicsContext>(new GXGraphicsContext(image));
}

boost::shared_ptr<GXGraphicsContext> GXGraphicsContext::FromHDC(QPaintDevice* device)
{
    return boost::shared_ptr<GXGraphicsContext>(new GXGraphicsContext(device));
}

bool GXGraphicsContext::IsPDF() const
{
    return false;
}

bool GXGraphicsContext::IsPrint() const
{
    return false;
}

bool GXGraphicsContext::IsTransparent() const
{
    return false;
}

bool GXGraphicsContext::IsInit() const
{
    return true;
}

void GXGraphicsContext::SetUseNonROP2Highlighter(bool use)
{
    m_useNonROP2Highlighter = use;
}

bool GXGraphicsContext::GetUseNonROP2Highlighter() const
{
    return m_useNonROP2Highlighter;
}

// Lines, shapes and paths.

HRESULT GXGraphicsContext::DrawPolygon(const GXPen*, const PointF*, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawEllipse(const GXPen*, int, int, int, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawEllipse(const GXPen*, float, float, float, float)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawEllipse(const GXPen*, const RectF&)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawLine(const GXPen*, float, float, float, float)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawLine(const GXPen*, int, int, int, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawLine(const GXPen*, const PointF&, const PointF&)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawLines(const GXPen*, const PointF*, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawRectangle(const GXPen*, const RectF&)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawRectangle(const GXPen*, float, float, float, float)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawRectangle(const GXPen*, int, int, int, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawPath(const GXPen*, const GXGraphicsPath*)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawArc(const GXPen*, float, float, float, float, float, float)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawPie(const GXPen*, const RectF&, float, float)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::GXDrawStartCap(const GXPen*, PointF, PointF)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::GXDrawEndCap(const GXPen*, PointF, PointF)
{
    return E_NOTIMPL;
}

// Fills.

HRESULT GXGraphicsContext::FillEllipse(const GXBrush*, int, int, int, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::FillEllipse(const GXBrush*, float, float, float, float)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::FillEllipse(const GXBrush*, const RectF&)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::FillRectangle(const GXBrush*, const RectF&)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::FillRectangle(const GXBrush*, float, float, float, float)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::FillRectangle(const GXBrush*, int, int, int, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::FillPolygon(const GXBrush*, const PointF*, int, eGXFillMode)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::FillPath(const GXBrush*, const GXGraphicsPath*)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::FillPie(const GXBrush*, const RectF&, float, float)
{
    return E_NOTIMPL;
}

// Images.

HRESULT GXGraphicsContext::DrawImage(
    const boost::shared_ptr<GXImage>&, const RectF&, float, float, float, float, eGXUnit, GXImageAttributes*)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawImage(
    const boost::shared_ptr<GXImage>&, RectF, int, int, int, int, eGXUnit, GXImageAttributes*)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>&, const RectF&)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>&, int, int, int, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>&, float, float, float, float)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>&, PointF)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>&, int, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawImage(const boost::shared_ptr<GXImage>&, int, int, int, int, int, int, eGXUnit)
{
    return E_NOTIMPL;
}

// Transforms.

HRESULT GXGraphicsContext::GetTransform(const boost::shared_ptr<GXMatrix>& matrix) const
{
    if (!matrix)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    return matrix->setMatrix(painter->worldTransform());
}

HRESULT GXGraphicsContext::MultiplyTransform(const boost::shared_ptr<const GXMatrix>& matrix)
{
    if (!matrix)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setWorldTransform(matrix->GetRawMatrix(), true);
    return S_OK;
}

HRESULT GXGraphicsContext::SetTransform(const boost::shared_ptr<const GXMatrix>& matrix)
{
    if (!matrix)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setWorldTransform(matrix->GetRawMatrix(), false);
    return S_OK;
}

HRESULT GXGraphicsContext::TranslateTransform(float dx, float dy)
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->translate(QPointF(dx, dy));
    return S_OK;
}

HRESULT GXGraphicsContext::ScaleTransform(float sx, float sy)
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->scale(sx, sy);
    return S_OK;
}

HRESULT GXGraphicsContext::RotateTransform(float degrees)
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->rotate(degrees);
    return S_OK;
}

HRESULT GXGraphicsContext::ResetTransform()
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->resetTransform();
    return S_OK;
}

// Render hints.

HRESULT GXGraphicsContext::SetSmoothingMode(eGXSmoothingMode mode)
{
    m_smoothingMode = mode;
    bool antialias;
    switch (mode) {
    case GXSmoothingModeDefault:
    case GXSmoothingModeHighQuality:
    case GXSmoothingModeAntiAlias:
        antialias = true;
        break;
    case GXSmoothingModeInvalid:
    case GXSmoothingModeHighSpeed:
    case GXSmoothingModeNone:
        antialias = false;
        break;
    default:
        return E_INVALIDARG;
    }
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setRenderHint(QPainter::Antialiasing, antialias);
    return S_OK;
}

eGXSmoothingMode GXGraphicsContext::GetSmoothingMode() const
{
    return m_smoothingMode;
}

HRESULT GXGraphicsContext::SetInterpolationMode(eGXInterpolationMode)
{
    return S_OK;
}

eGXTextRenderingHint GXGraphicsContext::GetTextRenderingHint() const
{
    return m_textRenderingHint;
}

HRESULT GXGraphicsContext::SetTextRenderingHint(eGXTextRenderingHint hint)
{
    m_textRenderingHint = hint;
    bool antialias;
    switch (hint) {
    case GXTextRenderingHintSystemDefault:
    case GXTextRenderingHintAntiAliasGridFit:
    case GXTextRenderingHintAntiAlias:
    case GXTextRenderingHintClearTypeGridFit:
        antialias = true;
        break;
    case GXTextRenderingHintSingleBitPerPixelGridFit:
    case GXTextRenderingHintSingleBitPerPixel:
        antialias = false;
        break;
    default:
        return E_INVALIDARG;
    }
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setRenderHint(QPainter::TextAntialiasing, antialias);
    return S_OK;
}

// Text.

HRESULT GXGraphicsContext::MeasureCharacterRanges(
    const CAtlString&, int, const GXFont*, const RectF&, const GXStringFormat*, int, GXRegion*) const
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::MeasureString(
    const CAtlString&, int, const GXFont*, const RectF&, const GXStringFormat*, RectF*) const
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::MeasureString(
    const CAtlString&, int, const GXFont*, const PointF&, const GXStringFormat*, RectF*) const
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::MeasureString(const CAtlString&, int, const GXFont*, const PointF&, RectF*) const
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawString(
    const CAtlString&, int, const GXFont*, const PointF&, const GXStringFormat*, const GXBrush*)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawString(const CAtlString&, int, const GXFont*, const PointF&, const GXBrush*)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawString(
    const CAtlString&, int, const GXFont*, const RectF&, const GXStringFormat*, const GXBrush*)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::GetStringBoundingBox(const CAtlString&, const GXFont*, float, float, RectF*)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawString(
    const CAtlString&, int, const GXFont*, const RectF&, const GXBrush*, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawString(
    const CAtlString&, int, const GXFont*, const RectF&, const GXStringFormat*, const GXBrush*, int)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::DrawGlyphs(
    const unsigned int*, int, const PointF*, const GXFont&, const GXBrush&, const GXMatrix*, bool)
{
    return E_NOTIMPL;
}

// Device and clip.

QPaintDevice* GXGraphicsContext::GetHDC()
{
    return m_painter ? m_painter->device() : nullptr;
}

HRESULT GXGraphicsContext::ReleaseHDC(QPaintDevice*)
{
    return S_OK;
}

HRESULT GXGraphicsContext::GetVisibleClipBounds(RectF* bounds) const
{
    if (!bounds)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    // Only a clip in force counts: the painter keeps reporting a clip it
    // no longer applies, and a clip that shuts everything out is empty, not
    // the whole surface.
    if (painter->hasClipping()) {
        *bounds = boundsOf(painter->clipRegion());
        return S_OK;
    }
    // The viewport is in device coordinates: clip to it untransformed.
    const QTransform world = painter->worldTransform();
    painter->setWorldTransform(QTransform(), false);
    const QRect viewport = painter->viewport();
    painter->setClipping(true);
    painter->setClipRect(viewport, Qt::ReplaceClip);
    painter->setWorldTransform(world, false);
    *bounds = boundsOf(painter->clipRegion());
    return S_OK;
}

HRESULT GXGraphicsContext::SetClip(const RectF& rect)
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setClipping(true);
    painter->setClipRect(ConvertRectFtoQRectF(rect), Qt::ReplaceClip);
    return S_OK;
}

HRESULT GXGraphicsContext::SetClip(const RectF& rect, GXCombineMode)
{
    return SetClip(rect);
}

HRESULT GXGraphicsContext::SetClip(const boost::shared_ptr<GXGraphicsPath>& path)
{
    if (!path)
        return E_INVALIDARG;
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setClipPath(*path->GetRawPath(), Qt::ReplaceClip);
    return S_OK;
}

HRESULT GXGraphicsContext::SetClip(const GXGraphicsPath&, GXCombineMode)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::ResetClip()
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->setClipping(false);
    return S_OK;
}

// State.

HRESULT GXGraphicsContext::DrawHighlighterForSinglePoint(const GXPen*, RectF)
{
    return E_NOTIMPL;
}

HRESULT GXGraphicsContext::SaveContext()
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->save();
    return S_OK;
}

HRESULT GXGraphicsContext::RestoreContext()
{
    QPainter* const painter = activePainter();
    if (!painter)
        return E_FAIL;
    painter->restore();
    return S_OK;
}

bool GXGraphicsContext::NeedHandleFlip() const
{
    return false;
}

HRESULT GXGraphicsContext::ConfigureForBestQualityDrawing(int)
{
    SetSmoothingMode(GXSmoothingModeAntiAlias);
    return SetTextRenderingHint(GXTextRenderingHintAntiAlias);
}

HRESULT GXGraphicsContext::ConfigureForDefaultQualityDrawing()
{
    SetSmoothingMode(GXSmoothingModeDefault);
    return SetTextRenderingHint(GXTextRenderingHintSystemDefault);
}

QPainter* GXGraphicsContext::activePainter() const
{
    return m_painter && m_painter->isActive() ? m_painter.get() : nullptr;
}

bool GXGraphicsContext::IsMirrorDC() const
{
    return false;
}

void* GXGraphicsContext::GetGPURenderContext()
{
    return nullptr;
}
