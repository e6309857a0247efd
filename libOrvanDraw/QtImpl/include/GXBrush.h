#pragma once

// The base of the brushes that fill shapes, paths and text. Each brush owns
// the QBrush it hands to the painter and reports its kind, from which a pen
// rebuilds a brush of the same class.

#include "Color.h"
#include "GXEnums.h"
#include "WinTypes.h"

#include <memory>

class QBrush;

class GXBrush {
public:
    virtual ~GXBrush();
    GXBrush(const GXBrush&) = delete;
    GXBrush& operator=(const GXBrush&) = delete;

    // Only the solid brush changes its colour; the others give E_FAIL.
    virtual HRESULT SetColor(const Color& color) = 0;
    // Brushes are not moved: 1 (S_FALSE), or S_OK from the texture brush,
    // and nothing changes.
    virtual HRESULT TranslateTransform(float dx, float dy) = 0;
    virtual QBrush* GetRawBrush() const;
    virtual void SetRawBrush(const QBrush& brush);
    virtual eGXBrushType GetBrushType() const = 0;
    // An identifier for the caller's own use.
    virtual void SetID(int id);

protected:
    explicit GXBrush(const QBrush& brush);

private:
    std::unique_ptr<QBrush> m_brush;
    int m_id = -1;
};
