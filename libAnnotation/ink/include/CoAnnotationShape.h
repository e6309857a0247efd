#pragma once

// The shape object (type 3): a closed figure with an outline and a fill.
// One class covers ellipses, polygons (one or more outlines), arcs and pies.
// Polygon outlines keep their points in a space of their own; the object's
// rectangle says where the box of all stored points lies on the page, so
// resizing changes only the rectangle. Arcs and pies keep a CPie and always
// keep their ellipse's proportions: their rectangle is the slice's box.

#include "CAnnotationLinebased.h"
#include "CAtlArray.h"
#include "CMyPolygon.h"
#include "CPie.h"
#include "CPointBounds.h"
#include "GXBrushConfigure.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <vector>

class GXBrush;
class GXPen;
class IAnnotation4Graph2D;

// One side-length label as last drawn.
struct SideLengthHighLight {
    RectF m_Rect;
    PointF m_TextPoint;
    PointF m_MidPoint;
    CAtlString m_Text;
    float m_fLength = 0;
};

// True when all eight test points of rect (corners and edge midpoints) lie
// inside the object's unfilled interior: a text box placed there fits.
bool FitsInside(IAnnotation4Base* object, const RectF& rect);

class CoAnnotationShape : public CAnnotationLinebased {
public:
    enum { KindEllipse = 0, KindPolygon = 1, KindArc = 2, KindPie = 3 };
    enum {
        ShapeNameCircle = 0,
        ShapeNamePolygon = 3,
        ShapeNameArc = 4,
        ShapeNamePie = 8,
        ShapeNameCountedPolygon = 9
    };

    explicit CoAnnotationShape(ITempFileManager* workingSet);
    ~CoAnnotationShape() override;

