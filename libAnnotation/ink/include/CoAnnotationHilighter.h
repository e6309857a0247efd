#pragma once

// The highlighter stroke (type 9): a translucent ink at opacity 128 with no
// line ends and no dashes, drawn with the drawing library's highlighter pen
// and saved as a "polyline" carrying "hilighter" = 1. While drawn, each new
// segment is painted by redrawing the whole stroke clipped to the segment.

#include "CAnnotationInkbased.h"

class CoAnnotationHilighter : public CAnnotationInkbased {
public:
    explicit CoAnnotationHilighter(ITempFileManager* workingSet);
    ~CoAnnotationHilighter() override;

    // A new highlighter holding one reference for the caller.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    // Opacity (4), the line ends (19, 20) and the dash (21) are E_NOTIMPL.
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationInkbased::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF rect, bool preview, float scale) override;
    // Grown by half the line width and the selection margin; a dot by the
    // pen inflation.
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_HILIGHTER; }

    // The whole stroke clipped around the newest segment; on a transparent
    // context only that segment at alpha 150.
    void IntermediateDraw(const Context& context, float scale) override;
    // A highlighter with this one's colour, width and drawn width.
    CComPtr<IAnnotation4Base> CreateMatchingSegment(
        CAtlArray<PointF>& points, bool first, bool last) override;
};
