#pragma once

// The base of page objects that are a run of pen points (pen, highlighter,
// fancy pen, calligraphic ink). The points keep the coordinates they were
// captured or loaded in; the point space (their box, each side at least 1)
// is mapped onto the object's rectangle when points are read, so moving and
// resizing never touch them. Live input goes through a smoothing filter
// chain when the "PointAvg" preference is on.

#include "CAnnotationLinebased.h"
#include "CAtlArray.h"
#include "PenPointF.h"

#include <boost/shared_ptr.hpp>

class CPointFilterChain;

class CAnnotationInkbased : public CAnnotationLinebased {
public:
    explicit CAnnotationInkbased(ITempFileManager* workingSet);
    ~CAnnotationInkbased() override;

    // Draws the newest part while the stroke is being drawn; nothing here.
    virtual void IntermediateDraw(const Context& context, float scale);
    // A new object of the subclass's kind with this stroke's attributes and
    // the given points; first and last say that the piece begins (ends)
    // where this stroke began (ended).
    virtual CComPtr<IAnnotation4Base> CreateMatchingSegment(CAtlArray<PointF>& points, bool first, bool last)
        = 0;

    // 18 (the pen inflation, read only), 19 and 20 (16 for an erased end)
    // and 22 (ratio times thickness factor; putting sets the factor).
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // Always S_OK: a stroke without "stroke-width" still loads its points.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    // count pairs of whole coordinates; E_FAIL and nothing changed for a
    // count of 0 or less.
    HRESULT LoadFromISF(long* coordinates, int count, long colour, float width, long transparency) override;
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    // The box of the points on the page, grown by half the line width.
    RectF get_RedrawRectF(bool extendAbove) override;
    HRESULT GetAnnotationAsVectorList(bool transform, CAtlArray<tagPenPointF>& points, bool raw) override;

