/*
 * Finds a Flash plug-in library on disk, checks who owns and may write its file and folders, loads
 * it and exchanges function tables with it. The constructor fills the browser table and then
 * loads; the plug-in writes its own entry points into m_pluginFuncs during initialisation. The
 * browser table and the candidate list are shared by the whole process, while the library handle
 * and load state belong to the object. Unloading shuts the plug-in down before its code leaves
 * memory.
 */
#include "NSPluginHostCtrlImpl.h"

#include "npn.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One table for the process: the plug-in is given its address, so it has to outlive every load.
NPNetscapeFuncs g_NPNFuncs;
bool g_NPNFuncsInitialised = false;

// The list is built on first use, so it may be set even while other static objects are still being
// constructed.
QStringList& NSPluginHostCtrlImplCandidates()
{
    static QStringList paths;
    return paths;
}

// The plug-in brings the toolkit, and with it Xlib, into the process; the
// handlers are reset only where Xlib is present.
typedef int (*NSPluginHostCtrlImplHandler)(void*, void*);
typedef NSPluginHostCtrlImplHandler (*NSPluginHostCtrlImplSetHandler)(NSPluginHostCtrlImplHandler);

NSPluginHostCtrlImplSetHandler NSPluginHostCtrlImplXlib(const char* name)
{
    // Searches only what is already loaded, so this code needs no link to Xlib; the result is null
    // where the symbol is absent.
    void* symbol = dlsym(RTLD_DEFAULT, name);
    NSPluginHostCtrlImplSetHandler function = nullptr;
    // Copies the bits because a direct cast from an object pointer to a function pointer is not
    // guaranteed by C++.
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

// Owned by root or this user and writable by no one else, as ssh wants the
// folders of its keys. A root folder with the sticky bit (/tmp) counts too:
// others may add to it but not rename or remove what is not theirs.
bool NSPluginHostCtrlImplTrustedNode(const QByteArray& path)
{
    struct stat status;
    // lstat looks at the node itself, not at what a link points to. A node that cannot be examined
    // is refused.
    if (::lstat(path.constData(), &status) != 0)
        return false;
    const uid_t owner = status.st_uid;
    if (owner != 0 && owner != ::geteuid())
        return false;
    // With a fitting owner, mode 0644 passes here. Mode 0775 goes on to the next test and fails
    // there, while a root folder with mode 1777 passes it.
    if (!(status.st_mode & (S_IWGRP | S_IWOTH)))
        return true;
    return S_ISDIR(status.st_mode) && owner == 0 && (status.st_mode & S_ISVTX);
}

} // namespace

NSPluginHostCtrlImpl::NSPluginHostCtrlImpl()
{
    // The browser table must be filled before LoadPlugin() hands it to the plug-in.
    InitPluginCallbacks();
    std::memset(&m_pluginFuncs, 0, sizeof m_pluginFuncs);
    // The size tells the plug-in how much of the table it may fill, so it is set after the
    // clearing.
    m_pluginFuncs.size = sizeof(NPPluginFuncs);
    LoadPlugin();
}

NSPluginHostCtrlImpl::~NSPluginHostCtrlImpl()
{
    UnloadPlugin();
}

int NSPluginHostCtrlImpl::InitPluginCallbacks()
{
    // The table is filled once; later objects reuse it.
    if (g_NPNFuncsInitialised)
        return 0;
    g_NPNFuncsInitialised = true;
    // Entries not assigned below stay null, which tells the plug-in that they are not offered.
    std::memset(&g_NPNFuncs, 0, sizeof g_NPNFuncs);
    g_NPNFuncs.size = sizeof(NPNetscapeFuncs);
    g_NPNFuncs.version = NP_VERSION_MINOR;
    g_NPNFuncs.geturl = NPN_GetURL;
    g_NPNFuncs.posturl = NPN_PostURL;
    g_NPNFuncs.requestread = NPN_RequestRead;
    g_NPNFuncs.newstream = NPN_NewStream;
    g_NPNFuncs.write = NPN_Write;
    g_NPNFuncs.destroystream = NPN_DestroyStream;
    g_NPNFuncs.status = NPN_Status;
    g_NPNFuncs.uagent = NPN_UserAgent;
    g_NPNFuncs.memalloc = NPN_MemAlloc;
    g_NPNFuncs.memfree = NPN_MemFree;
    g_NPNFuncs.memflush = NPN_MemFlush;
    g_NPNFuncs.reloadplugins = NPN_ReloadPlugins;
    g_NPNFuncs.geturlnotify = NPN_GetURLNotify;
    g_NPNFuncs.posturlnotify = NPN_PostURLNotify;
    g_NPNFuncs.getvalue = NPN_GetValue;
    g_NPNFuncs.setvalue = NPN_SetValue;
    g_NPNFuncs.invalidaterect = NPN_InvalidateRect;
    g_NPNFuncs.invalidateregion = NPN_InvalidateRegion;
    g_NPNFuncs.forceredraw = NPN_ForceRedraw;
    g_NPNFuncs.getstringidentifier = NPN_GetStringIdentifier;
    g_NPNFuncs.getstringidentifiers = NPN_GetStringIdentifiers;
    g_NPNFuncs.utf8fromidentifier = NPN_UTF8FromIdentifier;
    g_NPNFuncs.createobject = NPN_CreateObject;
    g_NPNFuncs.retainobject = NPN_RetainObject;
    g_NPNFuncs.releaseobject = NPN_ReleaseObject;
    g_NPNFuncs.invoke = NPN_Invoke;
    g_NPNFuncs.invokeDefault = NPN_InvokeDefault;
    g_NPNFuncs.evaluate = NPN_Evaluate;
    g_NPNFuncs.getproperty = NPN_GetProperty;
    g_NPNFuncs.setproperty = NPN_SetProperty;
    g_NPNFuncs.removeproperty = NPN_RemoveProperty;
    g_NPNFuncs.hasproperty = NPN_HasProperty;
    g_NPNFuncs.hasmethod = NPN_HasMethod;
    g_NPNFuncs.releasevariantvalue = NPN_ReleaseVariantValue;
    g_NPNFuncs.setexception = NPN_SetException;
    return 0;
}

