#pragma once

// The common base of page objects that own other page objects (groups,
// tables, questions, graphs): an ordered child list, drawn, hit-tested,
// moved, resized, turned and saved as one object. Children keep the
// compound's unturned frame; the compound applies its rotation and flip
// when it draws and turns each child into page geometry only while that
// child is written.
//
// Concrete classes supply SaveToXML and GetAnnotationType, and answer
// IAnnotation4List by calling the members below.

#include "CAnnotationArray.h"
#include "CAnnotationBase.h"

#include <cstdint>

class CCompoundAnnotation : public CAnnotationBase {
public:
    explicit CCompoundAnnotation(ITempFileManager* workingSet);
    ~CCompoundAnnotation() override;

    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // The common attributes, "zwk_transform" and the children.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override;
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw) override;
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    HRESULT DrawAnnotationConnectionStuff(const Context& context, float scale, unsigned long long mask,
        bool target, bool handle, bool flag) override;
    SizeF GetMinimumSize() const override { return SizeF(5, 5); }
    HRESULT PositionHandle(HITTEST handle, float scale, int x, int y, bool proportional, float* distance,
        PointF* corner) override;
    using CAnnotationBase::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    int ATSelectAnnotationIfHit(PointF point) override;
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    HITTEST HitTestShortcutButton(
        unsigned long long mask, PointF point, float scale, CAtlString& target) override;
    HITTEST HitTestSoundButton(
        unsigned long long mask, PointF point, float scale, CAtlString& target) override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestLearningObjectButton(
        unsigned long long mask, PointF point, float scale, CAtlString& target) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;

    // Releases every child and frees the list; a child that throws while
    // released does not stop the others.
    void RemoveAll();

    // The topmost child hit at the point (page frame of the children); the
    // child is handed out with a reference. Always S_OK.
    HRESULT GetSubAnnotationByPoint(PointF point, float scale, unsigned long long mask, HITTEST* hit,
        IAnnotation4Base** child, CAtlString& target);
    HRESULT GetSubAnnotationByPoint(
        PointF point, float scale, unsigned long long mask, HITTEST* hit, IAnnotation4Base** child);
    // A page point: turned back into the children's frame first.
    HRESULT GetSubAnnotationByPoint(
        tagPOINT point, float scale, unsigned long long mask, HITTEST* hit, IAnnotation4Base** child);
    // The search by type; nested groups are searched too.
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type);

    // How far ink of the children reaches beyond their rectangles.
    float GetLineThicknessInflation();
    // Maps every child from the current rectangle onto r.
    void ScaleToNewBoundingRect(RectF r);
    // The rectangle around the children; (0, 0, 0, 0) without children.
    HRESULT RecalculateBoundingRect(bool moveAnimationOrigin);
    // Each child's element, turned into page geometry while written.
    // Children that would lie deeper than a page may be read
    // (CXMLAnnotationHelper::MaxLoadDepth) are not written: the answer is
    // then CXMLAnnotationHelper::NestedTooDeep, here and at every compound
    // level above, and what was written is to be thrown away.
    HRESULT SaveSubAnnotationsToXML(XSAVE flavour, IORVANXMLWriter* writer);
    // The value all children agree on: E_NOTIMPL when none answers, E_FAIL
    // (and the record marked mixed) at the first disagreement. Fonts are
    // merged instead.
    HRESULT GetCombinedProperty(CAnnProp* property);
    // A nested list is searched, not matched by its own id.
    bool HasAnnotation(ANNOTATION_ID id);

protected:
    CAnnotationArray m_Annotations;
    PointF m_ptCreateAnchor;
    PointF m_ptCreatePoint;
    float m_fLineThicknessInflation = 0;
    // Set by a class that works out its rectangle, and with it the cached
    // inflation, once it has read its children; any change clears it.
    bool m_bJustRead = false;
    // While reading: children from this index on were made by that reading,
    // so the inflation just read children worked out is still current and
    // need not be asked for again (a deep page is then walked once).
    size_t m_nReadFrom = SIZE_MAX;

private:
    // Moves every set animation-origin coordinate to the given edge.
    void MoveAnimationOrigin(float left, float top);
    // A child owned by another parent object is left where it is.
    bool IsForeignChild(IAnnotation4Base* child);
    HITTEST HitTestChildButtons(
        HITTEST wanted, unsigned long long mask, PointF point, float scale, CAtlString& target);
};
