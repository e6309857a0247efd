#pragma once

// Browser objects for the tests: a plain one of type 41 and a widget one of
// type 42 that answers its folder; neither saves.

#include "CStringProp.h"
#include "CoAnnotationBrowser.h"

namespace mosaiq::test {

class TestBrowser : public CoAnnotationBrowser {
public:
    explicit TestBrowser(ANNOTATION_TYPE type = ANNOTATION_URL)
        : CoAnnotationBrowser(nullptr)
        , m_type(type)
    {
    }
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter*, long) override { return E_NOTIMPL; }
    ANNOTATION_TYPE GetAnnotationType() override { return m_type; }
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && int(property->m_ID) == 170 && m_type == ANNOTATION_HTML) {
            static_cast<CStringProp*>(property)->m_Value = folder;
            return S_OK;
        }
        return CoAnnotationBrowser::GetProperty(property);
    }
    void SetLoading(bool on) { loading = on; }
    bool BarOnTop() const { return barOnTop; }

    CAtlString folder;

private:
    ANNOTATION_TYPE m_type;
};

} // namespace mosaiq::test
