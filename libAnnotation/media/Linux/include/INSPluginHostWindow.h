#pragma once

// What the browser functions need of the window that hosts one plug-in
// instance. The host puts it into the instance's browser data (ndata).

#include "npapi.h"

class JSContext;
class JSObject;

class INSPluginHostWindow {
public:
    virtual ~INSPluginHostWindow() = default;

    // Opens a stream of the URL for the plug-in.
    virtual void requestURL(const char* url, const char* target, void* notifyData, bool notify) = 0;
    virtual void ForceRedrawRect(const NPRect& rect) = 0;
    virtual void ForceRedraw() = 0;
    virtual bool IsFlashPaused() = 0;
    virtual void* GetDisplay() = 0;
    virtual bool SupportsXEmbed() = 0;
    virtual bool IsPluginWindowless() = 0;
    virtual void SetPluginWindowless(bool windowless) = 0;
    virtual void SetPluginTransparent(bool transparent) = 0;
    // Makes sure the script object carries the host's script interface.
    virtual void NSPluginHostWndWrapperObject(JSContext* context, JSObject* object) = 0;
    virtual JSContext* GetGlobalContext() = 0;
    virtual JSObject* GetGlobalObject() = 0;
};
