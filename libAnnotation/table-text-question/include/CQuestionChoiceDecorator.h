#pragma once

// The common base of the answer-choice decorators of a question. A
// decorator wraps an ordinary page object (the body of the choice), adds
// what every choice has (vote metadata, label width, direction, a
// correctness feedback group) and passes most page-object operations on to
// the wrapped object. Without a wrapped object the passed-on operations
// answer E_FAIL, an empty rectangle or nothing.
//
// Concrete classes answer QueryInterface, AddRef and Release (counting in
// the page-object base) and GetAnnotationType.

#include "CAtlStringA.h"
#include "CCompoundAnnotation.h"
#include "IAnnotation4List.h"
#include "IAnnotationQuestionChoice.h"

class CFontInfo;

class CQuestionChoiceDecorator : public IAnnotationQuestionChoice,
                                 public virtual IAnnotation4List,
                                 public CCompoundAnnotation {
public:
    explicit CQuestionChoiceDecorator(ITempFileManager* workingSet);
    // Around an object (matching and ordering pieces): the object is held
    // and given a new identifier; the child list stays empty.
    explicit CQuestionChoiceDecorator(CComPtr<IAnnotation4Base> content);
    ~CQuestionChoiceDecorator() override;

    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    // Called when the language direction changes; nothing here.
    virtual void SwitchQuestionChoiceAnnotationSubPos(bool leftToRight);
    // 4 (opacity) goes to parts 1 onwards, then to the decorator; 71 is the
    // decorator's own; 76 takes the empty text or one well-formed element
    // (it is written into the page as it stands), E_INVALIDARG otherwise;
    // 103 attaches a feedback group; 107 label width; 121 goes to the
    // wrapped object; 122 direction.
    HRESULT PutProperty(const CAnnProp& property) override;
    // Nothing; S_OK.
    virtual HRESULT CreateNewChoice(CComPtr<IAnnotation4Base> inner);
    // 76 answers E_NOTIMPL while empty; 103 whether there is a feedback.
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    HRESULT LoadFromISF(long* data, int count, long flags, float scale, long reserved) override;
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    using CCompoundAnnotation::get_RedrawRectF;
    // The wrapped object's redraw rectangle (extended above).
    virtual RectF get_RedrawRectF();
    HRESULT EraseCircle(tagPOINT centre, int radius, CRect* changed) override;
    HRESULT EraseRegion(GXRegion& region, CRect* changed) override;
    HRESULT ErasePolygon(const PointF* polygon, CRect* changed) override;
    // The feedback group first (a failure ends it), then the wrapped object.
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    // No clip draws (0, 0, 10000, 10000).
    HRESULT DrawAnnotation(const Context& context, tagRECT* clip, bool flag, float scale) override;
    HRESULT GetAnnotationAsVectorList(bool flag, CAtlArray<tagPenPointF>& points, bool flag2) override;
    HRESULT InitializeAnnotationFromVectorList(CAtlArray<PointF>& points) override;
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override;
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw) override;
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    HRESULT RestoreFromErasing(bool* restored, CAnnotationArray& pieces) override;
    using CCompoundAnnotation::DrawAnnotationSelectionStuff;
    // The wrapped object's frame; the colour is not passed on.
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override;
    HRESULT DrawAnnotationLinkAnimation(const Context& context, float scale, unsigned int start) override;
    HRESULT DrawAnnotationQuestionChoiceSelectedAnimation(
        const Context& context, float scale, unsigned int start) override;
    HRESULT DrawAnnotationHighlight(const Context& context, float scale) override;
    using CCompoundAnnotation::PositionHandle;
    // The wrapped object's handle, without a corner.
    virtual HRESULT PositionHandle(
        HITTEST handle, float scale, int x, int y, bool proportional, float* distance);
    void moveResizeHandleByDistance(PointF& out, PointF delta, float scale) override;
    HRESULT ResizeAnnotationAsPartOfGroup(float oldLeft, float oldTop, float oldRight, float oldBottom,
        float newLeft, float newTop, float newRight, float newBottom, float groupAngle) override;
    HRESULT get_RawPosition(float* left, float* top, float* right, float* bottom) override;
    HRESULT get_RawPosition(RectF* rect) override;
    // The wrapped object is always told to move its origin.
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT put_RawPosition(RectF rect) override;
    // The feedback group first (a failure ends it), then the wrapped object.
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    float get_Rotation() override;
    HRESULT put_Rotation(float angle, PointF* point) override;
    HRESULT DrawLink(const Context& context, float scale) override;
    HRESULT DrawSound(const Context& context, float scale) override;
    // The wrapped object's type; the decorator's own without one.
    ANNOTATION_TYPE GetAnnotationType() override;
    int ATSelectAnnotationIfHit(PointF point) override;
    void GoingOutOfScope() override;
    void GenerateGUID() override;
    HRESULT DrawInformation(const Context& context, float scale) override;
    void SetCalculateStraightLineEndPropertyNeeded(bool) override { }
    HRESULT OnLButtonUp(unsigned int, PointF, float) override { return 0; }
    HRESULT DrawObjectTag(const Context& context, float scale) override;

    // A choice has no list of its own: 0, empty, E_FAIL, nothing changed.
    unsigned int GetCount() override { return 0; }
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int) override
    {
        return CComPtr<IAnnotation4Base>();
    }
    int GetIndexForAnnotation(IAnnotation4Base*) override { return 0; }
    HRESULT RemoveAnnotation(IAnnotation4Base*) override { return E_FAIL; }
    HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>&) override { return E_FAIL; }
    HRESULT InsertAnnotation(IAnnotation4Base*, int) override { return E_FAIL; }
    void InsertAnnotations(IAnnotation4List*) override { }
    HRESULT InsertAnnotation2(IAnnotation4Base*, int) override { return E_FAIL; }
    void RemoveAll() override { }
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF, float, unsigned long long, HITTEST*, ANNOTATION_TYPE) override
    {
        return CComPtr<IAnnotation4Base>();
    }
    HRESULT RecalculateBoundingRect(bool) override { return E_FAIL; }
    bool HasAnnotation(ANNOTATION_ID) override { return false; }

    // The frame, the mark and the text, placed beside the choice by the
    // feedback placement, as one group; empty when no group can be made.
    CComPtr<IAnnotation4Base> CreateFeedbackGroup(
        CComPtr<IAnnotation4Base> mark, CComPtr<IAnnotation4Base> text);

    // The feedback frame's element: a closed polygon through the corners,
    // numbers with two decimals and a full stop.
    static CAtlStringA FeedbackFrameXml(float left, float top, float right, float bottom);

    // What the host draws and the tests measure.
    CComPtr<IAnnotation4Base> GetWrappedAnnotation() const { return m_pWrapped; }
    CComPtr<IAnnotation4Base> GetFeedbackGroup() const { return m_pFeedback; }
    int GetFeedbackPlacement() const { return m_nFeedbackPlacement; }
    // Where the feedback's mark and text are: the feedback group's frame
    // also spans the choice, so the group's own rectangle cannot place
    // the choice beside the mark. The group's rectangle when it holds
    // neither; empty without a group.
    RectF FeedbackSignRectangle();
    void SetFeedbackPlacement(int placement) { m_nFeedbackPlacement = placement; }

protected:
    // The page-object base's rectangle follows the wrapped object's, so
    // that its own hit test and frame cover the choice.
    void FollowWrappedRectangle();

    bool m_bLanguageDirection = true;
    CComPtr<IAnnotation4Base> m_pWrapped;
    ANNOTATION_TYPE m_nType = ANNOTATION_MULTIPLECHOICE;
    CAtlStringA m_strVoteMetadata;
    CComPtr<IAnnotation4Base> m_pFeedback;
    // The feedback group's mark and text (parts of the group), if any.
    CComPtr<IAnnotation4Base> m_pFeedbackMark;
    CComPtr<IAnnotation4Base> m_pFeedbackText;
    int m_nFeedbackPlacement = 0;
    int64_t m_nLabelWidth = 0;
    CFontInfo* m_pLabelFont = nullptr;
};
