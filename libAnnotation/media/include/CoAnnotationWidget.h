#pragma once

// The HTML widget object (type 42, "g" of class "html"): a browser showing a
// folder of web files kept in the working set under a token. The host's
// widget hook (CWidgetRedirectHandler) verifies the folder at load and gives
// the address to show at the first draw. Drawn without the browser's frame.

#include "CoAnnotationBrowser.h"

class CoAnnotationWidget : public CoAnnotationBrowser {
public:
    explicit CoAnnotationWidget(ITempFileManager* workingSet);
    ~CoAnnotationWidget() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_HTML; }
    HRESULT PutProperty(const CAnnProp& property) override;
    // 169: the folder's token; 170: its path (empty without a working set).
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CoAnnotationBrowser::DrawAnnotation;
    // The first draw asks the hook for the address; without one (or without
    // a working set) it answers E_FAIL and draws nothing, once.
    HRESULT DrawAnnotation(const Context& ctx, RectF rect, bool flag, float scale) override;

    const CAtlString& WidgetToken() const { return m_WidgetToken; }

protected:
    CAtlString m_WidgetToken;
    CAtlString m_IndexFileName;
    bool m_bNavigated = false;
};
