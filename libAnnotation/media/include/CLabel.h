#pragma once

// The page side of a label on a 3-D model: it holds the label's content
// object (one reference), answers the content's kind, properties and XML,
// and serves the engine as the label's renderer. Made with new and handed
// to the engine, which deletes it with the label.

#include "CComPtr.h"
#include "I3DSceneElement.h"
#include "ISVRenderer.h"

#include <cstdint>

class QPaintDevice;

class CLabel : public I3DSceneElement, public ISVRenderer {
public:
    CLabel() = default;
    // Holds *content when both pointers are set.
    explicit CLabel(IAnnotation4Base** content);
    ~CLabel() override;
    CLabel(const CLabel&) = delete;
    CLabel& operator=(const CLabel&) = delete;

    // I3DSceneElement.
    void SaveToXML(XSAVE flavour, IORVANXMLWriter* writer) override;
    HRESULT LoadFromXML(TiXmlElement* element, ITempFileManager* workingSet) override;
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    bool IsTextContent() const override;
    bool IsTextInShapeContent() const override;
    ANNOTATION_TYPE GetContentType() const override;
    bool GetShow() const override { return m_bShow; }
    void SetShow(bool show) override { m_bShow = show; }
    HITTEST HitTest(PointF point, float zoom, unsigned long long mask) override { return HITTEST_BODY; }
    // An empty pointer leaves the content as it is.
    void SetContent(CComPtr<IAnnotation4Base>& content) override;

    // ISVRenderer. Contents are not rendered to bits on this platform.
    unsigned char* GetRenderingResult(
        float zoom, int& width, int& height, unsigned int& a, unsigned int& b) override;
    // A white cross on a black disc, 16 by 16; null with the outputs
    // untouched when no bitmap can be made.
    unsigned char* GetCloseButtonImage(int& width, int& height, unsigned int& a, unsigned int& b) override;

    // The platform's bitmap creation; this platform makes none (false).
    static bool CreateHDCBMP(int width, int height, QPaintDevice*& device, void*& handle1, void*& handle2,
        unsigned char** bits, unsigned int& a, unsigned int& b);

    IAnnotation4Base* GetContent() const { return m_pContent.p; }

private:
    CComPtr<IAnnotation4Base> m_pContent;
    bool m_bShow = true;
    QPaintDevice* m_pCloseButtonDevice = nullptr;
    void* m_hCloseButtonHandle1 = nullptr;
    void* m_hCloseButtonHandle2 = nullptr;
    uint32_t m_nCloseButtonA = 0;
    uint32_t m_nCloseButtonB = 0;
    unsigned char* m_pCloseButtonBits = nullptr;
};
