#pragma once

// The process's browser for the plug-in: it loads the plug-in (through its
// private part) and keeps the script environment in which the content's
// script calls run. Reached through Instance(), which counts a use; each
// UnloadPlugin() gives one back.

#include "npapi.h"

class JSContext;
class JSObject;
class NSPluginHostCtrlImpl;

class NSPluginHostCtrl {
public:
    static NSPluginHostCtrl* Instance();

    int GetCount() const;
    // Gives a use back; at 0 the plug-in is unloaded. Returns null.
    NSPluginHostCtrl* UnloadPlugin();

    JSContext* GetGlobalContext() const { return m_context; }
    JSObject* GetGlobalObject() const { return m_global; }
    bool IsPluginLoaded() const;
    int InstalledFlashVersion() const;
    const char* GetMimeType() const;
    NPPluginFuncs GetNPPluginFuncs() const;

private:
    NSPluginHostCtrl();
    // Private: a delete from outside would free the object while uses are
    // still counted. The last UnloadPlugin() destroys it.
    ~NSPluginHostCtrl();
    NSPluginHostCtrl(const NSPluginHostCtrl&) = delete;
    NSPluginHostCtrl& operator=(const NSPluginHostCtrl&) = delete;

    static NSPluginHostCtrl* pInstance;
    static int pInstanceCount;

    NSPluginHostCtrlImpl* m_impl = nullptr;
    JSContext* m_context = nullptr;
    JSObject* m_global = nullptr;
};
