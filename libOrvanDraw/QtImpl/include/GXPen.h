#pragma once

// A pen: a QPen plus what the QPen cannot hold, namely the kind of brush the
// pen was made from, highlighter mode with the alpha it set aside, and the
// custom start and end caps (not owned; they must outlive the pen).
//
// Highlighter mode draws with alpha 0.35 (89 of 255) and gives the pen's
// own alpha back when switched off.

#include "Color.h"
#include "GXEnums.h"
#include "WinTypes.h"

#include <memory>

class GXBrush;
class GXCustomLineCap;
class QPen;

class GXPen {
public:
    // A width below 0 (or not a number) becomes 1. Solid, square cap, bevel
    // join.
    GXPen(Color color, float width, bool highlighter);
    // The brush's QBrush; a null brush gives a pen that paints nothing.
    GXPen(const GXBrush* brush, float width, bool highlighter);
    GXPen(const GXPen&) = delete;
    GXPen& operator=(const GXPen&) = delete;

    virtual ~GXPen();
    // A brush of the kind the pen was made from, built from the pen's QBrush
    // on first use and owned by the pen; null for a path gradient.
    virtual GXBrush* GetBrush();
    // Takes a copy of the brush's QBrush and its kind; the caller keeps
    // its brush. E_INVALIDARG for null.
    virtual HRESULT SetBrush(GXBrush* brush);
    virtual float GetWidth();
    // Handed to Qt as it is.
    virtual HRESULT SetWidth(float width);
    virtual Color GetColor();
    virtual HRESULT SetColor(const Color& color);
    virtual HRESULT SetHighlighter(bool highlighter);
    virtual HRESULT SetDashStyle(eGXDashStyle style);
    // A Qt pen has one cap for both ends: the later call decides both.
    virtual HRESULT SetStartCap(eGXLineCap cap);
    virtual HRESULT SetEndCap(eGXLineCap cap);
    virtual eGXLineJoin GetLineJoin();
    virtual HRESULT SetLineJoin(eGXLineJoin join);
    // Does nothing.
    virtual HRESULT SetMiterLimit(float limit);
    // E_INVALIDARG for null.
    virtual HRESULT SetCustomStartCap(const GXCustomLineCap* cap);
    virtual HRESULT SetCustomEndCap(const GXCustomLineCap* cap);

    bool IsHighlighter() const;
    // The base cap of the custom cap at that end; round without one.
    eGXLineCap GetStartCap() const;
    eGXLineCap GetEndCap() const;
    QPen* GetRawPen() const;

private:
    std::unique_ptr<QPen> m_pen;
    eGXBrushType m_brushType = GXBrushTypeSolidColor;
    const GXCustomLineCap* m_startCap = nullptr;
    const GXCustomLineCap* m_endCap = nullptr;
    std::unique_ptr<GXBrush> m_brush;
    float m_savedAlpha = 1.0f;
    bool m_highlighter = false;
};