const NPNetscapeFuncs& NSPluginHostCtrlImpl::BrowserFuncs()
{
    return g_NPNFuncs;
}

// The order is the search order: the first entry that exists and passes the check is used.
QStringList NSPluginHostCtrlImpl::DefaultCandidatePaths()
{
    // The home folder's plug-in folders are left out on purpose.
    return {
        QStringLiteral("/usr/lib/browser/plugins/libflashplayer.so"),
        QStringLiteral("/etc/alternatives/firefox-flashplugin"),
        QStringLiteral("/usr/local/lib/mozilla/plugins/libflashplayer.so"),
        QStringLiteral("/usr/lib/firefox/plugins/libflashplayer.so"),
        QStringLiteral("/usr/lib64/browser-plugins/libflashplayer.so"),
        QStringLiteral("/usr/lib/mozilla/plugins/libflashplayer.so"),
        QStringLiteral("/usr/local/netscape/plugins/libflashplayer.so"),
        QStringLiteral("/opt/mozilla/plugins/libflashplayer.so"),
        QStringLiteral("/opt/mozilla/lib/plugins/libflashplayer.so"),
        QStringLiteral("/opt/netscape/plugins/libflashplayer.so"),
        QStringLiteral("/opt/netscape/communicator/plugins/libflashplayer.so"),
        QStringLiteral("/usr/lib/netscape/plugins/libflashplayer.so"),
        QStringLiteral("/usr/lib/netscape/plugins-libc5/libflashplayer.so"),
        QStringLiteral("/usr/lib/netscape/plugins-libc6/libflashplayer.so"),
        QStringLiteral("/usr/lib64/netscape/plugins/libflashplayer.so"),
        QStringLiteral("/usr/lib64/mozilla/plugins/libflashplayer.so"),
        QStringLiteral("/usr/lib/flashplugin-nonfree/libflashplayer.so"),
        QStringLiteral("/etc/alternatives/mozilla-flashplugin"),
        QStringLiteral("/etc/alternatives/midbrowser-flashplugin"),
        QStringLiteral("/etc/alternatives/xulrunner-flashplugin"),
        QStringLiteral("/usr/lib/browser-plugins/libflashplayer.so"),
    };
}

QStringList NSPluginHostCtrlImpl::CandidatePaths()
{
    const QStringList& set = NSPluginHostCtrlImplCandidates();
    // An empty list stands for the defaults, so setting an empty list brings them back.
    return set.isEmpty() ? DefaultCandidatePaths() : set;
}

void NSPluginHostCtrlImpl::SetCandidatePaths(const QStringList& paths)
{
    NSPluginHostCtrlImplCandidates() = paths;
}

