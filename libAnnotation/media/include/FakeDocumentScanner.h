#pragma once

// The system's own document-camera driver: no camera. GetInstance answers
// null, the model is -1, everything else answers false and does nothing.
//
// The process-wide driver the document-camera object asks is reached
// through GetGlobalDocumentScanner(): on its first use it becomes the fake
// unless a host installed its driver before, so the outcome does not hang
// on the order in which static libraries initialise.

#include "IDocumentScanner.h"

class FakeDocumentScanner : public IDocumentScanner {
public:
    IDocumentScanner* GetInstance() override { return nullptr; }
    bool IsCameraAttached() override { return false; }
    bool IsCameraResponsive() override { return false; }
    bool GrabImage(boost::shared_ptr<GXImage>&) override { return false; }
    bool ZoomIn() override { return false; }
    bool ZoomOut() override { return false; }
    bool FocusIn() override { return false; }
    bool FocusOut() override { return false; }
    bool AutoFocus() override { return false; }
    bool BrightnessUp() override { return false; }
    bool BrightnessDown() override { return false; }
    ORVAN_DOCCAM_ID GetDocCamIdentifier() override { return ORVAN_DOCCAM_NONE; }
    bool Rotate(bool) override { return false; }
    bool SetBWColor(bool) override { return false; }
    bool SetSlowShutter(bool) override { return false; }
    bool SetImageMode(ORVAN_DOCCAM_IMG_MODE) override { return false; }
    bool SetMicroscopeMode(bool) override { return false; }
    bool InvertColors(bool) override { return false; }
    bool GetIsInvertedColor() override { return false; }
    bool SetCaptureButtonEvent(IDocCameraEventListener*) override { return false; }
};

// The one fake instance.
extern FakeDocumentScanner* const g_pGlobalFakeDocumentScanner;
// The driver the objects ask; a host sets it (SetGlobalDocumentScanner).
IDocumentScanner* GetGlobalDocumentScanner();
// Installs a driver; null puts the fake back.
void SetGlobalDocumentScanner(IDocumentScanner* scanner);
// Set whenever the disconnected message is drawn; nothing here clears it.
extern bool DOCCAM_ERROR_MSG_OCCURED_G;
