#pragma once

// The drawing surface: GDI+-shaped operations that draw through a QPainter.
// The context owns nothing but its share of the painter; what changes while
// drawing (pen, brush, font, render hints, transform, clip) is painter state,
// seen by every holder of the same painter. The context never begins or
// ends painting: the painter ends when its last holder lets go.
//
// A context made for a metafile or a window has no painter. It answers the
// queries that need none; everything else gives E_FAIL and does nothing, as
// on a painter that is not painting (one on a picture of no size).

#include "GXEnums.h"
#include "PointF.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class CAtlString;
class GXBrush;
class GXFont;
class GXGraphicsPath;
class GXImage;
class GXImageAttributes;
class GXMatrix;
class GXMetaFile;
class GXPen;
class GXRegion;
class GXStringFormat;
class GXTextLayout;
class QPaintDevice;
class QPainter;

class GXGraphicsContext {
public:
    // Shares the painter.
    explicit GXGraphicsContext(const boost::shared_ptr<QPainter>& painter);
    // A new painter on the device, painting at once.
    explicit GXGraphicsContext(QPaintDevice* device);
    // A new painter on the image's pixmap, or on a bitmap's QImage. The
    // image is not kept: the caller keeps it alive while drawing.
    explicit GXGraphicsContext(const boost::shared_ptr<GXImage>& image);
    // No painter.
    explicit GXGraphicsContext(GXMetaFile* metaFile);
    explicit GXGraphicsContext(HWND window);
    GXGraphicsContext(const GXGraphicsContext&) = delete;
    GXGraphicsContext& operator=(const GXGraphicsContext&) = delete;

    // Empty for an empty image.
    static boost::shared_ptr<GXGraphicsContext> FromImage(const boost::shared_ptr<GXImage>& image);
    static boost::shared_ptr<GXGraphicsContext> FromHDC(QPaintDevice* device);

    virtual bool IsPDF() const;
    virtual bool IsPrint() const;
    virtual bool IsTransparent() const;
    // Always true.
    virtual bool IsInit() const;
    // Stored and reported only: highlighter strokes differ by their pen.
    virtual void SetUseNonROP2Highlighter(bool use);
    virtual bool GetUseNonROP2Highlighter() const;
    virtual ~GXGraphicsContext();

    // Lines, shapes and paths. Angles are degrees, 0 at three o'clock,
    // positive clockwise on the screen. Strokes leave the pen set (Qt::NoPen
    // after a square, diamond or arrow anchor cap) and the brush untouched.
    // Under a clip, polylines are clipped by the library to a window a few
    // pixels beyond the clip's bounds before Qt sees them, dashes and anchor
    // caps kept in place. Null pen, path or points, or a negative count:
    // E_INVALIDARG; fewer than two points for a line: E_FAIL.
    virtual HRESULT DrawPolygon(const GXPen* pen, const PointF* points, int count);
    virtual HRESULT DrawEllipse(const GXPen* pen, int x, int y, int width, int height);
    virtual HRESULT DrawEllipse(const GXPen* pen, float x, float y, float width, float height);
    virtual HRESULT DrawEllipse(const GXPen* pen, const RectF& rect);
    virtual HRESULT DrawLine(const GXPen* pen, float x1, float y1, float x2, float y2);
    virtual HRESULT DrawLine(const GXPen* pen, int x1, int y1, int x2, int y2);
    virtual HRESULT DrawLine(const GXPen* pen, const PointF& p1, const PointF& p2);
    virtual HRESULT DrawLines(const GXPen* pen, const PointF* points, int count);
    virtual HRESULT DrawRectangle(const GXPen* pen, const RectF& rect);
    virtual HRESULT DrawRectangle(const GXPen* pen, float x, float y, float width, float height);
    virtual HRESULT DrawRectangle(const GXPen* pen, int x, int y, int width, int height);
    // Closes the path's last figure (for good) and strokes each figure.
    virtual HRESULT DrawPath(const GXPen* pen, const GXGraphicsPath* path);
    // Caps are placed on the ends of the horizontal diameter, as for the
    // half ellipses drawn with it.
    virtual HRESULT DrawArc(
        const GXPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle);
    // Not supported: E_FAIL.
    virtual HRESULT DrawPie(const GXPen* pen, const RectF& rect, float startAngle, float sweepAngle);
    // The caps are drawn with the lines: these do nothing.
    virtual HRESULT GXDrawStartCap(const GXPen* pen, PointF from, PointF at);
    virtual HRESULT GXDrawEndCap(const GXPen* pen, PointF from, PointF at);