    // Erasers in page coordinates: segments are cut where they cross the
    // eraser's edge, the stroke as it was is kept until RestoreFromErasing.
    // Each returns S_OK and puts the area to repaint into changed (empty
    // when nothing was erased).
    HRESULT EraseCircle(tagPOINT centre, int radius, CRect* changed) override;
    HRESULT EraseRegion(GXRegion& region, CRect* changed) override;
    // Four corners; E_INVALIDARG for null.
    HRESULT ErasePolygon(const PointF* corners, CRect* changed) override;
    // What erasing left, as new objects in page coordinates (one per run),
    // and this stroke put back as it was; E_FAIL when nothing was erased.
    HRESULT RestoreFromErasing(bool* restored, CAnnotationArray& pieces) override;
    HRESULT InitializeAnnotationFromVectorList(CAtlArray<PointF>& points) override;
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override;
    // The area to repaint goes to invalid (E_INVALIDARG when null).
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* invalid) override;
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    SizeF GetMinimumSize() const override;
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;
    void ValidateBoundingRect(RectF& rect) override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;

    int GetNumberOfPoints() const { return int(m_Points.GetCount()); }
    // Point i on the object's rectangle, or in point space when raw; with
    // transform also mirrored and turned as the object is. An index out of
    // range raises the array's failure.
    PointF GetPoint(int index, bool transform = false, bool raw = false);
    // False when out of range.
    bool IsConnected(int index) const;
    // True while the stroke has a point left to draw.
    bool AreAllLineSegmentsDeleted() const { return !m_Points.IsEmpty(); }
    // Rectangle over point space, the smaller of the two axes; 1 for a
    // point space under 0.001 wide or high.
    float GetMinRatio() const;
    // The width as drawn at the current size, held within the drawn-width
    // range (0 or below only for a line width of 0 or below).
    float GetAdjustedPenWidth() const;
    // The drawn-width range: below the least the width would save as a
    // multiplier of 0; the most is the widest a pen draws (a Qt pen refuses
    // 2^15 and more and stays 1 wide).
    static constexpr float MinDrawnWidth = 0.001f;
    static constexpr float MaxDrawnWidth = 32767.0f;
    // Half the adjusted width; four times that with a drawable cap and more
    // than one point.
    float GetPenInflation() const;
    // A rectangle point into point space.
    void MoveToVirtualRect(PointF& point) const;
    // Adds the point unless it repeats the last one; when added and the
    // context is not empty, IntermediateDraw. Always true.
    bool AddPoint(const Context& context, PointF point, bool unused1, bool unused2, float scale);
    // "OrigWidth" and "thicknessMultiplier" when the stroke is drawn at
    // another width than its line width, then the stroke attributes with the
    // drawn width as "stroke-width".
    HRESULT AddAttributes(XSAVE flavour, IORVANXMLWriter* writer);
    // Line width 3, factor 1, no points, no dash and no line ends.
    void Reset();
    // Every point's whole x (IsVertical) or y (IsHorizontal) equals the
    // first point's; false without points.
    bool IsVertical() const;
    bool IsHorizontal() const;

    float GetThicknessFactor() const { return m_fThicknessFactor; }
    RectF GetPointSpace() const { return m_rcPointSpace; }
    bool IsBeingCreated() const { return m_bBeingCreated; }
    bool HasFilterChain() const { return m_pFilterChain != nullptr; }

    // A copy of source (a stroke of this family, else empty) as writing and
    // reading it back into workingSet makes, ids included, without the text
    // of its points; empty where that copy would fail.
    static CComPtr<IAnnotation4Base> CopyStroke(IAnnotation4Base* source, ITempFileManager* workingSet);

    // Reads "PointAvg" into m_iAvgPoint once per process; true when on.
    static bool IsAvgPointTurnedOn();
    // The "PointAvg" preference: non-zero smooths live input. 1 until read.
    static int m_iAvgPoint;

    // The erasers' steps, also used by strokes that erase whole points.
    // Keeps the points once per gesture.
    void SaveOriginalStateBeforeErase();
    // Grows rect by the area around point index.
    void AddEraserRedrawRect(int index, CRect* rect);
    // Removes point index.
    void RemoveEntireSegment(int index);
    // Point index becomes p and begins a run.
    void ReplaceSegmentStart(int index, PointF p);
    // p ends the run before point index.
    void ReplaceSegmentEnd(int index, PointF p);
    // The segment from point index ends at p1; p2 begins the rest of it.
    void SplitSegment(int index, PointF p1, PointF p2);
    // Drops lone points left by erasing.
    void PurgeEraserStrokes();
    bool IsStartErased() const { return m_bStartErased; }
    bool IsEndErased() const { return m_bEndErased; }
    bool IsErasePending() const { return !m_SavedPoints.IsEmpty(); }

protected:
    // A page point into point space: turned back, mirrored, mapped.
    PointF PagePointToPointSpace(PointF p);
    // A point-space point onto the page: mapped, mirrored, turned.
    PointF PointSpaceToPage(PointF p);

    // Appends p (connected, no extra) unless it repeats the last point and
    // grows the point space; true when added.
    bool InternalReallyAddPoint(PointF p);
    // The rectangle becomes the point space; the animation origin follows.
    void SyncBoundsToPointSpace();
    // The points become the list (one polyline), the point space their box.
    void RebuildFromPoints(const CAtlArray<PointF>& points);
    // A read's point space takes back the padding the written rotation
    // centre shows along an axis where the points have no extent.
    void TakeBackPadding(TiXmlElement* element);

    float m_fThicknessFactor = 1.0f;
    boost::shared_ptr<CPointFilterChain> m_pFilterChain;
    CAtlArray<tagPenPointF> m_Points;
    // The points before an erase changed them; empty when none is pending.
    CAtlArray<tagPenPointF> m_SavedPoints;
    RectF m_rcPointSpace { 0, 0, 0, 0 };
    bool m_bStartErased = false;
    bool m_bEndErased = false;
    bool m_bBeingCreated = false;
};
