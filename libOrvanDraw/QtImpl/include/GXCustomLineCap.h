#pragma once

// Line caps that Qt pens cannot draw. The library uses them for the four
// anchor caps (square, round, diamond and arrow head), which the drawing
// context places on line ends itself with DetermineCapRect and DrawCapType.

#include "GXEnums.h"
#include "PointF.h"
#include "WinTypes.h"

#include <QRectF>
#include <boost/shared_ptr.hpp>
#include <memory>

class GXGraphicsPath;
class GXPen;
class QPainter;
class QPointF;

struct GXLineCapData {
    const GXGraphicsPath* fillPath = nullptr;
    const GXGraphicsPath* strokePath = nullptr;
    eGXLineCap strokeCap = GXLineCapFlat;
    eGXLineCap baseCap = GXLineCapFlat;
    float baseInset = 0;
    float widthScale = 1.0f;
};

class GXCustomLineCap {
public:
    // The paths are referenced, not copied.
    GXCustomLineCap(const GXGraphicsPath* fillPath, const GXGraphicsPath* strokePath, eGXLineCap baseCap,
        eGXLineCap strokeCap, float baseInset);
    GXCustomLineCap(const GXCustomLineCap&) = delete;
    GXCustomLineCap& operator=(const GXCustomLineCap&) = delete;

    virtual ~GXCustomLineCap();
    virtual HRESULT SetWidthScale(float scale);
    virtual float GetWidthScale() const;
    virtual const GXLineCapData* GetRawCap() const;

private:
    friend GXCustomLineCap* CreateLineCap(eGXLineCap kind);

    std::unique_ptr<GXLineCapData> m_data;
    // The outline of an anchor cap made by CreateLineCap.
    std::unique_ptr<GXGraphicsPath> m_ownedOutline;
};

// A new anchor cap (17 to 20) owned by the caller, its unit outline as the
// stroke path; null for any other kind.
GXCustomLineCap* CreateLineCap(eGXLineCap kind);

// The box the anchor cap of a line arriving at `at` from `from` covers;
// empty for any kind but 17 to 20. A zero-length segment is taken as
// arriving along +x, so a dot still gets its anchor.
QRectF DetermineCapRect(eGXLineCap kind, const GXPen* pen, const PointF& from, const PointF& at);

// Fills that anchor in the pen's colour, its size truncated to whole
// pixels. Square, diamond and arrow leave the painter's pen at Qt::NoPen;
// the round anchor leaves the painter as it found it. For a start cap pass
// the segment reversed.
void DrawCapType(eGXLineCap kind, const boost::shared_ptr<QPainter>& painter, const GXPen* pen,
    const QPointF& from, const QPointF& at);