    // Fills. Each leaves Qt::NoPen and Qt::NoBrush on the painter, except
    // FillRectangle, which changes neither, and FillPath without a clip,
    // which keeps the brush. Under a clip, rectangles, polygons and paths
    // are clipped to the clip's bounds grown by 3 first; a texture brush
    // tiles from the visible part's top-left corner.
    virtual HRESULT FillEllipse(const GXBrush* brush, int x, int y, int width, int height);
    virtual HRESULT FillEllipse(const GXBrush* brush, float x, float y, float width, float height);
    virtual HRESULT FillEllipse(const GXBrush* brush, const RectF& rect);
    virtual HRESULT FillRectangle(const GXBrush* brush, const RectF& rect);
    virtual HRESULT FillRectangle(const GXBrush* brush, float x, float y, float width, float height);
    virtual HRESULT FillRectangle(const GXBrush* brush, int x, int y, int width, int height);
    virtual HRESULT FillPolygon(const GXBrush* brush, const PointF* points, int count, eGXFillMode mode);
    virtual HRESULT FillPath(const GXBrush* brush, const GXGraphicsPath* path);
    virtual HRESULT FillPie(const GXBrush* brush, const RectF& rect, float startAngle, float sweepAngle);

    // Images.
    virtual HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, const RectF& dest, float srcX,
        float srcY, float srcWidth, float srcHeight, eGXUnit unit, GXImageAttributes* attributes);
    virtual HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, RectF dest, int srcX, int srcY,
        int srcWidth, int srcHeight, eGXUnit unit, GXImageAttributes* attributes);
    virtual HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, const RectF& dest);
    virtual HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, int x, int y, int width, int height);
    virtual HRESULT DrawImage(
        const boost::shared_ptr<GXImage>& image, float x, float y, float width, float height);
    virtual HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, PointF point);
    virtual HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, int x, int y);
    virtual HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, int x, int y, int srcX, int srcY,
        int srcWidth, int srcHeight, eGXUnit unit);

    // Transforms: the painter's world transform. Each new transform acts on
    // points before the one in force.
    virtual HRESULT GetTransform(const boost::shared_ptr<GXMatrix>& matrix) const;
    virtual HRESULT MultiplyTransform(const boost::shared_ptr<const GXMatrix>& matrix);
    virtual HRESULT SetTransform(const boost::shared_ptr<const GXMatrix>& matrix);
    virtual HRESULT TranslateTransform(float dx, float dy);
    virtual HRESULT ScaleTransform(float sx, float sy);
    // Positive angles turn clockwise on the screen.
    virtual HRESULT RotateTransform(float degrees);
    virtual HRESULT ResetTransform();

    // An unknown mode is stored all the same and refused with E_INVALIDARG,
    // the painter untouched.
    virtual HRESULT SetSmoothingMode(eGXSmoothingMode mode);
    virtual eGXSmoothingMode GetSmoothingMode() const;
    // Does nothing: each image operation chooses its own smoothing.
    virtual HRESULT SetInterpolationMode(eGXInterpolationMode mode);
    virtual eGXTextRenderingHint GetTextRenderingHint() const;
    // As SetSmoothingMode.
    virtual HRESULT SetTextRenderingHint(eGXTextRenderingHint hint);

    // Text. The painter keeps the font; drawing leaves Qt::NoPen and
    // Qt::NoBrush. The glyphs are painted with the brush. The int length is
    // not used: the whole string is drawn. Null font, brush, format or
    // result: E_INVALIDARG; the unsupported forms give E_FAIL.
    virtual HRESULT MeasureCharacterRanges(const CAtlString& text, int length, const GXFont* font,
        const RectF& layout, const GXStringFormat* format, int regionCount, GXRegion* regions) const;
    virtual HRESULT MeasureString(const CAtlString& text, int length, const GXFont* font, const RectF& layout,
        const GXStringFormat* format, RectF* bounds) const;
    virtual HRESULT MeasureString(const CAtlString& text, int length, const GXFont* font,
        const PointF& origin, const GXStringFormat* format, RectF* bounds) const;
    virtual HRESULT MeasureString(
        const CAtlString& text, int length, const GXFont* font, const PointF& origin, RectF* bounds) const;
    virtual HRESULT DrawString(const CAtlString& text, int length, const GXFont* font, const PointF& origin,
        const GXStringFormat* format, const GXBrush* brush);
    virtual HRESULT DrawString(
        const CAtlString& text, int length, const GXFont* font, const PointF& origin, const GXBrush* brush);
    virtual HRESULT DrawString(const CAtlString& text, int length, const GXFont* font, const RectF& layout,
        const GXStringFormat* format, const GXBrush* brush);
    virtual HRESULT GetStringBoundingBox(
        const CAtlString& text, const GXFont* font, float x, float y, RectF* bounds);
    virtual HRESULT DrawString(const CAtlString& text, int length, const GXFont* font, const RectF& layout,
        const GXBrush* brush, int flags);
    virtual HRESULT DrawString(const CAtlString& text, int length, const GXFont* font, const RectF& layout,
        const GXStringFormat* format, const GXBrush* brush, int flags);
    virtual HRESULT DrawGlyphs(const unsigned int* glyphs, int count, const PointF* positions,
        const GXFont& font, const GXBrush& brush, const GXMatrix* matrix, bool advance);
    // DrawString into a layout rectangle with a format, drawn from the
    // caller's kept layout: the text is laid out (and trimmed) again only
    // when the layout was made for another text, font, box, format or
    // device resolution. Draws the same pixels as DrawString.
    HRESULT DrawTextLayout(const CAtlString& text, const GXFont* font, const RectF& layout,
        const GXStringFormat* format, const GXBrush* brush, GXTextLayout& kept);

    // The painter's device.
    virtual QPaintDevice* GetHDC();
    virtual HRESULT ReleaseHDC(QPaintDevice* device);
    // The bounds of the clip in logical coordinates (integer bounds; an
    // empty clip gives an empty rectangle). Without a clip the viewport
    // becomes the clip, and stays so.
    virtual HRESULT GetVisibleClipBounds(RectF* bounds) const;
    // The combine modes are not used: the old clip is always replaced.
    virtual HRESULT SetClip(const RectF& rect);
    virtual HRESULT SetClip(const RectF& rect, GXCombineMode mode);
    virtual HRESULT SetClip(const boost::shared_ptr<GXGraphicsPath>& path);
    // Not implemented: E_NOTIMPL, the clip unchanged.
    virtual HRESULT SetClip(const GXGraphicsPath& path, GXCombineMode mode);
    virtual HRESULT ResetClip();

    // Does nothing.
    virtual HRESULT DrawHighlighterForSinglePoint(const GXPen* pen, RectF rect);
    // The painter's save and restore. The stored modes are not part of it:
    // after a restore the render hints may differ from what they report.
    virtual HRESULT SaveContext();
    virtual HRESULT RestoreContext();
    virtual bool NeedHandleFlip() const;
    // Antialiased lines and text.
    virtual HRESULT ConfigureForBestQualityDrawing(int unused);
    virtual HRESULT ConfigureForDefaultQualityDrawing();

    bool IsMirrorDC() const;
    // There is no GPU render context: null.
    void* GetGPURenderContext();

private:
    friend class GXFont;

    // Null without a painter or while it is not painting.
    QPainter* activePainter() const;

    bool m_useNonROP2Highlighter = false;
    eGXSmoothingMode m_smoothingMode = GXSmoothingModeNone;
    eGXTextRenderingHint m_textRenderingHint = GXTextRenderingHintSystemDefault;
    boost::shared_ptr<QPainter> m_painter;
};
