#pragma once

// The choice of a junior-style question (type 28): a multiple-choice choice
// whose button is a symbol picture (circle, triangle, square, star,
// diamond) chosen by its label, and whose label part is an empty text. The
// picture comes from the host's resource provider and is made a page
// object by the working set; the temporary file it passes through is
// deleted once copied in. Without a picture the choice is not made
// (E_FAIL) and a new symbol keeps the old picture.

#include "CMultipleChoiceDecorator.h"

class CJuniorQuestionChoiceDecorator : public CMultipleChoiceDecorator {
public:
    CJuniorQuestionChoiceDecorator(ANNOTATION_TYPE type, ITempFileManager* workingSet);
    // The object, label and format are not used.
    CJuniorQuestionChoiceDecorator(CComPtr<IAnnotation4Base> object, const CAtlString& label,
        const CAtlStringA& format, ITempFileManager* workingSet);

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    // 151 changes the symbol; 93 stores the flag and keeps the picture.
    HRESULT PutProperty(const CAnnProp& property) override;
    // 94 answers the symbol label (empty after loading).
    HRESULT GetProperty(CAnnProp* property) override;
    // Exactly three parts, else E_INVALIDARG.
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CMultipleChoiceDecorator::DrawAnnotation;
    // The parts alone: no edition gate, no feedback group.
    HRESULT DrawAnnotation(const Context& context, RectF clip, bool flag, float scale) override;
    // The format is not used.
    HRESULT CreateNewChoice(const CAtlString& label, const CFontInfo* labelFont, const CAtlString& body,
        const CFontInfo* bodyFont, const CAtlStringA& format) override;
    using CMultipleChoiceDecorator::CreateNewChoice;

    // The name under which the picture enters the working set: the label
    // when it is a plain file name, else the symbol name.
    static CAtlString PictureNameHint(const CAtlString& label, const CAtlString& symbol);
    // The picture for a label; empty when the provider has no image or the
    // working set makes no object of it.
    CComPtr<IAnnotation4Base> MakeSymbolPicture(const CAtlString& label);

    CAtlString GetSymbolLabel() const { return m_strSymbolLabel; }

private:
    CAtlString m_strSymbolLabel;
};
