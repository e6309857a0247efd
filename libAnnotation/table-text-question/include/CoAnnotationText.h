#pragma once

// The text object (type 1): a block of rich text on a page. The text lies
// in a box inside the object's rectangle (the layout rectangle, fractions
// of the rectangle) and is drawn scaled by s = layoutwidth x W / cw, cw
// being the rich text's control width. A free text keeps its rectangle in
// the rich text's proportions; a text in a shape is the shape's label,
// keeps the shape in step and is saved with it in a "textshape" group.
//
// The object does not edit characters: its active content takes no input
// and edits arrive as new rich text (property 25).

#include "CAnnotationBase.h"
#include "IAnnotation4ActiveContent.h"
#include "ITextAnnotation.h"

#include <boost/any.hpp>

class CFontInfo;
class CTextProperties;
class IRedrawAdvise;

class CoAnnotationText : public CAnnotationBase, public ITextAnnotation {
public:
    class ActiveContent : public IAnnotation4ActiveContent {
    public:
        explicit ActiveContent(CoAnnotationText* owner);
        ~ActiveContent() override;
        ActiveContent(const ActiveContent&) = delete;
        ActiveContent& operator=(const ActiveContent&) = delete;

        HRESULT QueryInterface(const _GUID& iid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        void RegisterAppRequest(IRedrawAdvise* advise) override;
        bool CanInteractiveEdit() const override { return false; }
        bool OnKeyDown(unsigned int, unsigned int, unsigned int, unsigned int) override { return false; }
        bool OnChar(tagPOINT, unsigned int) override { return false; }
        bool OnKeyUp(unsigned int, unsigned int) override { return false; }
        bool SetCursor(tagPOINT, float) override { return true; }
        void PerformUndo(boost::any) override { }
        void PerformRedo(boost::any) override { }
        void GoingOutOfScope() { RegisterAppRequest(nullptr); }
        bool BeginInteractiveEditing() { return false; }
        void EndInteractiveEditing() { }
        bool IsInteractiveEditing() const { return false; }
        using IAnnotation4ActiveContent::OnLButtonDown;
        bool OnLButtonDown(const boost::shared_ptr<GXGraphicsContext>& context, PointF point,
            unsigned int flags, float scale, CURSORACTION& cursorAction, tagINTERACTION_TYPE& interaction,
            boost::any value);
        // Not handled: 1.
        int OnLButtonDown(unsigned int flags, PointF point, float scale, boost::any value) { return 1; }
        int OnMouseMove(unsigned int flags, PointF point, float scale, boost::any value) { return 1; }
        int OnLButtonUp(unsigned int flags, PointF point, float scale, boost::any value) { return 1; }
        void FreezeUndoAdditions(bool freeze) { m_bFreezeUndo = freeze; }

        IRedrawAdvise* GetRedrawAdvise() const { return m_pAdvise; }

    private:
        CoAnnotationText* m_pOwner;
        IRedrawAdvise* m_pAdvise = nullptr;
        bool m_bFreezeUndo = false;
        void* m_pAuxiliary = nullptr;
        [[maybe_unused]] bool m_bAuxiliary = false;
    };

    explicit CoAnnotationText(ITempFileManager* workingSet);
    ~CoAnnotationText() override;

    // A new empty text object holding one reference.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    CAtlString getPlainText() const override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool drawFlag, float scale) override;
    HRESULT OnCreateButtonDown(
        const Context& context, float x, float y, unsigned int flags, float scale) override;
    HRESULT OnCreateMouseMove(
        const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* invalid) override;
    HRESULT OnCreateButtonUp(const Context& context, float x, float y, float scale) override;
    SizeF GetMinimumSize() const override { return SizeF(5, 5); }
    using CAnnotationBase::put_RawPosition;
    HRESULT put_RawPosition(float x1, float y1, float x2, float y2, bool remember) override;
    HRESULT put_Rotation(float angle, PointF* centre) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_TEXT; }
    void GoingOutOfScope() override;
    void AdjustBoundingRectToSelectionRect(RectF& rect, float scale) override;
    bool NeedsLegacySave(XSAVE flavour) const override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    void AdjustSelectionRectToBoundingRect(RectF& rect, float scale) override;
    bool HasMoveHandle() override { return false; }
    void AdjustBoundingRectHeight(RectF& rect) override;
    bool IsEmpty() const override { return false; }

    // Not part of the interface.

    // s = layoutwidth x W / cw; 1 for a control width near 0, 0.1 when s
    // comes out near 0.
    float GetScaling() const;
    void ResetScaling();
    void CalculateAppropriateBoundingRect();
    using CAnnotationBase::CalculateAppropriateScaledBoundingRect;
    void CalculateAppropriateScaledBoundingRect(const CFontInfo& font);
    // Properties 1 (colour) and 28 (font); false for any other.
    bool ApplyFormatingToTextAnnotation(const CAnnProp& property);
    void SetUpGraphics(const Context& context, RectF* clip);
    HRESULT OnInternalCreateMouseMove(const Context& context, float x, float y, unsigned int flags,
        float scale, tagRECT* invalid, bool forwardToShape);
    // The object's element (XSAVE 0) as text.
    CAtlStringA SaveToXMLString();

    HRESULT getPlainTextProperty(CAnnProp* property);
    HRESULT putPlainTextProperty(const CAnnProp&) { return S_OK; }
    HRESULT setDefaultCharAttr(const CAnnProp&) { return S_OK; }
    HRESULT getDefaultCharAttr(CAnnProp*) { return S_OK; }
    void GetTextAttribs(CFontInfo&) { }
    void SetTextAttribs(const CFontInfo&) { }

    ActiveContent* GetActiveContent() const { return m_pActiveContent; }
    const CTextProperties* GetTextProperties() const { return m_pTextProperties; }
    const CComPtr<IAnnotation4Base>& GetShape() const { return m_pShape; }
    RectF GetLayoutRect() const { return RectF(m_fLayoutX, m_fLayoutY, m_fLayoutWidth, m_fLayoutHeight); }
    bool IsCreating() const { return m_bCreating; }
    bool GetLanguageDirection() const { return m_bLanguageDirection; }
    bool IsFreeText() const { return !m_pShape; }

    // Descriptions handed to the attribute readers with each name.
    static const CAtlString XMLDescriptionClass;
    static const CAtlString XMLDescriptionTransform;
    static const CAtlString XMLDescriptionLanguageDirection;
    static const CAtlString XMLDescriptionLayoutXY;
    static const CAtlString XMLDescriptionLayoutSize;
    static const CAtlString XMLDescriptionWidth;
    static const CAtlString XMLDescriptionHeight;
    static const CAtlString XMLDescriptionTheme;
    static const CAtlString XMLDescriptionEditWidth;

private:
    // Takes text as the model (owned), deleting the one it replaces.
    void ReplaceModel(CTextProperties* text);
    void PutFlip(int code, bool value);
    float SelectionMargin();

    ActiveContent* m_pActiveContent;
    CTextProperties* m_pTextProperties;
    CComPtr<IAnnotation4Base> m_pShape;
    float m_fLayoutX = 0;
    float m_fLayoutY = 0;
    float m_fLayoutWidth = 1;
    float m_fLayoutHeight = 1;
    bool m_bCreating = false;
    float m_fDragStartX = 0;
    float m_fDragStartY = 0;
    float m_fLastX = 1;
    float m_fLastY = 1;
    bool m_bLanguageDirection = true;
};
