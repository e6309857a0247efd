#pragma once

// The choice of a multiple-choice, selection, yes/no or true/false
// question: an answer button, a label and the body (the decorated object)
// in one row. The parts sit in the part list at fixed positions; the
// button is one of two looks (selected, not selected), round for the
// multiple-choice kind (type 21) and square for the selection kind (22).
//
// Operations that address a part the decorator lacks answer E_FAIL or an
// empty pointer and change nothing; an empty part is skipped when drawing,
// hit testing and saving. A choice without a button lays out by
// recalculating its bounds only.

#include "CAtlString.h"
#include "CQuestionChoiceDecorator.h"

class CFontInfo;

class CMultipleChoiceDecorator : public CQuestionChoiceDecorator {
public:
    static const int LABEL_INDEX = 0;
    static const int BODY_INDEX = 1;
    static const int BUTTON_INDEX = 2;
    static const float COMPOUNDANNOTATIONOFFSET;
    static const float SPACEBEFOREANNOTATION;

    // An empty choice of type 21, whatever type is given.
    CMultipleChoiceDecorator(ANNOTATION_TYPE type, ITempFileManager* workingSet);
    // Around an existing object; the looks follow the format. The part list
    // is filled with label, object and button so that the choice can be
    // drawn, saved and selected at once.
    CMultipleChoiceDecorator(CComPtr<IAnnotation4Base> object, const CAtlString& label,
        const CAtlStringA& format, ITempFileManager* workingSet);
    ~CMultipleChoiceDecorator() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    ANNOTATION_TYPE GetAnnotationType() override { return m_nType; }

    void SwitchQuestionChoiceAnnotationSubPos(bool leftToRight) override;
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    // On a choice without parts: appends a placeholder label, the object and
    // an empty button part. A choice that has parts keeps them.
    HRESULT CreateNewChoice(CComPtr<IAnnotation4Base> inner) override;
    virtual HRESULT CreateNewChoice(const CAtlString& label, const CFontInfo* labelFont,
        const CAtlString& body, const CFontInfo* bodyFont, const CAtlStringA& format);
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;

    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    using CQuestionChoiceDecorator::get_RedrawRectF;
    RectF get_RedrawRectF() override;
    using CQuestionChoiceDecorator::DrawAnnotation;
    // The button only with the question-decoration decision.
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    using CQuestionChoiceDecorator::DrawAnnotationSelectionStuff;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override;
    HRESULT DrawAnnotationQuestionChoiceSelectedAnimation(
        const Context& context, float scale, unsigned int start) override;
    HRESULT DrawAnnotationHighlight(const Context& context, float scale) override;
    using CQuestionChoiceDecorator::PositionHandle;
    HRESULT PositionHandle(
        HITTEST handle, float scale, int x, int y, bool proportional, float* distance) override;
    HRESULT get_RawPosition(float* left, float* top, float* right, float* bottom) override;
    HRESULT get_RawPosition(RectF* rect) override;
    // The row layout.
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT put_RawPosition(RectF rect) override;
    HRESULT OffsetBoundingRect(float dx, float dy) override;
    float get_Rotation() override;
    HRESULT put_Rotation(float angle, PointF* point) override;
    void GenerateGUID() override;
    int ATSelectAnnotationIfHit(PointF point) override;

    unsigned int GetCount() override { return unsigned(m_Annotations.GetCount()); }
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) override;
    int GetIndexForAnnotation(IAnnotation4Base* object) override;
    HRESULT RemoveAnnotation(IAnnotation4Base*) override { return E_NOTIMPL; }
    HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>&) override { return E_NOTIMPL; }
    // Replaces part 0 (label), 1 (body) or 2 (button); E_INVALIDARG for any
    // other part, E_FAIL when the part does not exist.
    HRESULT InsertAnnotation(IAnnotation4Base* object, int part) override;
    void InsertAnnotations(IAnnotation4List*) override { }
    HRESULT InsertAnnotation2(IAnnotation4Base* object, int part) override
    {
        return InsertAnnotation(object, part);
    }
    void RemoveAll() override { }
    using CCompoundAnnotation::GetSubAnnotationByPoint;
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type) override;
    HRESULT RecalculateBoundingRect(bool moveOrigin) override
    {
        return CCompoundAnnotation::RecalculateBoundingRect(moveOrigin);
    }
    bool HasAnnotation(ANNOTATION_ID) override { return false; }

    void createRoundButtons();
    void createSquareButtons();
    HRESULT SetAsMultipleChoiceChoice();
    HRESULT SetAsMultipleSelectionChoice();
    HRESULT SetupInitialPosition();
    HRESULT SetupInitialPosForPreKQ1Questions();
    void SaveButtonLabelPosition(CComPtr<IAnnotation4Base>& button, RectF& buttonRect, RectF& labelRect);
    void RestoreButtonLabelPosition(
        CComPtr<IAnnotation4Base> const& button, RectF& buttonRect, RectF& labelRect);

    // The look texts, as the factory reads them.
    static const char* RoundLookXml(bool selected);
    static const char* SquareLookXml(bool selected);

    CComPtr<IAnnotation4Base> GetCurrentButton() const { return m_pButton; }
    CComPtr<IAnnotation4Base> GetSelectedLook() const { return m_pSelectedLook; }
    CComPtr<IAnnotation4Base> GetUnselectedLook() const { return m_pUnselectedLook; }
    CComPtr<IAnnotation4Base> GetLabel() const { return m_pLabel; }
    bool IsSelected() const { return m_bSelected; }
    bool GetLanguageDirection() const { return m_bLanguageDirection; }

protected:
    // The saved "g" of a choice under its class, with the parts inside.
    HRESULT SaveChoiceToXML(const char* elementClass, XSAVE flavour, IORVANXMLWriter* writer, long index);
    // The part at index, or null when the list is shorter.
    IAnnotation4Base* Part(int index) const;
    // Replaces an existing part; false when the list is shorter.
    bool ReplacePart(int index, IAnnotation4Base* object);
    // The looks of a format; false for a format without looks.
    bool MakeLooksForFormat(const CAtlStringA& format);
    void ReleaseLooks();
    HRESULT ApplySelected(bool selected);
    HRESULT LayoutPass(float L, float T, float R, float B, bool flag, float& sx);

    CComPtr<IAnnotation4Base> m_pButton;
    CComPtr<IAnnotation4Base> m_pSelectedLook;
    CComPtr<IAnnotation4Base> m_pUnselectedLook;
    CComPtr<IAnnotation4Base> m_pLabel;
    bool m_bSelected = false;
    CAtlStringA m_strChoiceValue;
};
