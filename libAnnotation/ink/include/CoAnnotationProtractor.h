#pragma once

// The protractor (type 32, element "protractor"): a semicircle on a base
// strip or a full circle, with a degree scale numbered both ways, a readout
// of its rotation, a button switching between the two shapes and two rays
// whose angle can be ejected onto the page as a drawn angle. The window
// (inner disc) moves it, the inner ring resizes it and the outer ring turns
// it. A drawing tool that starts on its rim gets an arc along the circle;
// unlike the ruler it guides no stroke points.
//
// Protractor units: the origin is the centre of the circle, v grows
// upwards and the circle has radius 200; the semicircle's base strip is
// -16 < v <= 0. The drawing frame is the same with y growing downwards, and
// ray angles are taken there: 0 points right along the base line, negative
// angles point above it.

#include "CMeasuringTool.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Constraining.h"
#include "WinGeometry.h"

class GXPen;
class IRedrawAdvise;

class CoAnnotationProtractor : public CMeasuringTool {
public:
    // A resize never makes the protractor narrower than this.
    static constexpr float MinWidth = 60.0f;
    // m_nClickState when no press is pending.
    static constexpr uint64_t ClickIdle = 0x100000000ULL;
    static constexpr uint64_t ClickPressed = 0x40000000ULL;

    CoAnnotationProtractor(ITempFileManager* workingSet, bool semiCircle);
    ~CoAnnotationProtractor() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet, bool semiCircle);
    // As the factory makes it: a semicircle.
    static CComPtr<IAnnotation4Base> CreateDefaultInstance(ITempFileManager* workingSet);

    // 116 switches the shape when its truth differs.
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // The four geometry attributes are required; a size that is not a
    // finite number of at least 0.01 fails like a missing one, and the
    // geometry stays. A missing "semi-circle" reads as a semicircle.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool force, float scale) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_PROTRACTOR; }
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale) override;
    // The measured angle as a group (arc, two arrows, label), after the
    // eject arrow was clicked; null when it cannot be made.
    CComPtr<IAnnotation4Base> GetInjectionAnnotation(Context context) override;
    unsigned int GesturesWanted(PointF point, float scale) override;
    // The centre of the circle: the rotation centre.
    PointF GetCenterPoint() override;
    bool CanBeDroppedIntoTable() const override { return false; }
    // The point is taken in the unturned frame.
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestContrainableArea(PointF point, float scale, unsigned long long mask) override;
    PointF GetContextButtonLocation(float scale) override;
    bool AllowResize() override { return false; }
    bool AllowRotate() override { return false; }
    bool ShouldDrawSelectionRectangle() override { return false; }

    // IAnnotation4ActiveContent: false (0) when the press is taken.
    bool CanInteractiveEdit() const override { return true; }
    bool OnKeyUp(unsigned int key, unsigned int flags) override;
    bool SetCursor(tagPOINT point, float scale) override;
    bool OnLButtonDown(const boost::shared_ptr<GXGraphicsContext>& context, PointF point, unsigned int flags,
        float scale, CURSORACTION& cursorAction, tagINTERACTION_TYPE& interaction) override;
    using IAnnotation4ActiveContent::OnLButtonDown;
    HRESULT OnMouseMove(unsigned int flags, PointF point, float scale) override;

    // IAnnotation4Constraining: no stroke points are guided.
    BOOL StartConstrainPoint(PointF& point) override { return 0; }
    BOOL ConstrainPoint(tagPOINT& point) override { return 0; }
    BOOL ConstrainPoint(PointF& point) override { return 0; }
    BOOL ConstrainPointEnd(PointF& point) override { return 0; }
    // An arc along the circle for a drawing tool starting on the rim (a
    // zero-size one elsewhere); null without a drawing tool.
    CComPtr<IAnnotation4Base> CreateAnnotation(PointF& point, IAnnotation4Base* drawingTool,
        tagINTERACTION_TYPE& interaction, CURSORACTION& cursorAction) override;

    // Semicircle <-> full circle, keeping the top-left corner (and so the
    // centre); rays below the base line go to 0 on a semicircle.
    void Toggle();
    // An unturned page point in protractor units.
    void SwitchToInternalUnits(PointF& point);
    // The point in protractor units.
    bool HitTestEjectorArrow(PointF point);

    bool IsSemiCircle() const { return m_bSemiCircle; }
    bool AreRaysShown() const { return m_bRaysShown; }
    void SetRaysShown(bool shown) { m_bRaysShown = shown; }
    int GetRayA() const { return m_nRayA; }
    int GetRayB() const { return m_nRayB; }
    void SetRays(int a, int b)
    {
        m_nRayA = a;
        m_nRayB = b;
    }
    int GetGripLayout() const { return m_nGripLayout; }
    bool IsDragging() const { return m_bDragging; }
    bool IsRotating() const { return m_bRotating; }
    bool IsMoving() const { return m_bMoving; }
    bool IsInteracting() const { return m_bInteracting; }
    bool IsToggleHot() const { return m_bToggleHot; }
    bool IsTogglePressed() const { return m_bTogglePressed; }
    bool IsDraggingRayA() const { return m_bDraggingRayA; }
    bool IsDraggingRayB() const { return m_bDraggingRayB; }
    uint64_t GetClickState() const { return m_nClickState; }

    static const uint32_t m_RadialGradientColors[4];
    static const float m_RadialGradientStops[4];
    // The eject arrow's outline and its shaded lower face.
    static const PointF m_ptsUglyArrow[7];
    static const PointF m_ptsUglyArrow2[4];

