#pragma once

// The ordered list of counted page-object pointers, with the bounding
// rectangles of what it holds.

#include "CAtlArray.h"
#include "CComPtr.h"
#include "RectF.h"
#include "WinGeometry.h"

class CRect;
class IAnnotation4Base;

// The rectangle asked of each object.
enum AnnotationsBoundsEnum : int {
    AnnotationsBoundsRedrawExtended = 0, // get_RedrawRect(true, scale)
    AnnotationsBoundsRedraw = 1, // get_RedrawRect(false, scale)
    AnnotationsBoundsRawPosition = 2, // the raw position, never empty
};

class CAnnotationArray : public CAtlArray<CComPtr<IAnnotation4Base>> {
public:
    // Unions of the redraw rectangles. Objects are expected within +-10000
    // page units; the union is clipped to that range.
    CRect GetArrayBoundingRect(float scale) const;
    CRect GetArrayBoundingRect() const;
    // Unions that start from the first object's rectangle.
    CRect GetTightArrayBoundingRect() const;
    CRect GetArrayBoundingRect(AnnotationsBoundsEnum kind, float scale) const;
    RectF GetTightArrayBoundingRectF() const;

    // (0, 0, 0, 0) for a null object or an unknown kind.
    static CRect GetAnnotationBounds(IAnnotation4Base* object, AnnotationsBoundsEnum kind, float scale);
};
