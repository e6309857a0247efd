#pragma once

// The document-camera driver a host installs for the document-camera page
// object. No driver ships with this system: FakeDocumentScanner stands in,
// and the object then shows its disconnected view. The object itself uses
// only GetInstance, GrabImage and GetDocCamIdentifier; the host drives the
// camera with the rest.

#include <boost/shared_ptr.hpp>
#include <cstdint>

class GXImage;

// The camera model a driver reports: -1 none known, 7 refreshed every
// 40 ms, 8 without a settings button; any other value is an ordinary model.
typedef int32_t ORVAN_DOCCAM_ID;
constexpr ORVAN_DOCCAM_ID ORVAN_DOCCAM_NONE = -1;
constexpr ORVAN_DOCCAM_ID ORVAN_DOCCAM_FAST_REFRESH = 7;
constexpr ORVAN_DOCCAM_ID ORVAN_DOCCAM_NO_SETTINGS = 8;

// The picture mode the host asks a camera for; its values are the
// driver's.
typedef int32_t ORVAN_DOCCAM_IMG_MODE;

// Capture-button events of a camera, for the host.
class IDocCameraEventListener {
public:
    virtual ~IDocCameraEventListener() = default;
    virtual void OnCaptureButtonPressed() = 0;
};

class IDocumentScanner {
public:
    // The driver object to use; null when no camera driver is there.
    virtual IDocumentScanner* GetInstance() = 0;
    virtual bool IsCameraAttached() = 0;
    virtual bool IsCameraResponsive() = 0;
    // Replaces image by the newest frame; true when a frame was delivered.
    virtual bool GrabImage(boost::shared_ptr<GXImage>& image) = 0;
    virtual bool ZoomIn() = 0;
    virtual bool ZoomOut() = 0;
    virtual bool FocusIn() = 0;
    virtual bool FocusOut() = 0;
    virtual bool AutoFocus() = 0;
    virtual bool BrightnessUp() = 0;
    virtual bool BrightnessDown() = 0;
    virtual ORVAN_DOCCAM_ID GetDocCamIdentifier() = 0;
    virtual bool Rotate(bool on) = 0;
    virtual bool SetBWColor(bool on) = 0;
    virtual bool SetSlowShutter(bool on) = 0;
    virtual bool SetImageMode(ORVAN_DOCCAM_IMG_MODE mode) = 0;
    virtual bool SetMicroscopeMode(bool on) = 0;
    virtual bool InvertColors(bool on) = 0;
    virtual bool GetIsInvertedColor() = 0;
    virtual bool SetCaptureButtonEvent(IDocCameraEventListener* listener) = 0;
    virtual ~IDocumentScanner() = default;
};
