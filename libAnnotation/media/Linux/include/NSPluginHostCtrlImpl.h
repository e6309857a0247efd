#pragma once

// Finds, loads and unloads the plug-in library and hands it the browser's
// function table. Plug-ins are loaded only from system folders: nothing in
// the user's home folder (also through a link) and nothing that another user
// could have changed: the file and every folder up to the root owned by root
// or this user and writable by no one else (a root folder with the sticky
// bit, such as /tmp, apart).

#include "npapi.h"

#include <QString>
#include <QStringList>

class QLibrary;

class NSPluginHostCtrlImpl {
public:
    NSPluginHostCtrlImpl();
    ~NSPluginHostCtrlImpl();
    NSPluginHostCtrlImpl(const NSPluginHostCtrlImpl&) = delete;
    NSPluginHostCtrlImpl& operator=(const NSPluginHostCtrlImpl&) = delete;

    static int InitPluginCallbacks();
    static const NPNetscapeFuncs& BrowserFuncs();

    // The places searched for the plug-in, first found wins.
    static QStringList DefaultCandidatePaths();
    static QStringList CandidatePaths();
    // Replaces the list (tests); an empty list restores the default one.
    static void SetCandidatePaths(const QStringList& paths);
    // Whether the file may be loaded: it exists, lies outside the home
    // folder, and it and every folder above it are trusted (above). When
    // not, refusal (when given) says why, naming the file or folder.
    static bool IsTrustedPluginFile(const QString& path, QString* refusal = nullptr);

    QString flashPluginDirectoryPath() const;
    NPError LoadPlugin();
    void UnloadPlugin();
    bool IsPluginLoaded() const { return m_loaded; }
    // 9 while a plug-in is loaded, else 0.
    int InstalledFlashVersion() const { return m_loaded ? m_version : 0; }
    const char* GetMimeType() const { return m_mimeType; }
    NPPluginFuncs PluginFuncs() const { return m_pluginFuncs; }

private:
    NPPluginFuncs m_pluginFuncs;
    bool m_loaded = false;
    int m_version = 0;
    QLibrary* m_library = nullptr;
    const char* m_mimeType = nullptr;
};
