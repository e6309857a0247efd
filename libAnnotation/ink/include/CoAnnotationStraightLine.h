#pragma once

// A straight line (type 4), saved as an SVG "line". Its two end points are
// its geometry: the rectangle is always their box, rotation and flips move
// the points themselves, and the end code (property 34) remembers on which
// corners of the rectangle the ends lie, so that resizing the rectangle
// puts them back on the same diagonal.

#include "CAnnotationLinebased.h"

#include <cstdint>

class CoAnnotationStraightLine : public CAnnotationLinebased {
public:
    // Where the ends lie (y grows downwards).
    enum EndCode : int64_t {
        EndsTopLeftToBottomRight = 1,
        EndsTopRightToBottomLeft = 2,
        EndsBottomLeftToTopRight = 3,
        EndsBottomRightToTopLeft = 4,
    };

    explicit CoAnnotationStraightLine(ITempFileManager* workingSet);
    ~CoAnnotationStraightLine() override;

    // A new line holding one reference for the caller.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    // 18 (read only), 34 (end code), 50 and 51 (flips moving the points)
    // and 146 (start marker); the rest goes to the line base.
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // "x1" to "y2" must all read as finite numbers, or nothing changes.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    using CAnnotationLinebased::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF rect, bool thick, float scale) override;
    HRESULT GetAnnotationAsVectorList(
        bool transformed, CAtlArray<tagPenPointF>& points, bool unused) override;
    HRESULT InitializeAnnotationFromVectorList(CAtlArray<PointF>& points) override;
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override;
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw) override;
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    using CAnnotationLinebased::DrawAnnotationSelectionStuff;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override;
    HRESULT DrawAnnotationHighlight(const Context& context, float scale) override;
    HRESULT PositionHandle(
        HITTEST handle, float scale, int x, int y, bool snap, float* angle, PointF* point) override;
    using CAnnotationLinebased::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    // Turns the points; the line keeps no angle of its own.
    HRESULT put_Rotation(float angle, PointF* centre) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_STRAIGHTLINE; }
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    HITTEST HitTestResizeHandles(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestShortcutButton(
        unsigned long long mask, PointF point, float scale, CAtlString& target) override;
    HITTEST HitTestSoundButton(unsigned long long mask, PointF point, float scale, CAtlString& path) override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;
    // The buttons sit on the centre of the line's rectangle.
    PointF GetContextButtonLocation(float scale) override;
    RectF GetLinkLocation(float scale) override;
    RectF GetSoundLocation(float scale) override;

    // The pointer position (x, y) with the direction from anchor snapped:
    // to multiples of 45 degrees with snap45, else to an axis within 2.5
    // degrees of it.
    PointF FindNearestAngleAndReturnPoint(bool snap45, PointF anchor, float x, float y);
    void CreateEndPointBasedOnContraint(float x, float y);
    // Sets and returns the end code the points give.
    int64_t CalculateStraightLineEndProperty();
    // The rectangle becomes the box of the two points.
    void RegenerateBoundingRect();
    // The start or end point; transformed: mirrored, then turned about the
    // centre.
    PointF GetPoint(bool start, bool transformed);
    // Nothing in the library calls it: the disguise button's square left of
    // the centre, for objects that can be disguised.
    HITTEST HitTestMagicHatButton(PointF point, float scale);

    bool IsDraggingStart() const { return m_bDragStart; }

private:
    // Half the width, four times that with a drawable line end.
    float EndMargin() const;
    bool HasLinkButton() const;
    bool HasSoundButton() const;

    PointF m_ptStart;
    PointF m_ptEnd;
    bool m_bDragStart = false;
    bool m_bSnap45 = false;
    int64_t m_nEndCode = EndsTopLeftToBottomRight;
    bool m_bStartMarker = false;
};
