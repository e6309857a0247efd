#pragma once

// A Flash container's player side: the movie, its playing, input, drawing
// and content variables. Operations in the order of their virtual slots.

#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "CRect.h"
#include "CSize.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class GXBitmap;
class GXGraphicsContext;
class IAppWindowInformation;

class IFlashInterfaceBase {
public:
    virtual ~IFlashInterfaceBase() = default;
    virtual void ResumeFlashControl() = 0;
    virtual void PauseFlashControl() = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Rewind() = 0;
    virtual HRESULT StepForward() = 0;
    virtual HRESULT StepBack() = 0;
    virtual HRESULT Loop() = 0;
    virtual HRESULT Stop() = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsLooping() = 0;
    virtual bool IsScaleModeSetToNoScale() = 0;
    // One Win32-style input message for the player.
    virtual void OnFlashWindowMessage(unsigned int message, unsigned long wParam, long lParam) = 0;
    virtual long ShowFlashMenu() = 0;
    virtual boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr(bool forThumbnail) = 0;
    // Loads the movie; size receives its frame size in pixels.
    virtual bool HookupFlashControl(
        const COrvanFilePath& movie, CSize& size, IAppWindowInformation* window, const RectF& bounds)
        = 0;
    virtual long UnhookFlashControl() = 0;
    virtual void ResizeInternalFlashControlToScreenPixels(CSize size) = 0;
    virtual void DrawBitmapIntoGraphics(const boost::shared_ptr<GXGraphicsContext>& context,
        RectF destination, RectF source, int alpha, bool flag)
        = 0;
    virtual void RespondToMove(const RectF&) { }
    // The owning object is going away.
    virtual void SetParentInvalid() = 0;
    virtual void SetTransparentWindow() = 0;
    virtual HRESULT SetVariable(int flashId, CAtlString variable, CAtlString value) = 0;
    virtual int InstalledFlashVersion() = 0;
    virtual void ForceInternalInvalidate(const RectF& rect) = 0;
    virtual void DisplayBitmap(float zoom, bool show) = 0;
    virtual void HideBitmap() = 0;
    virtual void OnVisibleDocumentChanged(CRect visible) = 0;
};
