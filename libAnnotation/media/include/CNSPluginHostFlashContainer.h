/*
 * Connects two sides: the page drives playback, size and drawing through IFlashInterface, while
 * CEnhancedFlashContainer answers for the content, such as its active state and scale mode. The
 * host pointer, the plug-in instance and the window pointer all start null, so code that uses them
 * must allow for a container with no movie hooked yet.
 */
#pragma once

// Plays a Flash object's movie in the Flash Player plug-in: one plug-in
// instance, owned, over the process's shared plug-in host.

#include "CEnhancedFlashContainer.h"
#include "COrvanFilePath.h"
#include "CRect.h"
#include "CSize.h"
#include "IFlashInterface.h"
#include "RectF.h"

#include <unicode/unistr.h>

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;
class IAppWindowInformation;
class NSPluginHostCtrl;
class NSPluginHostWnd;

class CNSPluginHostFlashContainer : public CEnhancedFlashContainer, public IFlashInterface {
public:
    explicit CNSPluginHostFlashContainer(IFlashAnnotation* page);
    ~CNSPluginHostFlashContainer() override;
    // Copying is barred because the instance is owned through a raw pointer; two copies would both
    // claim the same one.
    CNSPluginHostFlashContainer(const CNSPluginHostFlashContainer&) = delete;
    CNSPluginHostFlashContainer& operator=(const CNSPluginHostFlashContainer&) = delete;

    void ResumeFlashControl() override;
    void PauseFlashControl() override;
    HRESULT Play() override;
    HRESULT Stop() override;
    HRESULT Rewind() override;
    HRESULT StepForward() override;
    HRESULT StepBack() override;
    HRESULT Loop() override { return E_FAIL; }
    // E_FAIL travels as a negative long, so a test for nonzero sees it; CFakeFlashContainer
    // returns 0 here instead.
    long ShowFlashMenu() override { return E_FAIL; }
    bool IsLooping() override { return false; }
    bool IsPlaying() override;
    void OnFlashWindowMessage(unsigned int message, unsigned long wParam, long lParam) override;
    boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr(bool unused) override;
    bool HookupFlashControl(const COrvanFilePath& movie, CSize& size, IAppWindowInformation* window,
        const RectF& bounds) override;
    long UnhookFlashControl() override;
    void ResizeInternalFlashControlToScreenPixels(CSize size) override;
    void DrawBitmapIntoGraphics(const boost::shared_ptr<GXGraphicsContext>& context, RectF destination,
        RectF source, int alpha, bool flag) override;
    // 1 (not sent) for another object's id or before a movie is hooked.
    HRESULT SetVariable(int flashId, CAtlString variable, CAtlString value) override;
    int InstalledFlashVersion() override;
    void DisplayBitmap(float zoom, bool show) override;
    void HideBitmap() override;
    void OnVisibleDocumentChanged(CRect rect) override;
    void RespondToMove(const RectF&) override { }
    void SetTransparentWindow() override { }
    void ForceInternalInvalidate(const RectF&) override { }
    // The content's side answers these.
    void SetActive(bool active) override { CEnhancedFlashContainer::SetActive(active); }
    // The class name in front of the call is essential: an unqualified call would dispatch back to
    // this override and recurse without end.
    bool IsScaleModeSetToNoScale() override { return CEnhancedFlashContainer::IsScaleModeSetToNoScale(); }
    void SetParentInvalid() override { CEnhancedFlashContainer::SetParentInvalid(); }

    bool IsPixelTransparent(PointF point) override;
    void InvalidateFlash(tagRECT& rect) override;

    // 1 when the plug-in is not loaded, 0 when it is.
    int LoadPlugin();
    void UnloadPlugin();
    // Borrowed and possibly null. The host serves the whole process, so a caller must not delete
    // it.
    NSPluginHostCtrl* GetHostCtrlInstance() const { return m_host; }
    void Draw(tagRECT* rect);
    bool GenerateImage(CSize& size);
    bool LoadFlashMovie();
    int LoadPluginInstance(const COrvanFilePath& movie, const RectF& bounds);
    static int ConvertCAtlStringToUnicodeString(const CAtlString& text, icu::UnicodeString& target);

    // The movie's address: percent-encoded, so '#', '%' and '?' stay part of
    // the file name.
    static icu::UnicodeString MovieUrl(const COrvanFilePath& movie);

    // Null while there is no instance; this container keeps ownership, so the pointer must not
    // outlive it.
    NSPluginHostWnd* Instance() const { return m_instance; }
    bool IsPaused() const { return m_paused; }
    const COrvanFilePath& MoviePath() const { return m_moviePath; }
    unsigned int BackgroundColor() const { return m_backgroundColor; }

private:
    HRESULT SendCommand(const char* method);
    void ReadBackgroundColor();

    COrvanFilePath m_moviePath;
    // White until a movie's own colour replaces it.
    unsigned int m_backgroundColor = 0xFFFFFF;
    NSPluginHostCtrl* m_host = nullptr;
    NSPluginHostWnd* m_instance = nullptr;
    IAppWindowInformation* m_window = nullptr;
    // No real size is negative, so a first comparison with one, even 0 by 0, finds a difference.
    // Starting at 0 by 0 would make an empty first size look unchanged.
    CSize m_lastSize = CSize(-1, -1);
    bool m_paused = false;
    // Separate from m_paused, which is the flag IsPaused() reports; both start false.
    bool m_wasPlaying = false;
};
