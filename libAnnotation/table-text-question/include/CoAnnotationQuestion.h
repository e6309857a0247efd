#pragma once

// An assessment question on a page: a label part (child 0, its number or
// letter) and a text part (child 1, its wording), both text objects laid
// side by side and mirrored for right-to-left languages. The question's
// record ("questiontext" XML, property 76) is carried and saved with it;
// its choices are separate page objects. Types 14 ("question") and 13
// ("questionchoice").

#include "CCompoundAnnotation.h"
#include "CFontInfo.h"
#include "IAnnotation4List.h"

class CoAnnotationQuestion : public CCompoundAnnotation, public virtual IAnnotation4List {
public:
    CoAnnotationQuestion(ANNOTATION_TYPE type, ITempFileManager* workingSet);
    ~CoAnnotationQuestion() override;

    // Makers for the factory: an empty question of type 14 or 13.
    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);
    static CComPtr<IAnnotation4Base> CreateChoiceInstance(ITempFileManager* workingSet);

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CCompoundAnnotation::AddRef(); }
    ULONG Release() override { return CCompoundAnnotation::Release(); }
    // Property 76 takes the empty text or one well-formed element only (it
    // is written into the page as it stands); anything else is refused with
    // E_INVALIDARG and the record kept. Property 108 answers E_NOTIMPL until
    // a font is set.
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    void SetCalculateStraightLineEndPropertyNeeded(bool) override { }
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    ANNOTATION_TYPE GetAnnotationType() override { return m_nType; }
    HRESULT OnLButtonUp(unsigned int, PointF, float) override { return S_OK; }

    unsigned int GetCount() override;
    // Empty past the children.
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) override;
    // 0 when the object is no child.
    int GetIndexForAnnotation(IAnnotation4Base* annotation) override;
    // The parts are replaced, never added or removed one by one: E_NOTIMPL.
    HRESULT RemoveAnnotation(IAnnotation4Base*) override { return E_NOTIMPL; }
    HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>&) override { return E_NOTIMPL; }
    void InsertAnnotations(IAnnotation4List*) override { }
    void RemoveAll() override { }
    // Replaces part 0 or 1 (E_INVALIDARG for any other index, a null
    // object, or part 1 of a question without a label part).
    HRESULT InsertAnnotation(IAnnotation4Base* annotation, int index) override;
    HRESULT InsertAnnotation2(IAnnotation4Base* annotation, int index) override
    {
        return InsertAnnotation(annotation, index);
    }
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type) override
    {
        return CCompoundAnnotation::GetSubAnnotationByPoint(point, scale, mask, hit, type);
    }
    HRESULT RecalculateBoundingRect(bool moveAnimationOrigin) override
    {
        return CCompoundAnnotation::RecalculateBoundingRect(moveAnimationOrigin);
    }
    // The parts are scaled into the box, then the box taken in to them (a
    // text keeps the height of its lines), as a read gives it.
    using CCompoundAnnotation::put_RawPosition;
    HRESULT put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin) override;
    bool HasAnnotation(ANNOTATION_ID) override { return false; }

    // Builds the two parts: the label in labelWidth, the text (a space when
    // empty) in textWidth beside it. S_OK.
    HRESULT CreateNewChoice(const CAtlString& label, const CFontInfo* labelFont, int labelWidth,
        const CAtlString& text, const CFontInfo* textFont, int textWidth, const CAtlStringA& unused);
    // Lays the parts out for the direction, 4 units inside the question's
    // edges; S_FALSE without both parts.
    HRESULT SwitchQuestionAnnotationSubPos(bool leftToRight);

private:
    ANNOTATION_TYPE m_nType;
    CAtlStringA m_strRecord;
    CAtlStringA m_strValue;
    bool m_bSupported = true;
    bool m_bLanguageDirection = true;
    long m_nLabelWidth = 0;
    bool m_bHasFont = false;
    CFontInfo m_Font;
};
