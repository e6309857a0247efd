#pragma once

// The live picture of a document camera on a page (type 18,
// "documentscanner"), drawn as a small window: a title bar with a close
// button, the newest camera frame, and a control bar whose clicks are
// answered to the host as action codes. Frames come from the process-wide
// driver (GetGlobalDocumentScanner); the raster image's frame timer is the
// refresh clock, and every redraw grabs the next frame. Without a camera
// (FakeDocumentScanner) the window shows its disconnected view.

#include "CoAnnotationRasterImage.h"
#include "IAnnotation4DocumentScanner.h"
#include "IDocumentScanner.h"

#include <map>
#include <mutex>
#include <vector>

class CDocCamButton;
class CDocCamDrawerButton;
class CDocCamDrawerSeparator;
class IDocCamWidget;

class CAnnotationDocumentScanner : public CoAnnotationRasterImage,
                                   public virtual IAnnotation4DocumentScanner {
public:
    static constexpr float TitleBarHeight = 20;
    static constexpr float ControlBarHeight = 40;
    static constexpr float MinimumWidth = 378;
    static constexpr float MinimumHeight = 315;

    CAnnotationDocumentScanner();
    ~CAnnotationDocumentScanner() override;

    static CComPtr<IAnnotation4Base> CreateInstance(ITempFileManager* workingSet);

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CAnnotationBase::AddRef(); }
    ULONG Release() override { return CAnnotationBase::Release(); }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_DOCUMENTSCANNER; }
    bool AllowResize() override { return true; }
    bool AllowRotate() override { return false; }
    SizeF GetMinimumSize() const override { return SizeF(MinimumWidth, MinimumHeight); }
    bool CanBeDroppedIntoTable() const override { return false; }
    HITTEST HitTestContextButton(PointF, float) override { return HITTEST_NONE; }
    using CoAnnotationRasterImage::DrawAnnotationSelectionStuff;
    HRESULT DrawAnnotationSelectionStuff(
        const Context& context, float scale, unsigned long long mask, bool active, Color color) override;
    HRESULT PositionHandle(HITTEST handle, float scale, int x, int y, bool proportional, float* distance,
        PointF* corner) override;
    HITTEST HitTestAnnotationAgainstPoint(
        PointF point, float scale, unsigned long long mask, CAtlString& target) override;
    HITTEST HitTestRegion(PointF point, float scale, unsigned long long mask) override;
    HITTEST HitTestAnnotationAgainstRedrawRect(const tagRECT& rect) override;
    HITTEST HitTestAnnotationAgainstBoundingRect(const tagRECT& rect) override;
    HITTEST HitTestAnnotationAgainstSnapRect(const tagRECT& rect) override;
    HITTEST HitTestBody(PointF point, float scale, unsigned long long mask) override;
    // True (nothing set) without a resource provider.
    bool SetCursor(tagPOINT point, float scale) override;
    using CoAnnotationRasterImage::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF update, bool force, float scale) override;
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;

    // IAnnotation4DocumentScanner.
    CPoint GetSettingsMenuPosition() override;
    CPoint GetTimeLapseMenuPosition() override;
    void UpdateMenuButtonState() override;
    DOCCAM_ACTION HitTestInteractiveContent(const PointF& point, float scale, bool pressed) override;
    void UpdateMouseHover(const PointF& point, float scale) override;
    void RotateImage(bool rotate) override { m_bRotate = rotate; }
    RectF GetImagePosition() override { return m_ImageRect; }
    void SetTimeLapseCaptureInfo(const tagTIMELAPSE_CAPTURE_INFO& info) override;
    void PauseRendering() override;
    void ResumeRendering() override;
    void DoAnimation(bool open) override;
    void CancelAnimation() override;
    void SetMixedRealityActivation(bool on) override { m_bMixedReality = on; }

    bool IsRenderingPaused() const { return m_nPauseCount > 0; }
    bool UseExistingCameraImage() const { return IsRenderingPaused() && m_pImage; }
    // Grabs the next frame; true when there is a frame to show.
    bool LoadImageFromCamera();
    void AdjustForModel(ORVAN_DOCCAM_ID model);
    void OnPictureTaken();
    // The countdown ("-mm:ss", "-hh:mm", or "-ss:t" for intervals of 9 s or
    // less) at tick now, and the counter "(taken /total)".
    CAtlString CountdownText(uint32_t now) const;
    CAtlString CounterText() const;

    // The pixel correction: one-pixel lines on pixel centres.
    static RectF Correct(const RectF& r);

    // Read by tests and the host's views.
    const RectF& TitleBarRect() const { return m_TitleRect; }
    const RectF& ControlBarRect() const { return m_ControlRect; }
    ORVAN_DOCCAM_ID Model() const { return m_Model; }
    int32_t MissedFrameLimit() const { return m_nMissedFrameLimit; }
    bool ControlsDisabled() const { return m_bControlsDisabled; }
    bool IsActive() const { return m_bActive; }
    bool IsAnimating() const { return m_bOpening || m_bClosing; }
    int32_t CaptureFlashFrames() const { return m_nCaptureFlashFrames; }
    CDocCamDrawerButton* DrawerButton(const wchar_t* id) const;
    CDocCamDrawerSeparator* Separator(const wchar_t* id) const;
    CDocCamButton* CloseButton() const { return m_pCloseButton; }
    CDocCamButton* StopButton() const { return m_pStopButton; }
    const std::vector<IDocCamWidget*>& Widgets() const { return m_Widgets; }
    const CAtlArray<long>& FrameDelays() const { return m_FrameDelays; }

