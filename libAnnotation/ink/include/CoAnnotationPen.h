#pragma once

// The ordinary ink stroke (type 2), saved as an SVG "polyline". A fully
// opaque solid stroke is drawn twice, a wider half-transparent line under
// the line itself, for a soft edge; round ends and joins unless the stroke
// has drawable line ends; a single point is a filled dot.

#include "CAnnotationInkbased.h"

class CoAnnotationPen : public CAnnotationInkbased {
public:
    explicit CoAnnotationPen(ITempFileManager* workingSet);
    ~CoAnnotationPen() override;

    // A new pen holding one reference for the caller.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    // An "ellipse" for a one-point stroke in the web export, else a
    // "polyline" whose points are written in the C locale; the markers of
    // the line ends follow in the web export.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationInkbased::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF rect, bool preview, float scale) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_PEN; }

    // The newest segment with pens made for the call.
    void IntermediateDraw(const Context& context, float scale) override;
    // A piece of the same kind with this stroke's colour, width, opacity,
    // dash and drawn width; a line end only where the piece keeps it.
    CComPtr<IAnnotation4Base> CreateMatchingSegment(
        CAtlArray<PointF>& points, bool first, bool last) override;
};