private:
    // K: the height of the shape in protractor units.
    float UnitsHigh() const { return m_bSemiCircle ? 216.0f : 400.0f; }
    // A page point unturned about the centre and in protractor units.
    PointF ToProtractorUnits(PointF page);
    bool InShapeButton(const PointF& q) const;
    // 1 for ray A, 2 for ray B (tested first), 0 for neither.
    int RayHandleAt(const PointF& q) const;
    bool RaysOffered() const { return m_bRaysShown && !(m_nLockFlags & 0x10); }
    // The pointer lies in the position rectangle and on the shape button.
    bool PointerOnShapeButton(PointF page);
    using CMeasuringTool::RequestRedraw;
    void RequestRedraw(const tagRECT& before);
    void ToggleRays();

    // Drawing steps, in the drawing frame kept in the base's work matrix.
    void DrawProtractorBody(const Context& context, GXPen* outline);
    void DrawProtractorPreview(const Context& context);
    void DrawProtractorDragMarks(const Context& context);
    void DrawProtractorGuides(const Context& context, GXPen* outline);
    void DrawProtractorRays(const Context& context);
    void DrawProtractorShapeButton(const Context& context);
    void DrawProtractorScale(const Context& context);
    void BackToProtractorFrame(const Context& context);

    int64_t m_nHostValue1 = 0;
    int64_t m_nHostValue2 = 0;
    bool m_bSemiCircle;
    tagPOINT m_ptPress = { 0, 0 };
    PointF m_ptCentreAtPress;
    PointF m_ptGrab;
    PointF m_ptPressUnrotated;
    bool m_bDragging = false;
    bool m_bRotating = false;
    bool m_bMoving = false;
    bool m_bToggleHot = false;
    bool m_bTogglePressed = false;
    bool m_bInteracting = false;
    float m_fGrabAngle = 0;
    float m_fGrabRadius = 0;
    bool m_bDirectionDecided = false;
    int32_t m_nGripLayout = 1;
    bool m_bDrawingTool = false;
    bool m_bRaysShown = false;
    int32_t m_nRayA = 0;
    int32_t m_nRayB = 0;
    bool m_bDraggingRayA = false;
    bool m_bDraggingRayB = false;
    uint64_t m_nClickState = ClickIdle;
    // Set while drawing: text is left out when the frame stretches one
    // axis far beyond the other.
    bool m_bLegibleText = true;
};