protected:
    void UpdateRects();
    void DrawWidgetBackground(const Context& context);
    void DrawCameraImage(const Context& context, bool still);
    void DrawDisconnectedImage(const Context& context);
    void LayoutButtons();
    void DrawButtons(const Context& context);
    void DrawTimeLapse(const Context& context);
    void CreateModeChangeAnimationImages();
    void DrawModeChangeAnimation(const Context& context);
    bool TimeLapseRunning() const { return m_TimeLapse.taken < m_TimeLapse.total; }
    void RequestOwnRedraw();

private:
    bool m_bClosing = false;
    bool m_bOpening = false;
    float m_fLastProgress = 0;
    RectF m_TitleRect { 0, 0, 0, 0 };
    RectF m_ControlRect { 0, 0, 0, 0 };
    RectF m_ImageRect { 0, 0, 0, 0 };
    int32_t m_nPauseCount = 0;
    std::mutex m_ImageMutex;
    ORVAN_DOCCAM_ID m_Model = ORVAN_DOCCAM_NONE;
    bool m_bRotate = false;
    tagTIMELAPSE_CAPTURE_INFO m_TimeLapse;
    bool m_bActive = true;
    bool m_bMixedReality = false;
    int32_t m_nCaptureFlashFrames = 0;
    int32_t m_nMissedFrames = 0;
    int32_t m_nMissedFrameLimit = 5;
    std::map<CAtlString, CDocCamDrawerButton*> m_Buttons;
    std::map<CAtlString, CDocCamDrawerSeparator*> m_Separators;
    // Filled by the layout in drawing order; not owned.
    std::vector<IDocCamWidget*> m_Widgets;
    boost::shared_ptr<GXImage> m_pTimeLapseIcon;
    CDocCamButton* m_pStopButton = nullptr;
    CDocCamButton* m_pCloseButton = nullptr;
    CDocCamButton* m_pHovered = nullptr;
    bool m_bControlsDisabled = true;
    bool m_bLayoutNeeded = true;
    RectF m_CachedBounds { 0, 0, 0, 0 };
    boost::shared_ptr<GXImage> m_pCameraSnapshot;
    boost::shared_ptr<GXImage> m_pWidgetSnapshot;
};
