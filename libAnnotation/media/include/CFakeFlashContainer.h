/*
 * Answers the Flash interface without a running player. Playback commands fail, queries return
 * fixed or stored values, and pen, selection and redraw notifications are swallowed, so the page
 * can make the same calls as on a real player container. HookupFlashControl takes the movie and
 * may refuse it; resizing records a size, which the accessors at the end read back.
 */
#pragma once

// The container of a Flash object when no usable player is installed: it
// plays nothing, checks the movie's header and draws the host's
// placeholder picture.

#include "COrvanFilePath.h"
#include "CSize.h"
#include "IFlashInterface.h"

#include <boost/shared_ptr.hpp>

// A forward declaration is enough for the shared_ptr member, because boost::shared_ptr fixes its
// deleter when the pointer is first made.
class GXBitmap;
class IFlashAnnotation;

class CFakeFlashContainer : public IFlashInterface {
public:
    CFakeFlashContainer(IFlashAnnotation* owner, int installedVersion);
    ~CFakeFlashContainer() override;
    CFakeFlashContainer(const CFakeFlashContainer&) = delete;
    CFakeFlashContainer& operator=(const CFakeFlashContainer&) = delete;

    // IFlashInterfaceBase.
    void ResumeFlashControl() override { }
    void PauseFlashControl() override { }
    // The transport commands return a failure code, not S_OK, so a caller that tests the HRESULT
    // agrees with IsPlaying(), which stays false.
    HRESULT Play() override { return E_FAIL; }
    HRESULT Rewind() override { return E_FAIL; }
    HRESULT StepForward() override { return E_FAIL; }
    HRESULT StepBack() override { return E_FAIL; }
    HRESULT Loop() override { return E_FAIL; }
    HRESULT Stop() override { return E_FAIL; }
    void SetActive(bool) override { }
    bool IsPlaying() override { return false; }
    bool IsLooping() override { return false; }
    bool IsScaleModeSetToNoScale() override { return false; }
    void OnFlashWindowMessage(unsigned int, unsigned long, long) override { }
    long ShowFlashMenu() override { return 0; }
    // Ignores its argument. The caller shares ownership of the bitmap and must test the pointer
    // first, since it can be empty.
    boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr(bool) override { return m_snapshot; }
    // False for a missing file or a frame of 9 pixels or less a side.
    bool HookupFlashControl(const COrvanFilePath& movie, CSize& size, IAppWindowInformation* window,
        const RectF& bounds) override;
    // Leaves the path and size as they are, so MoviePath() and Size() still give the last values
    // after unhooking.
    long UnhookFlashControl() override { return 0; }
    // There is no control to resize; the size is stored unchecked, zero or negative included.
    void ResizeInternalFlashControlToScreenPixels(CSize size) override { m_size = size; }
    // The host's placeholder stretched into the destination; below full
    // opacity through a colour matrix that scales alpha.
    void DrawBitmapIntoGraphics(const boost::shared_ptr<GXGraphicsContext>& context, RectF destination,
        RectF source, int alpha, bool flag) override;
    void SetParentInvalid() override { }
    void SetTransparentWindow() override { }
    HRESULT SetVariable(int, CAtlString, CAtlString) override { return E_NOTIMPL; }
    int InstalledFlashVersion() override { return m_version; }
    void ForceInternalInvalidate(const RectF&) override { }
    void DisplayBitmap(float, bool) override { }
    void HideBitmap() override { }
    void OnVisibleDocumentChanged(CRect) override { }

    // IFlashInterfaceEnhanced: no content runs, so nothing is sent.
    void OnPenDown(PointF, CAtlString, CAtlString, CAtlString, CAtlString, long, long, long) override { }
    void OnPenUp(PointF, long, long, long) override { }
    void OnPenMove(PointF, long, long, long) override { }
    void OnPenSelect(CAtlString, CAtlString, CAtlString, CAtlString, CAtlString, long, long, long) override {
    }
    void OnFlashEraser(long, long) override { }
    void OnFlashNoTool(long, long) override { }
    void OnSendDesktopBounds(int, RectF, RectF) override { }
    void OnWriteState() override { }
    void addFlashListeners() override { }
    void removeFlashListeners() override { }
    // With no content to sample, each point counts as opaque.
    bool IsPixelTransparent(PointF) override { return false; }
    void OnSendZoomRatio(int, float) override { }
    void OnSendHostMessage(const CAtlString&) override { }
    void OnEnter() override { }
    void OnLeave() override { }
    void OnSelected() override { }
    void OnUnselected() override { }

    const COrvanFilePath& MoviePath() const { return m_moviePath; }
    CSize Size() const { return m_size; }
    unsigned int BackgroundColor() const { return m_backgroundColor; }

private:
    IFlashAnnotation* m_owner;
    boost::shared_ptr<GXBitmap> m_snapshot;
    COrvanFilePath m_moviePath;
    CSize m_size = CSize(0, 0);
    // Has no default here, unlike the size and colour, so the constructor must set it before
    // InstalledFlashVersion() reads it.
    int m_version;
    // White: all three colour bytes are 255.
    unsigned int m_backgroundColor = 0xFFFFFF;
};