    // A new polygon shape without outlines, holding one reference.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // A missing required attribute fails with the reader's code (a number
    // that is not finite counts as missing); what was read stays.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationLinebased::DrawAnnotation;
    // Outline and fill per kind; a polygon without outlines draws nothing.
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool mask, float scale) override;
    // A polygon without outlines has an empty redraw rectangle.
    RectF get_RedrawRectF(bool flag) override;
    HRESULT GetAnnotationAsVectorList(bool transformed, CAtlArray<tagPenPointF>& points, bool raw) override;
    HRESULT InitializeAnnotationFromVectorList(CAtlArray<PointF>& points) override;
    SizeF GetMinimumSize() const override { return CAnnotationLinebased::GetMinimumSize(); }
    HRESULT PositionHandle(HITTEST handle, float scale, int x, int y, bool proportional, float* distance,
        PointF* corner) override;
    using CAnnotationLinebased::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool flag) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_SHAPE; }
    bool IsVertexDisplayEnabled() override { return m_bShowVertices; }
    bool IsSideLengthsDisplayEnabled() override { return m_bShowSideLengths; }
    bool IsInterialAngleDisplayEnabled() override { return m_bShowInteriorAngles; }
    bool IsVertexPointDisplayEnabled() override { return m_bShowVertexPoints; }
    bool IsVertexDisplayAllowed() override;
    void ToggleInteriorAngleDisplay() override;
    void ToggleSideLengthsDisplay() override;
    void ToggleVertexPointDisplay() override;
    void ToggleVertexDisplay() override;
    bool IsResizeAlwayConstrained() override { return m_nKind == KindArc || m_nKind == KindPie; }
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;
    // Creation by dragging: a circle from its centre, an arc around the
    // pie it already has, any other shape by the rectangle spanned.
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override;
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw) override;
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    // Vertex picking ignores the zoom: the pick radius is 8 page units.
    HITTEST HitTestAnnotationAgainstVertex(PointF point) override;
    void MoveVertex(PointF point, bool flag) override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestRegion(PointF point, float scale, unsigned long long mask) override;
    int GetShapeHitType() const override { return m_nShapeHitType; }
    int ATSelectAnnotationIfHit(PointF point) override;
    tagRECT get_RedrawRect(bool flag, float scale) override;
    // Circles and rectangles only (right angles to the nearest degree).
    bool IsShapeDivisionAllowed() override;
    // At most this many parts are made; more refuse the division.
    static constexpr unsigned int MaxDivisionParts = 1000;
    // Appends n equal parts (slices or strips), each with a new identity of
    // its own; the shape keeps its identity. A label times n beyond the
    // long range, or n above MaxDivisionParts, refuses the division.
    void DivideShape(unsigned int parts, CAtlArray<CComPtr<IAnnotation4Base>>& pieces) override;
    // Recomputes, frames and stores the side-length label rectangles (one
    // outline, no parent, side lengths shown); the mask and flags are unused.
    HRESULT DrawAnnotationRegionStuff(
        const Context& context, float scale, unsigned long long mask, bool flag, bool flag2) override;

    // Not part of the interface.

    // Rectangle of the request for ellipses and polygons; arcs and pies are
    // rescaled to its width and their box taken instead.
    HRESULT put_RawPositionRotateCenterNotAdjusted(
        float left, float top, float right, float bottom, bool flag);

    // One outline point: mapped from the point space into the rectangle
    // unless raw, then mirrored and turned with the object when transformed.
    PointF GetPoint(int outline, int vertex, bool transformed, bool raw);
    PointF GetUnrotatedPolygonPoint(int outline, int vertex)
    {
        return GetPoint(outline, vertex, false, false);
    }
    int GetOutlineCount() const { return int(m_Polygons.GetCount()); }
    int GetOutlinePointCount(int outline) const;
    bool IsAPolygon() const { return m_nKind == KindPolygon && m_Polygons.GetCount() == 1; }

    // Replaces the outlines with those of the path data ("M" starts an
    // outline, "L" continues it), each cleared of repeated points and made
    // clockwise. False when no outline was read.
    bool ParsePolyPolygon(const CAtlStringA& text);
    // The outline's normal form: a tiny outline becomes one dot, a flat one
    // its two farthest points, a counter-clockwise one is reversed.
    static void CheckAndSetClockwisePolygonPoints(CAtlArray<PointF>& points);
    // The clicked points of a free polygon; false once it is closed. An
    // empty list changes nothing and answers true.
    bool GenerateIrregularPolygonPath(CAtlArray<PointF>& points);
    // Measurement overlays, drawn in the unturned frame.
    void DisplayVertices(const Context& context, float zoom);
    void DisplayPolygonInteriorAngles(const Context& context);
    void DisplayPolygonSideLengths(const Context& context);
    // The vertices' graph coordinates; only on a parent 2-D graph.
    void DisplayVertexPoints(const Context& context);
    // The parent object's 2-D graph face; empty without one.
    CComPtr<IAnnotation4Graph2D> ParentGraph();
    void DisplayUnclosedPolygonPath(const Context& context, const GXPen* pen);
    void DrawRegion(const Context& context, float zoom, unsigned long long mask, bool flag,
        const SideLengthHighLight& label);
    std::vector<SideLengthHighLight> CalculateSinglePolygonSideLengthHighlightRects(const Context& context);
    // The stored label whose rectangle holds the point (right and bottom
    // exclusive), else an empty text or a zeroed record.
    CAtlString GetTextForSideLengthSide(PointF point) const;
    SideLengthHighLight GetSideLengthSideData(PointF point) const;
    const std::vector<SideLengthHighLight>& GetSideLengthLabels() const { return m_SideLengthLabels; }
    // Makes text drawn at centre read upright inside the turned, mirrored
    // frame: mirrors about the centre, turns by angle and scales about it.
    static void TransformGraphicsOnTextCenter(const Context& context, PointF centre, float angle, bool flipH,
        bool flipV, float scaleX, float scaleY);
    // The scale lengths are shown in: 1 on a parent object.
    float SideLengthDisplayScale() const;
    // The side-length scale that shows number for a side of the page
    // length; false for numbers of 0 or below and quotients of 42949.671875
    // and more.
    static bool SideLengthScaleFor(double number, float pageLength, float& scale);
    // "1" over a bar over the label, on a strip's centre or a slice's
    // middle; nothing where it would be drawn too small.
    void ShowShapeDivisionLabel(const Context& context);
    // The second drag point, kept at the aspect ratio when constrained.
    void CreateSecondPointBasedOnContraint(float x, float y);
    // The outline inset by half the stroke width (its page points below
    // width 2); empty for outlines of one or two points.
    void CalculateInnerPolygon(int outline, CAtlArray<PointF>& points);
    int GetSelectedOutline() const { return m_nSelectedOutline; }
    int GetSelectedVertex() const { return m_nSelectedVertex; }
    bool IsSelectionMarked() const { return m_bSelectionMark; }
    bool IsCreating() const { return m_bCreating; }
    PointF GetSecondDragPoint() const { return m_ptSecondDrag; }
    // The range an arc drag may sweep (from above to may wrap past 360).
    void SetAngleLimits(float from, float to)
    {
        m_fAngleLimitFrom = from;
        m_fAngleLimitTo = to;
    }

    // 0x00BBGGRR, or 0xFFFFFFFF for "none".
    uint32_t GetLegacyFillCOLORREF() const;
    Color GetLegacyFillColor() const;
    void SetLegacyFillColor(uint32_t colour);

    void ClearCachedFillBrushes();
    void UpdateCachedFillBrushes();
    bool HasCachedFillBrushes() const { return m_pCachedFillBrush != nullptr; }

    int GetKind() const { return m_nKind; }
    long GetShapeName() const { return m_nShapeName; }
    void SetShapeName(long name) { m_nShapeName = name; }
    // The shape takes the pie (arc or pie kinds).
    void SetPie(std::unique_ptr<CPie> pie, int kind);
    const CPie* GetPie() const { return m_pPie.get(); }
    const GXBrushConfigure& GetFillStyle() const { return m_FillStyle; }
    float GetSideLengthScale() const { return m_fSideLengthScale; }
    const CAtlString& GetDivisionLabel() const { return m_strDivisionLabel; }
    bool IsPicFill() const { return m_bPicFill; }
    bool IsHatchMarked() const { return m_bHatchMark; }
    const CPointBounds& GetOutlineBounds() const { return m_OutlineBounds; }

    static const uint32_t ANNOTATION_HATCHCOLOR1;
    static const uint32_t ANNOTATION_HATCHCOLOR2;
    static const wchar_t* const LabelFont;

    // Descriptions handed to the attribute readers with each name.
    static const CAtlString XMLDescriptionD;
    static const CAtlString XMLDescriptionFillColor;
    static const CAtlString XMLDescriptionFillStyle;
    static const CAtlString XMLDescriptionFillID;
    static const CAtlString XMLDescriptionPicFill;
    static const CAtlString XMLDescriptionConstrain;
    static const CAtlString XMLDescriptionShapeName;
    static const CAtlString XMLDescriptionDivisionLabel;
    static const CAtlString XMLDescriptionShowInteriorAngle;
    static const CAtlString XMLDescriptionShowVertexPoint;
    static const CAtlString XMLDescriptionShowSideLength;
    static const CAtlString XMLDescriptionShowVertex;
    static const CAtlString XMLDescriptionSideLengthScaler;
    static const CAtlString XMLDescriptionRectGeometry;
    static const CAtlString XMLDescriptionEllipseGeometry;
    static const CAtlString XMLDescriptionArcAngle;
    static const CAtlString XMLDescriptionEllipseRect;
    static const CAtlString XMLDescriptionAngleLimit;

