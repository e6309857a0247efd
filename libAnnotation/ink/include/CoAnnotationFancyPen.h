#pragma once

// The decorated ink stroke (type 10): its look comes from pen inks
// (CPenInk) instead of a colour: a solid pen taken from a small page
// object, a pattern tiled along the stroke, or an object stamped at every
// point. Inks and settings come only from XML (a "g" of class "fancypen");
// a fancy pen made by type code has no inks and draws nothing. Pen type 3
// resamples the stroke into evenly spaced points (width plus image size
// apart), which stamps need, and erases whole points.

#include "CAnnotationInkbased.h"

#include <boost/any.hpp>

class CPenInk;

class CoAnnotationFancyPen : public CAnnotationInkbased {
public:
    // Points placed by one resampling call at most: a page can put points
    // far apart.
    static constexpr long MaxPointsPerInterpolation = 10000;
    // Points one regeneration places along the whole stroke, beyond one per
    // point it had: past this the spacing grows, so that memory and time
    // stay linear in the points however far apart they lie.
    static constexpr long MaxPointsPerStroke = MaxPointsPerInterpolation;

    explicit CoAnnotationFancyPen(ITempFileManager* workingSet);
    ~CoAnnotationFancyPen() override;

    // A new fancy pen without inks, holding one reference for the caller.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    // Colour, opacity, line ends and dash (1, 4, 19, 20, 21) are E_NOTIMPL.
    // Getting 85 gives the first ink's first object as XML text.
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    void SetCalculateStraightLineEndPropertyNeeded(bool needed) override { }
    // "pentype" is required; an ink that does not read is dropped.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    // The inks' results count: the first failure is returned once the
    // elements opened are closed.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    // Pen type 3 erases whole points; other types cut segments.
    HRESULT EraseCircle(tagPOINT centre, int radius, CRect* changed) override;
    HRESULT EraseRegion(GXRegion& region, CRect* changed) override;
    HRESULT ErasePolygon(const PointF* corners, CRect* changed) override;
    using CAnnotationInkbased::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF rect, bool preview, float scale) override;
    HRESULT InitializeAnnotationFromVectorList(CAtlArray<PointF>& points) override;
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override;
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* invalid) override;
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    HRESULT PositionHandle(HITTEST handle, float scale, int x, int y, bool proportional, float* distance,
        PointF* corner) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_FANCYPEN; }
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;
    // Does nothing.
    HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale) override { return S_OK; }
    // Also for file versions that cannot hold a fancy pen.
    bool NeedsLegacySave(XSAVE flavour) const override;

    void IntermediateDraw(const Context& context, float scale) override;
    // A fancy pen with copies of the inks.
    CComPtr<IAnnotation4Base> CreateMatchingSegment(
        CAtlArray<PointF>& points, bool first, bool last) override;

    // The release of the button that ends a handle drag: after a resize the
    // inks' objects are asked for fresh cached pictures. Whatever ends a
    // drag on a fancy pen calls it. S_OK.
    virtual HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale, boost::any value);

    // The inks' pens rebuilt when the adjusted width changed; with
    // refreshCaches the objects' cached pictures refreshed.
    void UpdateCachedPen(bool refreshCaches);
    // Pen type 3: points every (image size + width) along the way to (x, y).
    void InterpolateControlPoints(float x, float y, float scale);
    // Lone points get a copy so that they show as dots.
    void CleanUpPoints();
    // The points resampled at the current spacing.
    void RegenerateControlPoints(float scale);
    void Reset();

    size_t GetInkCount() const { return m_Inks.GetCount(); }
    CPenInk* GetInk(size_t index) const { return m_Inks[index]; }
    int64_t GetPenType() const { return m_nPenType; }
    int64_t GetImageSize() const { return m_nImageSize; }
    float GetCachedPenWidth() const { return m_fCachedPenWidth; }
    bool IsHandleMoved() const { return m_bHandleMoved; }

    // Numbers the inks written for the web export, process-wide.
    static int iInkCounter_g;
    static const CAtlString XMLDescriptionPenType;
    static const CAtlString XMLDescriptionImageSize;

private:
    // Point index goes; the point before it ends its run.
    void RemovePointForErase(int index, CRect* rect);
    // InterpolateControlPoints with the spacing given.
    void InterpolateWithStep(float x, float y, float step);
    void ReleaseInks();

    CAtlArray<CPenInk*> m_Inks;
    float m_fCachedPenWidth = 0;
    int64_t m_nPenType = 0;
    int64_t m_nImageSize = 0;
    bool m_bHandleMoved = false;
};
