#pragma once

// The answer box of a short-answer question: a text box (the wrapped
// object) that stands for the number (type 26) or the text (type 27) a
// student types. Children: 0 the warning image, 1 the answer box; the list
// count answers 0 so that walks by count do not enter it. Drawing, the
// selection frame, the highlight and the hit test follow the edition's
// capability table (decisions 19 and 28). Saved as a "g" of class
// "shortanswernumeric" or "shortanswer" holding the box's element.

#include "CAtlString.h"
#include "CQuestionChoiceDecorator.h"
#include "IAnnotation4ActiveContent.h"
#include "ShortAnswerCreateStyle.h"

class IRedrawAdvise;

class CShortAnswerDecorator : public CQuestionChoiceDecorator, public virtual IAnnotation4ActiveContent {
public:
    // Style 0 takes the source as the box, 1 copies the box out of a
    // short-answer source, 2 builds the default box. When style 1 yields no
    // box, or the style is unknown, the default box is built.
    CShortAnswerDecorator(CComPtr<IAnnotation4Base> source, bool numeric, SHORTANSWERCREATESTYLE style);
    // Numeric, without box, image or children.
    CShortAnswerDecorator();
    ~CShortAnswerDecorator() override;

    // Makers for the factory: a default box of type 26 or 27.
    static CComPtr<IAnnotation4Base> CreateNumericInstance(ITempFileManager* workingSet);
    static CComPtr<IAnnotation4Base> CreateTextInstance(ITempFileManager* workingSet);

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }

    ANNOTATION_TYPE GetAnnotationType() override { return m_nType; }
    // 5 goes to the box too; 101 numeric flag; 106 the answer shown in the
    // box; 121 the response text.
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT PutProperty(const CAnnProp& property) override;
    // A new text box read from the same element; always S_OK.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    // The "g" element around the box's own; a failure of the box closes
    // the element before it is returned.
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    // The box W + 5 right of l, a W x W feedback mark at l (W the mark's
    // width).
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    HRESULT put_RawPosition(RectF rect) override;
    HITTEST HitTestAnnotationAgainstPoint(
        PointF point, float scale, unsigned long long mask, CAtlString& target) override;
    using CQuestionChoiceDecorator::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    using CQuestionChoiceDecorator::DrawAnnotationSelectionStuff;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override;
    HRESULT DrawAnnotationHighlight(const Context& context, float scale) override;
    void GoingOutOfScope() override;

    // Child i; an index past the children throws std::out_of_range.
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) override;
    // 0 when no child is this object.
    int GetIndexForAnnotation(IAnnotation4Base* annotation) override;
    // Index 1 only (E_INVALIDARG otherwise): the object becomes the box.
    HRESULT InsertAnnotation(IAnnotation4Base* annotation, int index) override;
    bool HasAnnotation(ANNOTATION_ID) override { return false; }

    void RegisterAppRequest(IRedrawAdvise* advise) override { m_pRedrawAdvise = advise; }

    // The text box inside a saved short-answer object, or null.
    CComPtr<IAnnotation4Base> extractShortAnswerAnnotation(CComPtr<IAnnotation4Base> source);
    // Asks the host to redraw the object, when one is registered.
    void NotifyRedrawNeeded();

    // The default box's element for the placeholder text, colour and font
    // (values escaped for XML).
    static CAtlStringA DefaultAnswerBoxXml(
        const CAtlStringA& prompt, unsigned int colour, const CAtlStringA& face, int size);
    // The warning image's element.
    static CAtlStringA DefaultImageXml();

private:
    void BuildDefaultAnswerBox();
    // The feedback mark, when there is one.
    IAnnotation4Base* FeedbackMark() const { return m_pFeedback; }

    bool m_bNumeric = true;
    IRedrawAdvise* m_pRedrawAdvise = nullptr;
    CAtlString m_strResponse;
    CComPtr<IAnnotation4Base> m_pDefaultImage;
    CAtlString m_strAnswer;
};
