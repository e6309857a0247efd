#pragma once

// The placeholder (type 16, "downloadimage") that stands on a page where
// content is still being downloaded into the lesson: its preview picture
// when it has one, else a grey box with the host's placeholder icon, and
// over either a progress bar with a turning busy mark. While the host has
// registered its redraw advise it asks for a redraw every 100 ms.

#include "CoAnnotationRasterImage.h"
#include "IAnnotationDownloadProgress.h"

#include <cstdint>

class CoAnnotationDownloadImage : public CoAnnotationRasterImage, public virtual IAnnotationDownloadProgress {
public:
    static constexpr int RedrawIntervalMs = 100;

    explicit CoAnnotationDownloadImage(ITempFileManager* workingSet);
    ~CoAnnotationDownloadImage() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_DOWNLOADIMAGE; }
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    using CoAnnotationRasterImage::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF update, bool force, float scale) override;
    void ResumeTimer() override;
    void CancelTimer() override;
    void GoingOutOfScope() override;
    void RegisterAppRequest(IRedrawAdvise* advise) override;

    // IAnnotationDownloadProgress: the percentage done.
    void SetDownloadProgress(int64_t progress) override { m_nProgress = progress; }

    // The "downloadimage" element.
    HRESULT SaveImageToXML(XSAVE flavour, IORVANXMLWriter* writer, int index);
    void OnTimer();

    int64_t Progress() const { return m_nProgress; }
    bool HasImage() const { return m_bHasImage; }

private:
    // The progress bar and busy mark over the object's lower part.
    void DrawProgress(const Context& context, RectF update);

    int64_t m_nProgress = 0;
    bool m_bHasImage = true;
    AnnotationTimer<CoAnnotationDownloadImage>* m_pRedrawTimer = nullptr;
};
