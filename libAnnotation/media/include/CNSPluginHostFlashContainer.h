#pragma once

// Plays a Flash object's movie in the Flash Player plug-in: one plug-in
// instance, owned, over the process's shared plug-in host.

#include "CEnhancedFlashContainer.h"
#include "COrvanFilePath.h"
#include "CRect.h"
#include "CSize.h"
#include "RectF.h"

#include <unicode/unistr.h>

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;
class IAppWindowInformation;
class NSPluginHostCtrl;
class NSPluginHostWnd;

class CNSPluginHostFlashContainer : public CEnhancedFlashContainer {
public:
    explicit CNSPluginHostFlashContainer(IFlashAnnotation* page);
    ~CNSPluginHostFlashContainer() override;
    CNSPluginHostFlashContainer(const CNSPluginHostFlashContainer&) = delete;
    CNSPluginHostFlashContainer& operator=(const CNSPluginHostFlashContainer&) = delete;

    void ResumeFlashControl();
    void PauseFlashControl();
    HRESULT Play();
    HRESULT Stop();
    HRESULT Rewind();
    HRESULT StepForward();
    HRESULT StepBack();
    HRESULT Loop() { return E_FAIL; }
    HRESULT ShowFlashMenu() { return E_FAIL; }
    bool IsLooping() { return false; }
    bool IsPlaying();
    void OnFlashWindowMessage(unsigned int message, unsigned long wParam, long lParam);
    boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr(bool unused) override;
    bool HookupFlashControl(const COrvanFilePath& movie, CSize& size, IAppWindowInformation* window, RectF bounds);
    int UnhookFlashControl();
    void ResizeInternalFlashControlToScreenPixels(CSize size);
    void DrawBitmapIntoGraphics(const boost::shared_ptr<GXGraphicsContext>& context, RectF destination,
        RectF source, float alpha, bool flag);
    // 1 (not sent) for another object's id or before a movie is hooked.
    HRESULT SetVariable(int flashId, CAtlString variable, CAtlString value) override;
    int InstalledFlashVersion();
    void DisplayBitmap(float zoom, bool show);
    void HideBitmap();
    void OnVisibleDocumentChanged(CRect rect);
    void RespondToMove() { }
    virtual void SetTransparentWindow() { }
    void ForceInternalInvalidate() { }

    bool IsPixelTransparent(PointF point) override;
    void InvalidateFlash(tagRECT& rect) override;

    // 1 when the plug-in is not loaded, 0 when it is.
    int LoadPlugin();
    void UnloadPlugin();
    NSPluginHostCtrl* GetHostCtrlInstance() const { return m_host; }
    void Draw(tagRECT* rect);
    bool GenerateImage(CSize& size);
    bool LoadFlashMovie();
    int LoadPluginInstance(const COrvanFilePath& movie, const RectF& bounds);
    static int ConvertCAtlStringToUnicodeString(const CAtlString& text, icu::UnicodeString& target);

    // The movie's address: percent-encoded, so '#', '%' and '?' stay part of
    // the file name.
    static icu::UnicodeString MovieUrl(const COrvanFilePath& movie);

    NSPluginHostWnd* Instance() const { return m_instance; }
    bool IsPaused() const { return m_paused; }
    const COrvanFilePath& MoviePath() const { return m_moviePath; }
    unsigned int BackgroundColor() const { return m_backgroundColor; }

private:
    HRESULT SendCommand(const char* method);
    void ReadBackgroundColor();

    COrvanFilePath m_moviePath;
    unsigned int m_backgroundColor = 0xFFFFFF;
    NSPluginHostCtrl* m_host = nullptr;
    NSPluginHostWnd* m_instance = nullptr;
    IAppWindowInformation* m_window = nullptr;
    CSize m_lastSize = CSize(-1, -1);
    bool m_paused = false;
    bool m_wasPlaying = false;
};