// Resolves all links first and judges the real file, so a link in a system folder cannot lead to a
// file that would be refused directly. The reason is written only on refusal, and the pointer for
// it may be null.
bool NSPluginHostCtrlImpl::IsTrustedPluginFile(const QString& path, QString* refusal)
{
    const auto refuse = [refusal](const QString& why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath(); // empty for a broken link
    if (real.isEmpty() || !QFileInfo(real).isFile())
        return refuse(QStringLiteral("%1 is no file").arg(path));
    const QString home = QDir(QDir::homePath()).canonicalPath();
    // The added slash keeps neighbours apart: with home /home/ann, /home/ann/p.so is refused here
    // but /home/anna/p.so is not. A home of "/" is left out because every path would lie in it.
    if (!home.isEmpty() && home != QLatin1String("/")
        && (real == home || real.startsWith(home + QLatin1Char('/'))))
        return refuse(QStringLiteral("%1 lies in the home folder").arg(real));
    if (!NSPluginHostCtrlImplTrustedNode(QFile::encodeName(real)))
        return refuse(QStringLiteral("%1 may be changed by another user").arg(real));
    // Every folder up to the root: one that another user may write could
    // have put anything below it. The real path has no links left.
    for (QString folder = QFileInfo(real).absolutePath();; folder = QFileInfo(folder).absolutePath()) {
        if (!NSPluginHostCtrlImplTrustedNode(QFile::encodeName(folder)))
            return refuse(QStringLiteral("the folder %1 may be changed by another user").arg(folder));
        // For /usr/lib/p.so the loop checks /usr/lib, /usr and then "/", where it ends; the root
        // itself is checked as well.
        if (folder == QLatin1String("/"))
            return true;
    }
}

// Gives the library file itself, as it is listed, not its folder. Empty means that no candidate
// passed.
QString NSPluginHostCtrlImpl::flashPluginDirectoryPath() const
{
    for (const QString& path : CandidatePaths()) {
        // Missing files and broken links are skipped silently; only a file that exists but is
        // refused gives a warning.
        if (!QFile::exists(path))
            continue;
        QString refusal;
        if (IsTrustedPluginFile(path, &refusal))
            return path;
        qWarning("Plug-in %s not loaded: %s", qUtf8Printable(path), qUtf8Printable(refusal));
    }
    return QString();
}

NPError NSPluginHostCtrlImpl::LoadPlugin()
{
    const QString path = flashPluginDirectoryPath();
    if (path.isEmpty()) {
        m_loaded = false;
        m_version = 0;
        return NPERR_INVALID_PLUGIN_ERROR;
    }
    UnloadPlugin();
    // The real path that was checked, not the name, which could be relinked.
    m_library = new QLibrary(QFileInfo(path).canonicalFilePath());
    m_version = 9;
    // The result is not needed here: if loading fails, resolving NP_Initialize below yields null
    // and takes the error path.
    m_library->load();

    auto initialize = reinterpret_cast<NP_InitializeFunc>(m_library->resolve("NP_Initialize"));
    if (!initialize) {
        m_loaded = false;
        // Nothing has been initialised yet, so the library object is dropped without NP_Shutdown.
        delete m_library;
        m_library = nullptr;
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    }

    typedef void (*GtkInitFunc)(int*, char***);
    // The lookup also covers libraries the plug-in depends on, so gtk_init is found when the
    // plug-in brought GTK with it.
    if (auto gtkInit = reinterpret_cast<GtkInitFunc>(m_library->resolve("gtk_init"))) {
        const NSPluginHostCtrlImplSetHandler setError = NSPluginHostCtrlImplXlib("XSetErrorHandler");
        const NSPluginHostCtrlImplSetHandler setIOError = NSPluginHostCtrlImplXlib("XSetIOErrorHandler");
        // Setting a handler returns the one before it. Both are saved here because gtk_init may
        // install its own, and they are put back right after it.
        const NSPluginHostCtrlImplHandler previousError = setError ? setError(nullptr) : nullptr;
        const NSPluginHostCtrlImplHandler previousIOError = setIOError ? setIOError(nullptr) : nullptr;
        gtkInit(nullptr, nullptr);
        if (setError)
            setError(previousError);
        if (setIOError)
            setIOError(previousIOError);
    }

    // Passes our table in and gets the plug-in's entry points back in the other.
    const NPError error = initialize(&g_NPNFuncs, &m_pluginFuncs);
    if (error != NPERR_NO_ERROR) {
        m_loaded = false;
        return error;
    }
    // Only the presence of the function counts; the type stored below is fixed. The plug-in is
    // already initialised here, so the library is kept for UnloadPlugin() to shut down.
    if (!m_library->resolve("NP_GetMIMEDescription")) {
        m_loaded = false;
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    }
    m_loaded = true;
    // A literal, so the pointer stays valid after the library is unloaded.
    m_mimeType = "application/x-shockwave-flash";
    return NPERR_NO_ERROR;
}

void NSPluginHostCtrlImpl::UnloadPlugin()
{
    // Makes a repeated call do nothing, as when the destructor follows an explicit unload.
    if (!m_library)
        return;
    if (m_library->isLoaded()) {
        // Must run while the library is still loaded, as the function lives in it.
        if (auto shutdown = reinterpret_cast<NP_ShutdownFunc>(m_library->resolve("NP_Shutdown")))
            shutdown();
        m_library->unload();
    }
    delete m_library;
    m_library = nullptr;
    m_loaded = false;
    m_mimeType = nullptr;
}
