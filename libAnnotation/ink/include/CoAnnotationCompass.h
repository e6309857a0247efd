#pragma once

// The compass (type 34, element "compass"): a needle leg on the needle
// point N and a pen leg with a pencil, hinged 140 above N under a head with
// a handle and a rotation handle. It moves by its head, stem and needle
// leg, turns about N by the rotation handle, opens by the pen leg, flips to
// the other side by a button, and draws arcs: a pen stroke that starts on
// the pencil turns the compass so that the pencil tip follows, and the
// stroke's points are put on the pencil tip.
//
// Its own frame is the page with its rotation about N and its mirroring
// (about the vertical through N) undone. The opening is a whole number of
// degrees; the radius is 280 x sin of it.

#include "CMeasuringTool.h"
#include "IAnnotation4ActiveContent.h"
#include "IAnnotation4Constraining.h"

#include <boost/shared_ptr.hpp>

class GXMatrix;
class GXPen;
class IRedrawAdvise;

class CoAnnotationCompass : public CMeasuringTool {
public:
    // The regions of the compass, as hit tests, presses and the cursor see
    // them.
    enum Region {
        RegionNone,
        RegionHead,
        RegionStem,
        RegionRotationHandle,
        RegionNeedleLeg,
        RegionOpeningGrip,
        RegionFlipButton,
        RegionPencilBand,
        RegionPencil,
    };

    explicit CoAnnotationCompass(ITempFileManager* workingSet);
    ~CoAnnotationCompass() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // The geometry attributes and "separation-angle" are required; one that
    // is not a finite number fails like a missing one, nothing changed.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool force, float scale) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_COMPASS; }
    HRESULT OnLButtonUp(unsigned int flags, PointF point, float scale) override;
    unsigned int GesturesWanted(PointF point, float scale) override;
    // The needle point: the rotation centre.
    PointF GetCenterPoint() override;
    bool GetDragFlag() override { return m_bDragging; }
    void SetDragFlag(bool dragging) override { m_bDragging = dragging; }
    void SetDragValue(PointF value) override { m_ptGrab = value; }
    bool CanBeDroppedIntoTable() const override { return false; }
    // The point is taken unturned; the mirroring is undone here.
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestContrainableArea(PointF point, float scale, unsigned long long mask) override;
    PointF GetContextButtonLocation(float scale) override;
    bool AllowResize() override { return false; }
    bool AllowRotate() override { return false; }
    bool ShouldDrawSelectionRectangle() override { return false; }

    // IAnnotation4ActiveContent: false (0) when the press is taken.
    bool SetCursor(tagPOINT point, float scale) override;
    bool OnLButtonDown(const boost::shared_ptr<GXGraphicsContext>& context, PointF point, unsigned int flags,
        float scale, CURSORACTION& cursorAction, tagINTERACTION_TYPE& interaction) override;
    using IAnnotation4ActiveContent::OnLButtonDown;
    // Flags of all ones change the opening without notifications.
    HRESULT OnMouseMove(unsigned int flags, PointF point, float scale) override;

    // IAnnotation4Constraining.
    BOOL StartConstrainPoint(PointF& point) override { return 0; }
    BOOL ConstrainPoint(tagPOINT& point) override { return 0; }
    BOOL ConstrainPoint(PointF& point) override;
    BOOL ConstrainPointEnd(PointF& point) override;
    CComPtr<IAnnotation4Base> CreateAnnotation(PointF& point, IAnnotation4Base* drawingTool,
        tagINTERACTION_TYPE& interaction, CURSORACTION& cursorAction) override;

    // The region of a point of the compass's own frame.
    Region RegionAt(const PointF& own) const;
    // The hinge and the pencil tip in the own frame.
    PointF GetHinge();
    PointF GetPencilTip();
    // The pencil tip on the page.
    PointF GetPencilTipOnPage();

    int GetSeparationAngle() const { return m_nSeparationAngle; }
    float GetRadius() const { return m_fRadius; }
    bool IsFlipped() const { return m_bFlippedHorizontally; }
    bool IsDragging() const { return m_bDragging; }
    bool IsRotating() const { return m_bRotating; }
    bool IsMoving() const { return m_bMoving; }
    bool IsDrawing() const { return m_bDrawing; }
    float GetDrawnDegrees() const { return m_fDrawnDegrees; }
    int GetArcStart() const { return m_nArcStart; }
    int GetArcSweep() const { return m_nArcSweep; }
    const CComPtr<IAnnotation4Base>& GetArcInProgress() const { return m_pArcInProgress; }
    const CComPtr<IAnnotation4Base>& GetLastArc() const { return m_pLastArc; }

    // The pen leg and the pencil holder, in the pen leg's drawing frame.
    static const PointF m_ptsRightLeg[15];
    static const PointF m_ptsCap[8];

private:
    // The page point with the rotation undone, then the mirroring.
    PointF ToOwnFrame(PointF page, PointF* unturned = nullptr);
    void SetSeparationAngle(int degrees);
    // Starts an opening drag from a point of the pen leg.
    void StartOpening(const PointF& own);
    void TrackArcSweep(float& angle);
    using CMeasuringTool::RequestRedraw;
    void RequestRedraw(const tagRECT& rect);

    void DrawRotateHandle(const Context& context, PointF leg, float scale);
    void DrawLeftLeg(const Context& context, GXPen* pen);
    void DrawPenOnRightLeg(const Context& context, GXPen* pen);
    void DrawRightLeg(const Context& context, GXPen* pen);
    void DrawFlipButton(const Context& context, GXPen* pen);
    void DrawCompassHandle(const Context& context, GXPen* pen);
    void DrawCompassText(const Context& context);
    void DrawCompassInteractives(const Context& context, PointF leg);
    void BackToHingeFrame(const Context& context);

    int32_t m_nSeparationAngle = 0;
    bool m_bDragging = false;
    bool m_bRotating = false;
    bool m_bMoving = false;
    bool m_bDrawing = false;
    float m_fGrabAngle = 0;
    PointF m_ptGrab;
    PointF m_ptPress;
    float m_fDrawnDegrees = 0;
    int32_t m_nArcStart = 0;
    int32_t m_nArcSweep = 0;
    int32_t m_nArcLast = 0;
    float m_fRadius = 0;
    int64_t m_nArcWidth = 2;
    int32_t m_nArcDashStyle = 0;
    CComPtr<IAnnotation4Base> m_pArcInProgress;
    CComPtr<IAnnotation4Base> m_pLastArc;
};
