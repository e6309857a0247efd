#pragma once

// A curved line (type 36): one half of an axis-aligned ellipse, the top,
// bottom, left or right half, saved as an SVG "path" with one elliptical
// arc and "lineType" "curve". The start angle S (0, 90, 180, 270) and the
// sweep D (180 or -180) choose the half and its direction; the three
// vertices (both ends and the apex) can be dragged.

#include "CAnnotationLinebased.h"
#include "CAtlArray.h"

class CoAnnotationCurveline : public CAnnotationLinebased {
public:
    explicit CoAnnotationCurveline(ITempFileManager* workingSet);
    ~CoAnnotationCurveline() override;

    // A new curve holding one reference for the caller.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    // "d" must hold "M" and "A" and finite numbers, or nothing changes.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationLinebased::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF area, bool thick, float scale) override;
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override;
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw) override;
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    using CAnnotationLinebased::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_CURVELINE; }
    bool IsVertexDisplayEnabled() override { return m_bShowVertices; }
    bool IsVertexDisplayAllowed() override { return true; }
    void ToggleVertexDisplay() override { m_bShowVertices = !m_bShowVertices; }
    // Drags the vertex the last vertex hit test found.
    void MoveVertex(PointF point, bool unused) override;
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;
    // The whole ellipse outline counts, the undrawn half too.
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestAnnotationAgainstVertex(PointF point) override;

    // V0, V1 (the apex), V2 from the ellipse and the angles, clockwise.
    void SetupVertices();
    void RegenerateBoundingRect();
    void UpdateEllipseRectFromBoundingRect();
    void CreateArcBasedOnContraint(float x, float y);
    void ConvertArcToSvgEllipticalArc(
        PointF& start, float& rx, float& ry, float& rotation, int& largeArc, int& sweep, PointF& end);
    void ConvertArcFromSvgEllipticalArc(
        PointF start, float rx, float ry, float rotation, int largeArc, int sweep, PointF end);
    static void SwapPoints(PointF& a, PointF& b);
    void DisplayVertices(const Context& context, float scale);

    RectF GetEllipseRect() const { return m_rcEllipse; }
    float GetStartAngle() const { return m_fStartAngle; }
    float GetSweepAngle() const { return m_fSweepAngle; }
    const CAtlArray<PointF>& GetVertices() const { return m_Vertices; }
    int GetHitVertex() const { return m_nHitVertex; }

protected:
    // Half the width, four times that with a drawable line end.
    float EndMargin() const;

    int m_nHitVertex = 0;
    RectF m_rcEllipse { 0, 0, 10, 10 };
    float m_fStartAngle = 180;
    float m_fSweepAngle = 180;
    CAtlArray<PointF> m_Vertices;
    PointF m_ptCreateAnchor;
    PointF m_ptCreateCurrent;
    bool m_bConstrain = false;
    bool m_bShowVertices = false;
};
