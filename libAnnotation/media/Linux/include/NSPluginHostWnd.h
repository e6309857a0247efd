#pragma once

// One running instance of the plug-in for one movie: it makes and destroys
// the plug-in's instance, serves the streams the plug-in asks for, passes the
// content's commands to its container, sets content variables and gives the
// content's scripts the host object "SVKObj". Drawing and input go through
// its widget, NSPluginHostWndImpl, which also owns the timers and queues.
//
// Files are served only from inside the movie's folder or the folder of the
// object's own file (real paths); relative URLs resolve against the movie's
// folder. Everything the instance queued is dropped with it.

#include "CAtlString.h"
#include "CAtlStringA.h"
#include "CRect.h"
#include "INSPluginHostWindow.h"
#include "PointF.h"
#include "RectF.h"
#include "SizeF.h"
#include "npapi.h"

#include <boost/shared_ptr.hpp>
#include <unicode/unistr.h>

#include <QPointer>
#include <memory>
#include <vector>

class GXBitmap;
class GXGraphicsContext;
class IAppWindowInformation;
class IFlashParent;
class NSPluginHostCtrl;
class NSPluginHostWndImpl;
class NSPluginHostWndWrapper;
struct NSPluginStreamDelivery;
struct NSPluginStreamRequest;

class NSPluginHostWnd : public INSPluginHostWindow {
public:
    // The largest side the player draws; sizes are clamped to 1..this.
    static constexpr int MaximumSide = 2400;
    // A stream whose plug-in takes nothing for this long ends as failed.
    static constexpr int StalledStreamMilliseconds = 2000;

    NSPluginHostWnd(RectF bounds, const icu::UnicodeString& folder, const icu::UnicodeString& url,
        IAppWindowInformation* appWindow, IFlashParent* container);
    ~NSPluginHostWnd() override;
    NSPluginHostWnd(const NSPluginHostWnd&) = delete;
    NSPluginHostWnd& operator=(const NSPluginHostWnd&) = delete;

    // A second folder files may come from: that of the object's own file.
    void SetObjectFileFolder(const icu::UnicodeString& folder) { m_objectFolder = folder; }

    NPError CreatePluginInstance(RectF bounds);
    NPError SetWindow(NPWindow window);
    NPError DestroyPluginInstance();
    NPError newStream(const icu::UnicodeString& url, void* notifyData);

    void requestURL(const char* url, const char* target, void* notifyData, bool notify) override;
    void AddNewRequest(NSPluginStreamRequest* request);
    void StartStreamRequestTimer(NSPluginStreamRequest* request);
    void StreamRequestTimerFired();
    // Tries the streams whose plug-in was not ready for more data again.
    // Returns whether some are still waiting.
    bool ResumeStalledStreams();

    void fscommand(CAtlStringA command, CAtlStringA arguments);
    void FSCommandHandler(const CAtlStringA& command, const CAtlStringA& arguments);
    void pluginready();
    int SetVariable(int flashId, CAtlString variable, CAtlString value);
    bool initSetVariableDelayTimer(int flashId, CAtlString variable, CAtlString value);
    // A new result the caller owns (release its value, then delete), or null.
    NPVariant* SendFlashCommand(const char* method);
    bool sendFakeEvent(void* event);
    void InvalidateFlash(tagRECT& rect);
    bool isTransparent();

    bool IsFlashPaused() override { return m_paused; }
    void SetPluginWindowless(bool windowless) override { m_windowless = windowless; }
    bool IsPluginWindowless() override { return m_windowless; }
    void SetPluginTransparent(bool transparent) override { m_transparent = transparent; }
    bool IsPluginTransparent() const { return m_transparent; }
    bool SupportsXEmbed() override { return m_supportsXEmbed; }
    bool SupportsCoreGraphics() const { return m_supportsCoreGraphics; }
    JSContext* GetGlobalContext() override;
    JSObject* GetGlobalObject() override;
    void* GetDisplay() override;
    void NSPluginHostWndWrapperObject(JSContext* context, JSObject* target) override;

    void PauseFlashControl();
    void ResumeFlashControl();
    int ForceRedrawRect(NPRect* rect);
    void ForceRedrawRect(const NPRect& rect) override;
    void ForceRedraw() override { }
    void ForceRedraw(NPRegion) { }
    void NullEventTimerFired() { }
    void RemoveFocusTimerFired() { }

    // Drawing and input (the widget does the work).
    void OnVisibleDocumentChanged(CRect rect);
    NPError SizeToFitPluginInstance(RectF rect);
    NPError ResizeInternalFlashControlToScreenPixels(RectF rect);
    void OnFlashWindowMessage(unsigned int message, unsigned long wParam, long lParam);
    void DisplayBitmap(float value, bool unused);
    void HideBitmap();
    void DrawBitmapIntoGraphics(
        const boost::shared_ptr<GXGraphicsContext>& context, RectF destination, unsigned int colourKey);
    bool IsPixelTransparent(PointF point);
    boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr();

    NSPluginHostWndImpl* Widget() const { return m_widget; }
    NPP Instance() { return &m_npp; }
    const NPWindow& LastWindow() const { return m_window; }
    const icu::UnicodeString& Url() const { return m_url; }
    const icu::UnicodeString& Folder() const { return m_folder; }

private:
    friend class NSPluginHostWndImpl;

    bool FetchScriptable();
    // The local file a URL names, when it may be served; empty otherwise.
    QString ServablePath(const QString& url) const;
    // Delivers what the plug-in takes now; true when the stream has ended.
    bool PumpStream(NSPluginStreamDelivery& delivery);
    void EndStream(NSPluginStreamDelivery& delivery);
    void EndAllStreams();

    NSPluginHostCtrl* m_host = nullptr;
    NSPluginHostWndImpl* m_widget = nullptr;
    IFlashParent* m_container = nullptr;
    icu::UnicodeString m_url;
    icu::UnicodeString m_folder;
    icu::UnicodeString m_objectFolder;
    _NPP m_npp = { nullptr, nullptr };
    const char* m_mimeType = nullptr;
    NPWindow m_window = {};
    NPObject* m_scriptable = nullptr;
    bool m_windowless = true;
    bool m_transparent = false;
    bool m_supportsXEmbed = true;
    bool m_supportsCoreGraphics = false;
    bool m_paused = false;
    bool m_created = false;
    std::vector<NSPluginStreamRequest*> m_requests;
    std::vector<std::unique_ptr<NSPluginStreamDelivery>> m_stalled;
    IAppWindowInformation* m_appWindow = nullptr;
    PointF m_position;
    SizeF m_size;
    CRect m_lastVisible = CRect(0, 0, 0, 0);
    QPointer<NSPluginHostWndWrapper> m_scriptObject;
};
