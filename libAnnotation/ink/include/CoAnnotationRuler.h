#pragma once

// The ruler (type 33, element "ruler"): a straight edge with a metric or
// imperial scale (or both, one per long edge) and a readout of its own
// rotation. It moves, turns about its zero mark and lengthens by direct
// manipulation, and guides pen strokes that start near a long edge along
// that edge.
//
// Ruler units: a page point is unturned about the zero mark and mapped
// from the position rectangle so that the body spans u from 0 to L + 20
// and v from 0 (top edge) to 80 (bottom edge), L being the logical width.
// The scale runs from u = 10 to L + 10; 4 units are a millimetre, 6.35 a
// sixteenth of an inch.

#include "CMeasuringTool.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Constraining.h"

#include <boost/shared_ptr.hpp>
#include <memory>

class GXFont;
class GXMatrix;
class GXPen;
class GXStringFormat;
class IRedrawAdvise;

// The angle between the vectors (ax, ay) and (bx, by): acos of their
// normalised dot product, plus pi when the dot product is negative. Kept
// for callers outside the library.
float get_angle_between_in_radians(float ax, float ay, float bx, float by);

class CoAnnotationRuler : public CMeasuringTool {
public:
    // The logical widths a page or a property may set: whole numbers, up
    // to a 25 m ruler. Tick loops stay bounded.
    static constexpr long MinLogicalWidth = 1;
    static constexpr long MaxLogicalWidth = 100000;
    // A stretch never makes the ruler shorter than this.
    static constexpr float MinStretchWidth = 90.0f;

    CoAnnotationRuler(ITempFileManager* workingSet, bool metric);
    ~CoAnnotationRuler() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet, bool metric);
    // As the factory makes it: metric.
    static CComPtr<IAnnotation4Base> CreateDefaultInstance(ITempFileManager* workingSet);

    // 141 answers E_INVALIDARG outside MinLogicalWidth..MaxLogicalWidth.
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // The geometry attributes and "logical-width" are required; a size that
    // is not a finite number of at least 0.01 or a logical width outside
    // the range fails like a missing one, and nothing changes.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool force, float scale) override;
    // Only the resize handle; refused below 7 x 7. Always S_OK.
    HRESULT PositionHandle(HITTEST handle, float scale, int x, int y, bool proportional, float* distance,
        PointF* corner) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_RULER; }
    HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale) override;
    unsigned int GesturesWanted(PointF point, float scale) override;
    // The zero mark on the top edge: the rotation centre.
    PointF GetCenterPoint() override;
    bool CanBeDroppedIntoTable() const override { return false; }
    // The point is taken in the unturned frame.
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestContrainableArea(PointF point, float scale, unsigned long long mask) override;
    void AdjustResizeRectToConnectionRect(RectF& rect, float scale) override;
    bool AllowResize() override { return !(m_nLockFlags & 0x4); }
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

    // IAnnotation4Constraining.
    BOOL StartConstrainPoint(PointF& point) override;
    BOOL ConstrainPoint(tagPOINT& point) override;
    BOOL ConstrainPoint(PointF& point) override;
    BOOL ConstrainPointEnd(PointF& point) override;
    CComPtr<IAnnotation4Base> CreateAnnotation(PointF& point, IAnnotation4Base* drawingTool,
        tagINTERACTION_TYPE& interaction, CURSORACTION& cursorAction) override;

    // An unturned page point in ruler units.
    void SwitchToInternalUnits(PointF& point);

    int GetGripLayout() const { return m_nGripLayout; }
    float GetLogicalWidth() const { return m_fLogicalWidth; }
    float GetUnitsPerPixel() const { return m_fUnitsPerPixel; }
    bool IsMetric() const { return m_bMetric; }
    bool IsDualMeasurement() const { return m_bDualMeasurement; }
    bool IsConstraining() const { return m_bConstraining; }
    bool IsTopEdge() const { return m_bTopEdge; }
    bool IsDragging() const { return m_bDragging; }
    bool IsRotating() const { return m_bRotating; }
    bool IsMoving() const { return m_bMoving; }
    bool IsInteracting() const { return m_bInteracting; }

    // The arrow marks of grip layout 4: a small triangle pointing down.
    static const PointF m_ptsTriangle[3];

private:
    // A page point unturned about the zero mark and in ruler units.
    PointF ToRulerUnits(PointF page);
    bool InFlipButton(const PointF& q) const;
    bool InRotationGrip(const PointF& q) const;
    // Guiding bands in the unturned page frame.
    bool InConstraintBand(const PointF& unturned);
    HITTEST HitTestBody1(const PointF& point, unsigned long long mask);
    HITTEST HitTestBody2(const PointF& point, unsigned long long mask);
    HITTEST HitTestBody3(const PointF& point, unsigned long long mask);
    HITTEST HitTestBody4(const PointF& point, unsigned long long mask);
    // Of any layout: the zones after the position test.
    HITTEST HitTestBodyZones(const PointF& point, unsigned long long mask);
    HITTEST HitTestContrainableArea1(const PointF& point, float scale, unsigned long long mask);
    HITTEST HitTestContrainableArea2(const PointF& point, float scale, unsigned long long mask);
    HITTEST HitTestContrainableArea3(const PointF& point, float scale, unsigned long long mask);
    HITTEST HitTestContrainableArea4(const PointF& point, float scale, unsigned long long mask);
    // Layouts 1, 2 and 4 share all but the test of the rotation grip.
    HITTEST HitTestContrainableAreaSides(const PointF& point, float scale, unsigned long long mask);
    // The angle of a page point seen from the zero mark, less the grab
    // angle, in degrees; a half turn less left of the mark.
    float AngleFromZeroMark(PointF page) const;
    void SetLogicalWidthKeepingScale(float width);
    using CMeasuringTool::RequestRedraw;
    void RequestRedraw(const tagRECT& before, float scale);

    void DrawRulerBackground(const Context& context, GXPen* pen);
    void DrawRulerTicks(const Context& context, GXPen* pen);
    void DrawMetric(const Context& context, GXPen* pen, bool bottom);
    void DrawImperial(const Context& context, GXPen* pen, bool bottom);
    void DrawRulerTick(const Context& context, GXPen* pen, float x, float length);
    void DrawRulerTick(const Context& context, GXPen* pen, float x, float length, int label, bool bottom);
    void DrawRulerRotationAngle(const Context& context, GXPen* pen);
    void DrawRulerFlipButton(const Context& context);
    void DrawRulerInteractives(const Context& context);
    // Back to the ruler frame stored at the start of drawing.
    void BackToRulerFrame(const Context& context);

    int64_t m_nHostValue1 = 0;
    int64_t m_nHostValue2 = 0;
    bool m_bMetric;
    bool m_bDualMeasurement = true;
    float m_fLogicalWidth = 600.0f;
    PointF m_ptGrab;
    bool m_bInteracting = false;
    bool m_bDragging = false;
    bool m_bMoving = false;
    float m_fGrabAngle = 0;
    bool m_bRotating = false;
    float m_fUnitsPerPixel = 1.0f;
    PointF m_ptStrokeStart;
    bool m_bStrokeBegun = false;
    std::unique_ptr<GXFont> m_font;
    std::unique_ptr<GXStringFormat> m_stringFormat;
    boost::shared_ptr<GXMatrix> m_matrix;
    bool m_bConstraining = false;
    int32_t m_nGripLayout = 3;
    bool m_bDrawingTool = false;
    bool m_bTopEdge = false;
    // Set while drawing: text is left out when the frame stretches one
    // axis far beyond the other.
    bool m_bLegibleText = true;
};
