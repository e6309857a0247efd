#pragma once

// The document-camera object's face for the host: menu anchors, clicks
// answered as action codes, hover, the time-lapse countdown, pausing and
// the mode-change animation.

#include "CPoint.h"
#include "IUnknown.h"
#include "PointF.h"
#include "RectF.h"

#include <cstdint>

// {18D45D72-C80E-4658-8B39-070B64D94958}
inline constexpr _GUID UUID_IAnnotation4DocumentScanner
    = { 0x18D45D72, 0xC80E, 0x4658, { 0x8B, 0x39, 0x07, 0x0B, 0x64, 0xD9, 0x49, 0x58 } };

// The control a click landed on; what it does is the host's decision.
enum DOCCAM_ACTION : uint8_t {
    DOCCAM_ACTION_NONE = 0,
    DOCCAM_ACTION_CAPTURE_TO_PAGE = 1,
    DOCCAM_ACTION_CAPTURE = 2,
    DOCCAM_ACTION_CAPTURE_DELAY = 3,
    DOCCAM_ACTION_STOP = 4,
    DOCCAM_ACTION_FOCUS_AUTO = 5,
    DOCCAM_ACTION_FOCUS_IN = 6,
    DOCCAM_ACTION_FOCUS_OUT = 7,
    DOCCAM_ACTION_BRIGHTNESS_HIGH = 8,
    DOCCAM_ACTION_BRIGHTNESS_LOW = 9,
    DOCCAM_ACTION_ZOOM_IN = 10,
    DOCCAM_ACTION_ZOOM_OUT = 11,
    DOCCAM_ACTION_SETTINGS = 12,
    DOCCAM_ACTION_CLOSE = 13,
    DOCCAM_ACTION_MIXED_REALITY = 14,
};

// A time-lapse run as the host tells it; running while taken < total.
struct tagTIMELAPSE_CAPTURE_INFO {
    int32_t total = 0;
    int32_t taken = 0;
    // Tick count (ms) of the next capture; 0 when none is due.
    uint32_t nextCaptureTick = 0;
    // Seconds between captures.
    int32_t interval = 0;
};

class IAnnotation4DocumentScanner : public IUnknown {
public:
    ~IAnnotation4DocumentScanner() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    virtual CPoint GetSettingsMenuPosition() = 0;
    virtual CPoint GetTimeLapseMenuPosition() = 0;
    virtual void UpdateMenuButtonState() = 0;
    virtual DOCCAM_ACTION HitTestInteractiveContent(const PointF& point, float scale, bool pressed) = 0;
    virtual void UpdateMouseHover(const PointF& point, float scale) = 0;
    virtual void RotateImage(bool rotate) = 0;
    virtual RectF GetImagePosition() = 0;
    virtual void SetTimeLapseCaptureInfo(const tagTIMELAPSE_CAPTURE_INFO& info) = 0;
    virtual void PauseRendering() = 0;
    virtual void ResumeRendering() = 0;
    virtual void DoAnimation(bool open) = 0;
    virtual void CancelAnimation() = 0;
    virtual void SetMixedRealityActivation(bool on) = 0;
};
