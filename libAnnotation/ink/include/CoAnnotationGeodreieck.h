#pragma once

// The set square (type 38, element "geodreieck"): an isosceles right
// triangle lying on its hypotenuse, with a millimetre scale, a degree scale
// and a readout of its own rotation. The inner disc moves it, the ring
// around the disc resizes it and the rest of the triangle turns it. Pen
// strokes that start near one of its edges are guided along that edge; a
// drawing tool that starts on it elsewhere gets a zero-size arc.
//
// Set-square units: the origin is the midpoint of the hypotenuse, v grows
// upwards, the hypotenuse runs from u = -220 to 220 and the apex is (0, 220).

#include "CMeasuringTool.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Constraining.h"

class IRedrawAdvise;

class CoAnnotationGeodreieck : public CMeasuringTool {
public:
    CoAnnotationGeodreieck(ITempFileManager* workingSet, bool semiCircle);
    ~CoAnnotationGeodreieck() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet, bool semiCircle);
    // As the factory makes it: with the flag set.
    static CComPtr<IAnnotation4Base> CreateDefaultInstance(ITempFileManager* workingSet);

    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // The four geometry attributes are required; a width or height that is
    // not a finite number above 0 fails like a missing one. The geometry is
    // unchanged on failure.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool force, float scale) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_GEODREIECK; }
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override { }
    HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale) override;
    unsigned int GesturesWanted(PointF point, float scale) override;
    // The midpoint of the hypotenuse: the rotation centre.
    PointF GetCenterPoint() override;
    bool CanBeDroppedIntoTable() const override { return false; }
    // The point is taken in the unturned frame.
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestContrainableArea(PointF point, float scale, unsigned long long mask) override;
    PointF GetContextButtonLocation(float scale) override;
    void AdjustResizeRectToConnectionRect(RectF& rect, float scale) override;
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

    // IAnnotation4Constraining.
    BOOL StartConstrainPoint(PointF& point) override;
    BOOL ConstrainPoint(tagPOINT& point) override { return 0; }
    BOOL ConstrainPoint(PointF& point) override;
    BOOL ConstrainPointEnd(PointF& point) override;
    CComPtr<IAnnotation4Base> CreateAnnotation(PointF& point, IAnnotation4Base* drawingTool,
        tagINTERACTION_TYPE& interaction, CURSORACTION& cursorAction) override;

    // An unturned page point in set-square units.
    void SwitchToInternalUnits(PointF& point);

    int GetGripLayout() const { return m_nGripLayout; }
    bool IsConstraining() const { return m_bConstraining; }
    int GetGuidedEdge() const { return m_nEdge; }
    bool IsDragging() const { return m_bDragging; }

    // The triangle and the band along its legs, in the drawing frame.
    static const PointF m_ptsOutline[3];
    static const PointF m_ptsClip[6];

private:
    // A page point unturned about the centre and in set-square units.
    PointF ToSetSquareUnits(PointF page);
    // The page point on the edge straight above or below an unturned point,
    // turned back into the page.
    PointF GuideOntoEdge(PointF page, int edge);
    using CMeasuringTool::RequestRedraw;
    void RequestRedraw(const tagRECT& before);

    int64_t m_nHostValue1 = 0;
    int64_t m_nHostValue2 = 0;
    bool m_bSemiCircle;
    PointF m_ptCentreAtPress;
    PointF m_ptGrab;
    bool m_bDragging = false;
    bool m_bRotating = false;
    bool m_bMoving = false;
    bool m_bInteracting = false;
    float m_fGrabAngle = 0;
    float m_fGrabRadius = 0;
    int32_t m_nGripLayout = 1;
    bool m_bDrawingTool = false;
    bool m_bConstraining = false;
    int32_t m_nEdge = 0;
};