protected:
    void ClearOutlines();
    void RecomputeOutlineBounds();
    // Appends one outline holding the points.
    void AddOutline(const CAtlArray<PointF>& points);
    bool IsFilled() const;

    PointF m_ptFirstDrag;
    PointF m_ptSecondDrag;
    bool m_bConstrainedDrag = false;
    bool m_bPicFill = false;
    bool m_bConstrain = false;
    bool m_bShowVertices = false;
    bool m_bShowInteriorAngles = false;
    bool m_bShowVertexPoints = false;
    bool m_bShowSideLengths = false;
    int32_t m_nKind = KindPolygon;
    long m_nShapeName = ShapeNamePolygon;
    bool m_bCreating = false;
    CAtlArray<CMyPolygon*> m_Polygons;
    CPointBounds m_OutlineBounds;
    int32_t m_nSelectedOutline = 0;
    int32_t m_nSelectedVertex = 0;
    int32_t m_nArcStart = 0;
    int32_t m_nArcSweep = 0;
    int32_t m_nLastDragAngle = 0;
    float m_fAngleLimitFrom = 0;
    float m_fAngleLimitTo = 360;
    bool m_bHatchMark = false;
    bool m_bSelectionMark = false;
    bool m_bStoreHatchOnSave = false;
    std::unique_ptr<CPie> m_pPie;
    bool m_bMarker = false;
    bool m_bIrregularPolygonMode = false;
    CAtlString m_strDivisionLabel;
    int32_t m_nShapeHitType = 0;
    std::vector<SideLengthHighLight> m_SideLengthLabels;
    float m_fSideLengthScale = 0.033333335f;
    boost::shared_ptr<GXBrush> m_pCachedFillBrush;
    boost::shared_ptr<GXBrush> m_pCachedSecondBrush;
    GXBrushConfigure m_FillStyle;

private:
    HRESULT OnCircleCreateButtonDown(float x, float y);
    HRESULT OnCircleCreateMouseMove(float x, float y, tagRECT* redraw);
    HRESULT OnCircleCreateButtonUp(float x, float y);
    HRESULT OnArcCreateButtonDown(float x, float y);
    HRESULT OnArcCreateMouseMove(float x, float y, tagRECT* redraw);
    HRESULT OnArcCreateButtonUp(float x, float y);
    // The page point in the unturned, unmirrored frame of the outlines.
    PointF ToOutlineFrame(PointF point);
    HRESULT LoadShapeGeometry(TiXmlElement* element, const CAtlStringA& name, RectF& position, bool& done);
    CAtlStringA MakePolygonPathData();
    CAtlStringA MakePiePathData() const;
    static CAtlStringA MakePiePathDataOf(const CPie& pie);
    HRESULT PutSideLengthProperty(const CAnnProp& property);
    HRESULT GetSideLengthProperty(CAnnProp* property);
    void DivideRetangle(unsigned int n, CAtlArray<CComPtr<IAnnotation4Base>>& pieces);
    void DivideCircle(unsigned int n, CAtlArray<CComPtr<IAnnotation4Base>>& pieces);
    // The writer opened with the fill's definition, for one part.
    CComPtr<IORVANXMLWriter> StartDivisionPart();
    // Closes the part's element and makes it, turned as the shape is.
    void FinishDivisionPart(IORVANXMLWriter* writer, const char* element, bool clearFlips,
        CAtlArray<CComPtr<IAnnotation4Base>>& pieces);
    HRESULT WriteFillAttributes(IORVANXMLWriter* writer);
};
