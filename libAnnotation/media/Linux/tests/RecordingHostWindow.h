/*
 * Plays the host side for the browser functions: requests, redraws and wrapped objects pile up in
 * public lists, and the other answers come from public fields. A test presets those fields to
 * steer the functions, then reads them and the lists to see what got through.
 */
#pragma once

#include "INSPluginHostWindow.h"
#include "JSContext.h"

#include <string>
#include <vector>

// A host window that records what the browser functions asked of it and
// brings its own script environment.
class RecordingHostWindow : public INSPluginHostWindow {
public:
    struct Request {
        std::string url;
        std::string target;
        void* notifyData;
        bool notify;
    };

    void requestURL(const char* url, const char* target, void* notifyData, bool notify) override
    {
        // A std::string cannot be built from null, so a null URL or target is recorded as empty.
        requests.push_back({ url ? url : "", target ? target : "", notifyData, notify });
    }
    void ForceRedrawRect(const NPRect& rect) override { redrawRects.push_back(rect); }
    void ForceRedraw() override { ++redraws; }
    bool IsFlashPaused() override { return paused; }
    void* GetDisplay() override { return display; }
    bool SupportsXEmbed() override { return xembed; }
    bool IsPluginWindowless() override { return windowless; }
    void SetPluginWindowless(bool value) override { windowless = value; }
    void SetPluginTransparent(bool value) override { transparent = value; }
    // Only the pointer is noted; the list does not own the objects.
    void NSPluginHostWndWrapperObject(JSContext*, JSObject* object) override { wrapped.push_back(object); }
    JSContext* GetGlobalContext() override { return &context; }
    JSObject* GetGlobalObject() override { return context.GlobalObject(); }

    JSContext context;
    std::vector<Request> requests;
    std::vector<NPRect> redrawRects;
    std::vector<JSObject*> wrapped;
    int redraws = 0;
    bool paused = false;
    // A made-up address that is only there to be compared and must not be used as a display.
    void* display = reinterpret_cast<void*>(0x1234);
    bool xembed = true;
    bool windowless = false;
    bool transparent = false;
};
