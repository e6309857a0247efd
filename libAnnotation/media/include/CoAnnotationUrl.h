#pragma once

// The web page object with a home address (type 41, "g" of class "url").
// Loading opens the home address when MakeLoadableBrowserAddress allows it;
// any other address is kept and saved back as it was, and the object shows
// its stored picture.

#include "CoAnnotationBrowser.h"

class CoAnnotationUrl : public CoAnnotationBrowser {
public:
    explicit CoAnnotationUrl(ITempFileManager* workingSet);
    ~CoAnnotationUrl() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_URL; }
    // 157: the home address; an empty one is refused (E_FAIL).
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
};
