/*
 * Hosts one plug-in instance: creates it, feeds it the streams it asks for, carries script calls
 * both ways and passes size, input and drawing on to a widget. A URL request is handed to the
 * widget and served on a later turn, when newStream() opens it and PumpStream() writes the data. A
 * stream the plug-in cannot take yet is parked in m_stalled and resumed later. Plug-in calls may
 * come back into this object and even destroy the instance, so lists are swapped out before they
 * are walked and m_created is tested between calls.
 */
#include "NSPluginHostWnd.h"

#include "IFlashParent.h"
#include "JSContext.h"
#include "JSObject.h"
#include "MimeType.h"
#include "NSPluginHostCtrl.h"
#include "NSPluginHostWndImpl.h"
#include "NSPluginHostWndWrapper.h"
#include "NSPluginStreamRequest.h"
#include "PathNameFunctions.h"
#include "Voxtal/Url.h"
#include "npn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJSEngine>
#include <QUrl>

#include <cstdlib>
#include <cstring>
#include <exception>

// One stream on its way to the plug-in; kept while the plug-in is not ready
// for more.
struct NSPluginStreamDelivery {
    // The plug-in is given this record's address and may refer to it until the stream is
    // destroyed, so a delivery must not move in memory.
    NPStream stream = {};
    QByteArray url; // the stream record's URL
    QByteArray urlText; // what the notification names
    QByteArray mimeType;
    void* notifyData = nullptr;
    QFile file;
    bool isFile = false;
    QString text;
    // Counts UTF-16 units of the text, while offset counts the bytes written: after one "é"
    // position is 1 and offset is 2.
    int position = 0;
    int32_t offset = 0;
    NPError result = NPERR_NO_ERROR;
    // Restarted after each write, so it measures silence and not the age of the stream.
    QElapsedTimer sinceProgress;
};

namespace {

QString NSPluginHostWndToQString(const icu::UnicodeString& text)
{
    // Both libraries hold UTF-16, so the units are copied as they are. The length is passed
    // because ICU's buffer need not end with a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString NSPluginHostWndFromQString(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

// Whether the real path lies inside the folder's real path.
bool NSPluginHostWndInside(const QString& realPath, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // The caller's path is already free of links, so the folder has to be resolved too or the
    // prefixes could not be compared. A folder that does not exist contains nothing.
    const QString realFolder = QDir(folder).canonicalPath();
    if (realFolder.isEmpty())
        return false;
    if (realFolder == QLatin1String("/"))
        return true;
    // The slash stops /data/movie from matching /data/movie2/a.flv.
    return realPath.startsWith(realFolder + QLatin1Char('/'));
}

// The instance each script target's "SVKObj" belongs to, so a later instance
// rebinds the object its target already carries.
QHash<JSObject*, QPointer<NSPluginHostWndWrapper>>& NSPluginHostWndWrappers()
{
    // The script engine may delete a wrapper at any time it is no longer referenced; the QPointer
    // then turns null, so a leftover entry does no harm.
    static QHash<JSObject*, QPointer<NSPluginHostWndWrapper>> wrappers;
    return wrappers;
}

// Evaluates to a function that builds the object on the target. Missing or null arguments reach
// the native side as empty strings. SVKObj can be neither replaced nor redefined, which is why a
// later window changes the owner of the existing wrapper instead of making a new object.
const char NSPluginHostWndWrapperDefinition[] = R"JS((function (target, native) {
    var object = {};
    var command = function (command, args) {
        return native.fscommand(command === undefined || command === null ? "" : String(command),
            args === undefined || args === null ? "" : String(args));
    };
    Object.defineProperty(object, "ready", { value: function () { return native.ready(); } });
    Object.defineProperty(object, "fscommand", { value: command });
    Object.defineProperty(object, "_DoFSCommand", { value: command });
    Object.defineProperty(target, "SVKObj",
        { value: object, writable: false, enumerable: true, configurable: false });
}))JS";

} // namespace

// True means only that a window was there to take the call, not that the plug-in offered a script
// object. Once the window is gone, owner is null and scripts get false.
bool NSPluginHostWndWrapper::ready()
{
    try {
        if (!owner)
            return false;
        owner->pluginready();
        return true;
    } catch (const std::exception&) {
        // Caught here so that no exception passes through the script engine.
        if (m_context)
            m_context->ReportError(QStringLiteral("C++ exception in file: %1 line: %2")
                                       .arg(QStringLiteral("libAnnotation/release/NSPluginHostWndWraper"))
                                       .arg(155));
        return false;
    }
}

bool NSPluginHostWndWrapper::fscommand(const QString& command, const QString& arguments)
{
    try {
        if (!owner)
            return false;
        // The window hands the command to its widget, so true does not tell the script whether the
        // container has handled it.
        owner->fscommand(CAtlStringA(command), CAtlStringA(arguments));
        return true;
    } catch (const std::exception&) {
        if (m_context)
            m_context->ReportError(QStringLiteral("C++ exception in file: %1 line: %2")
                                       .arg(QStringLiteral("libAnnotation/release/NSPluginHostWndWraper"))
                                       .arg(178));
        return false;
    }
}

// Takes a share in the common host first, because the MIME type below is read from it. No instance
// exists yet; that needs CreatePluginInstance(), which also receives the bounds, so the rectangle
// here is not used.
NSPluginHostWnd::NSPluginHostWnd(RectF, const icu::UnicodeString& folder, const icu::UnicodeString& url,
    IAppWindowInformation* appWindow, IFlashParent* container)
    : m_host(NSPluginHostCtrl::Instance())
    , m_container(container)
    , m_url(url)
    , m_folder(folder)
    , m_appWindow(appWindow)
{
    // The cast fixes which base class the untyped pointer refers to; code that reads ndata must
    // cast back to exactly INSPluginHostWindow*.
    m_npp.ndata = static_cast<INSPluginHostWindow*>(this);
    m_mimeType = m_host->GetMimeType();
    m_widget = new NSPluginHostWndImpl(this);
}

NSPluginHostWnd::~NSPluginHostWnd()
{
    // Comes first because ending the instance still needs the host's function table. The share in
    // the host is given up last, since that may unload the plug-in's code.
    DestroyPluginInstance();
    // A later window on the same script target may have taken the wrapper over; its owner must
    // then be left alone.
    if (m_scriptObject && m_scriptObject->owner == this)
        m_scriptObject->owner = nullptr;
    // Needed when no instance was ever created: DestroyPluginInstance() then returns early and
    // leaves the requests in place.
    for (NSPluginStreamRequest* request : m_requests)
        delete request;
    m_requests.clear();
    m_stalled.clear();
    // The widget takes its queued requests, commands and timers with it.
    delete m_widget;
    m_widget = nullptr;
    m_container = nullptr;
    if (m_host)
        m_host->UnloadPlugin();
    m_host = nullptr;
}

NPError NSPluginHostWnd::CreatePluginInstance(RectF bounds)
{
    m_npp.ndata = static_cast<INSPluginHostWindow*>(this);
    // This field belongs to the plug-in, which stores its own instance data there.
    m_npp.pdata = nullptr;
    const NPPluginFuncs funcs = m_host->GetNPPluginFuncs();
    if (!funcs.newp)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    const QByteArray url = NSPluginHostWndToQString(m_url).toUtf8();
    const char* mime = m_mimeType ? m_mimeType : "application/x-shockwave-flash";
    const char* names[] = { "SRC", "WIDTH", "HEIGHT", "TYPE", "allowScriptAccess", "align", "allowFullScreen",
        "scale", "wmode" };
    // Names and values pair up by index, and both arrays must hold the 9 entries announced in the
    // call. The strings only have to last until newp returns.
    const char* values[]
        = { url.constData(), "100%", "100%", mime, "always", "middle", "true", "default", "opaque" };
    const NPError result = funcs.newp(const_cast<char*>(mime), &m_npp, NP_EMBED, 9, const_cast<char**>(names),
        const_cast<char**>(values), nullptr);
    if (result != NPERR_NO_ERROR)
        return result;
    // Set before the sizing, so that DestroyPluginInstance() still ends the instance if the sizing
    // fails.
    m_created = true;
    return SizeToFitPluginInstance(bounds);
}

NPError NSPluginHostWnd::SetWindow(NPWindow window)
{
    // Kept in a member because the plug-in receives its address and may look at it after the call.
    m_window = window;
    const NPPluginFuncs funcs = m_host->GetNPPluginFuncs();
    if (!funcs.setwindow)
        return NPERR_INVALID_FUNCTABLE_ERROR;
    return funcs.setwindow(&m_npp, &m_window);
}

NPError NSPluginHostWnd::DestroyPluginInstance()
{
    // Makes a second call harmless, such as the one from the destructor after an explicit destroy.
    if (!m_created)
        return NPERR_NO_ERROR;
    // Nothing the instance asked for may reach the plug-in after this.
    EndAllStreams();
    for (NSPluginStreamRequest* request : m_requests)
        delete request;
    m_requests.clear();
    // Cleared before the calls into the plug-in below, so that a nested call returns at the top
    // and a delivery loop further up the stack stops.
    m_created = false;
    if (m_scriptable) {
        NPN_ReleaseObject(m_scriptable);
        m_scriptable = nullptr;
    }
    const NPPluginFuncs funcs = m_host->GetNPPluginFuncs();
    if (!funcs.destroy)
        return NPERR_NO_ERROR;
    NPSavedData* saved = nullptr;
    const NPError result = funcs.destroy(&m_npp, &saved);
    // Saved data is allocated by the plug-in but passes to the host, which has no use for it here
    // and frees the buffer before the record that points to it.
    if (saved) {
        if (saved->buf)
            NPN_MemFree(saved->buf);
        NPN_MemFree(saved);
    }
    return result;
}

// Only queues the request, so the stream never starts inside the plug-in's own call. The unnamed
// parameters are ignored, and a null URL is dropped without a notification.
void NSPluginHostWnd::requestURL(const char* url, const char*, void* notifyData, bool)
{
    if (!url)
        return;
    QUrl parsed;
    parsed.setUrl(QString::fromUtf8(url), QUrl::TolerantMode);
    auto* request = new NSPluginStreamRequest;
    request->notifyData = notifyData;
    request->url = NSPluginHostWndFromQString(parsed.toString());
    StartStreamRequestTimer(request);
}

void NSPluginHostWnd::AddNewRequest(NSPluginStreamRequest* request)
{
    // Takes ownership: the request is deleted after its turn, or when the instance or the window
    // ends.
    m_requests.push_back(request);
}

void NSPluginHostWnd::StartStreamRequestTimer(NSPluginStreamRequest* request)
{
    m_widget->StartStreamRequestTimer(request);
}

void NSPluginHostWnd::StreamRequestTimerFired()
{
    std::vector<NSPluginStreamRequest*> requests;
    // Requests added while the loop runs go into the emptied member and wait for the next turn. If
    // the plug-in destroys its instance meanwhile, only the member list is deleted, not the
    // requests walked here.
    requests.swap(m_requests);
    for (size_t i = 0; i < requests.size(); ++i) {
        // The plug-in may have destroyed its instance inside a stream call.
        if (m_created)
            newStream(requests[i]->url, requests[i]->notifyData);
        delete requests[i];
    }
}

// Turns a URL into the real path of a regular file inside the movie's folder or the object folder,
// or into an empty string. The first candidate that passes is taken.
QString NSPluginHostWnd::ServablePath(const QString& url) const
{
    const QString folder = NSPluginHostWndToQString(m_folder);
    QStringList candidates;
    // Tests only the prefix, so a relative name such as "file1.flv" enters here as well; it is
    // still tried under the movie's folder below.
    if (url.startsWith(QLatin1String("file"))) {
        const Voxtal::StringBuffer local
            = Voxtal::Url::PathFromFileUrl(reinterpret_cast<const char16_t*>(url.utf16()));
        candidates << QString::fromUtf16(static_cast<const char16_t*>(local));
    }
    // Relative to the movie, never to the current folder.
    if (!folder.isEmpty())
        candidates << folder + QLatin1Char('/') + url;
    for (const QString& path : candidates) {
        if (path.isEmpty())
            continue;
        // Links and ".." are resolved before the folder test. With the movie in /m/a, "../x.flv"
        // becomes /m/x.flv and is served only if the object folder contains it.
        const QString real = QFileInfo(path).canonicalFilePath();
        if (real.isEmpty() || !QFileInfo(real).isFile())
            continue;
        if (NSPluginHostWndInside(real, folder)
            || NSPluginHostWndInside(real, NSPluginHostWndToQString(m_objectFolder)))
            return real;
    }
    return {};
}

// Opens one stream and delivers as much as the plug-in takes now. A "javascript" URL is answered
// with text and any other URL from a file. The return value is the error of the plug-in's
// newstream in most paths, so a failed script or an unopened file is told to the plug-in through
// EndStream() instead.
NPError NSPluginHostWnd::newStream(const icu::UnicodeString& url, void* notifyData)
{
    if (!m_host)
        return NPERR_GENERIC_ERROR;
    const NPPluginFuncs funcs = m_host->GetNPPluginFuncs();
    // On the heap because the delivery may outlive this call; parking it moves only the pointer,
    // and the stream record keeps its address.
    auto delivery = std::make_unique<NSPluginStreamDelivery>();
    NSPluginStreamDelivery& d = *delivery;
    const QString text = NSPluginHostWndToQString(url);
    d.url = text.toUtf8();
    d.urlText = d.url;
    d.notifyData = notifyData;
    d.stream.ndata = static_cast<INSPluginHostWindow*>(this);
    // Points into d.url, which must therefore stay unchanged as long as the stream lives.
    d.stream.url = d.url.constData();
    d.stream.notifyData = notifyData;
    // The plug-in may change this, but it is not read afterwards: data is pushed with writeready
    // and write in either case.
    uint16_t type = NP_NORMAL;
    NPError err = NPERR_NO_ERROR;

    if (text.left(10) == QLatin1String("javascript")) {
        if (text.startsWith(QLatin1String("javascript:top.location"))
            || text.startsWith(QLatin1String("javascript:window.location"))) {
            // The script is not run; the answer is composed instead. For folder /m,
            // "javascript:top.location" yields "/m/javascript:top.location".
            d.text = NSPluginHostWndToQString(m_folder) + QLatin1Char('/') + text;
        } else {
            // The host's own engine, with its time limit; a leading
            // "javascript:" reads as a label.
            QJSValue value;
            // Only a string result is delivered; a number, undefined or a failed script makes the
            // stream end with an error.
            JSContext* context = GetGlobalContext();
            if (context
                && context->EvaluateScript(GetGlobalObject(), d.url.constData(),
                    static_cast<size_t>(d.url.size()), QStringLiteral("script"), 1, &value)
                && value.isString())
                d.text = value.toString();
            else
                d.result = NPERR_INVALID_URL;
        }
        d.mimeType = QByteArrayLiteral("text/plain");
        // Zero means that the length is not known in advance.
        d.stream.end = 0;
        if (!funcs.newstream) {
            EndStream(d);
            return NPERR_INVALID_FUNCTABLE_ERROR;
        }
        err = funcs.newstream(&m_npp, d.mimeType.data(), &d.stream, true, &type);
        // The stream is opened even for a failed script, so that the plug-in sees it end with a
        // reason and gets its notification.
        if (err != NPERR_NO_ERROR || d.result != NPERR_NO_ERROR) {
            EndStream(d);
            return err;
        }
    } else {
        const int dot = text.lastIndexOf(QLatin1Char('.'));
        // A name without a dot, or with its only dot in front, gets no type and the plug-in is
        // passed null. For "clip.FLV" the text after the dot is "FLV", which maps to video/x-flv.
        if (dot >= 1) {
            icu::UnicodeString extension = NSPluginHostWndFromQString(text.mid(dot + 1));
            d.mimeType = NSPluginHostWndToQString(MimeType::getMimeTypeForExtension(extension)).toUtf8();
        }
        d.isFile = true;
        const QString path = ServablePath(text);
        if (text.startsWith(QLatin1String("file"))) {
            const Voxtal::StringBuffer local
                = Voxtal::Url::PathFromFileUrl(reinterpret_cast<const char16_t*>(text.utf16()));
            // For a file URL the notification names the local path, while the stream record keeps
            // the URL as requested.
            d.urlText = QString::fromUtf16(static_cast<const char16_t*>(local)).toUtf8();
        }
        bool opened = false;
        if (!path.isEmpty()) {
            d.file.setFileName(path);
            opened = d.file.open(QIODevice::ReadOnly);
        }
        // The field has 32 bits, so a larger size is capped at UINT32_MAX.
        d.stream.end = opened ? static_cast<uint32_t>(qMin<qint64>(d.file.size(), UINT32_MAX)) : 0;
        if (!funcs.newstream) {
            EndStream(d);
            return NPERR_NO_ERROR;
        }
        err = funcs.newstream(
            &m_npp, d.mimeType.isEmpty() ? nullptr : d.mimeType.data(), &d.stream, true, &type);
        // The plug-in hears of the stream even if no file could be opened.
        if (!opened || err != NPERR_NO_ERROR) {
            // EndStream() only compares this with NPERR_NO_ERROR, so all that matters is that it
            // is not zero.
            d.result = static_cast<NPError>(err | NPERR_INVALID_URL);
            EndStream(d);
            return err;
        }
    }

    // Started before the first pump, because a plug-in that is not ready at once leaves the timer
    // untouched until it is read in ResumeStalledStreams().
    d.sinceProgress.start();
    if (PumpStream(d)) {
        EndStream(d);
    } else {
        m_stalled.push_back(std::move(delivery));
        m_widget->StartStalledStreamTimer();
    }
    return err;
}

// Writes until the data ends or the plug-in wants no more. True means that the delivery is over,
// also when it failed or the instance has gone; false means that it should be tried again later,
// from the same position.
bool NSPluginHostWnd::PumpStream(NSPluginStreamDelivery& d)
{
    const NPPluginFuncs funcs = m_host->GetNPPluginFuncs();
    if (!funcs.writeready || !funcs.write) {
        d.result = NPERR_INVALID_FUNCTABLE_ERROR;
        return true;
    }
    char buffer[1024];
    // Tested on each round, as the plug-in may destroy its instance inside writeready or write.
    while (m_created) {
        if (d.isFile) {
            const int32_t ready = funcs.writeready(&m_npp, &d.stream);
            if (ready == 0)
                return false; // not now: tried again on a later turn
            // Never more than the buffer holds: 300 stays 300 and 5000 becomes 1024. A negative
            // answer counts as a full buffer here, while for text it ends the delivery.
            const qint64 wanted = (ready < 0 || ready > 1024) ? 1024 : ready;
            const qint64 count = d.file.read(buffer, wanted);
            if (count <= 0)
                return true;
            funcs.write(&m_npp, &d.stream, d.offset, static_cast<int32_t>(count), buffer);
            d.offset += static_cast<int32_t>(count);
        } else {
            if (d.position >= d.text.size())
                return true;
            const int32_t ready = funcs.writeready(&m_npp, &d.stream);
            if (ready == 0)
                return false;
            if (ready < 0)
                return true;
            const int count = qMin<int>(ready, d.text.size() - d.position);
            QByteArray bytes = d.text.mid(d.position, count).toUtf8();
            funcs.write(&m_npp, &d.stream, d.offset, bytes.size(), bytes.data());
            d.position += count;
            d.offset += bytes.size();
        }
        d.sinceProgress.restart();
    }
    return true;
}

// Gives each parked stream one more try and returns whether some are still waiting, in other words
// whether another turn is needed.
bool NSPluginHostWnd::ResumeStalledStreams()
{
    std::vector<std::unique_ptr<NSPluginStreamDelivery>> stalled;
    // Streams that stall during this turn land in the emptied member, so they are not visited
    // until the next one.
    stalled.swap(m_stalled);
    for (auto& d : stalled) {
        if (!m_created)
            break;
        if (PumpStream(*d)) {
            EndStream(*d);
        } else if (d->sinceProgress.elapsed() >= StalledStreamMilliseconds) {
            // The plug-in has taken nothing for the whole time limit. Any result other than
            // success makes EndStream() report a network error.
            d->result = NPERR_INVALID_URL;
            EndStream(*d);
        } else {
            m_stalled.push_back(std::move(d));
        }
    }
    return !m_stalled.empty();
}

void NSPluginHostWnd::EndStream(NSPluginStreamDelivery& d)
{
    if (d.file.isOpen())
        d.file.close();
    const NPPluginFuncs funcs = m_host->GetNPPluginFuncs();
    // The plug-in sees just two outcomes here, done or network error; the exact code stays on this
    // side.
    const NPReason reason = d.result != NPERR_NO_ERROR ? NPRES_NETWORK_ERR : NPRES_DONE;
    if (!funcs.destroystream)
        return;
    // The stream is destroyed before the notification goes out, the order plug-ins expect. A
    // request without notify data gets no notification.
    funcs.destroystream(&m_npp, &d.stream, reason);
    if (d.notifyData && funcs.urlnotify)
        funcs.urlnotify(&m_npp, d.urlText.constData(), reason, d.notifyData);
}

void NSPluginHostWnd::EndAllStreams()
{
    // Emptied first, so that nothing the plug-in calls from destroystream finds these streams
    // again. Their files close when the local list is freed.
    std::vector<std::unique_ptr<NSPluginStreamDelivery>> stalled;
    stalled.swap(m_stalled);
    const NPPluginFuncs funcs = m_host->GetNPPluginFuncs();
    for (auto& d : stalled) {
        if (funcs.destroystream)
            funcs.destroystream(&m_npp, &d->stream, NPRES_USER_BREAK);
    }
}

void NSPluginHostWnd::fscommand(CAtlStringA command, CAtlStringA arguments)
{
    // Only handed over here; the container is reached through FSCommandHandler().
    m_widget->fscommand(command, arguments);
}

void NSPluginHostWnd::FSCommandHandler(const CAtlStringA& command, const CAtlStringA& arguments)
{
    if (m_container)
        m_container->FSCommandHandler(command, arguments);
}

// Gets the plug-in's script object on first need and keeps it. The plug-in returns it already
// retained, so there is no retain here, and DestroyPluginInstance() releases it.
bool NSPluginHostWnd::FetchScriptable()
{
    if (m_scriptable)
        return true;
    if (!m_created)
        return false;
    const NPPluginFuncs funcs = m_host->GetNPPluginFuncs();
    if (!funcs.getvalue)
        return false;
    NPObject* object = nullptr;
    if (funcs.getvalue(&m_npp, NPPVpluginScriptableNPObject, &object) != NPERR_NO_ERROR)
        return false;
    m_scriptable = object;
    return m_scriptable != nullptr;
}

// The container is told only once the script object can be had, since calls such as SetVariable()
// depend on it.
void NSPluginHostWnd::pluginready()
{
    if (!FetchScriptable())
        return;
    if (m_container)
        m_container->InitializeEnhancedFlash();
}

// Returns 0 when the variable was set or its setting was postponed, and 1 otherwise. An empty
// value is not sent and gives 1.
int NSPluginHostWnd::SetVariable(int flashId, CAtlString variable, CAtlString value)
{
    // If the widget accepts the delay, this counts as success at once; if it declines, the value
    // is set right away.
    if (QString(value).contains(QLatin1String("OnSetState"))
        && initSetVariableDelayTimer(flashId, variable, value))
        return 0;
    const CAtlStringA name = MakeUTF8StringFromUnicodeString(variable);
    const CAtlStringA text = MakeUTF8StringFromUnicodeString(value);
    if (text.GetLength() == 0)
        return 1;
    if (!FetchScriptable())
        return 1;
    NPVariant args[2];
    NPString nameText = { name.GetString(), static_cast<uint32_t>(name.GetLength()) };
    NPString valueText = { text.GetString(), static_cast<uint32_t>(text.GetLength()) };
    // The variants get copies of the strings and own them, so both are released below whether or
    // not the call succeeds.
    NPN_InitializeVariantWithStringCopy(&args[0], &nameText);
    NPN_InitializeVariantWithStringCopy(&args[1], &valueText);
    NPVariant result;
    // Gives the result a defined type before the call; it is released only if the call succeeded
    // and filled it.
    result.type = NPVariantType_Void;
    const bool sent
        = NPN_Invoke(&m_npp, m_scriptable, NPN_GetStringIdentifier("SetVariable"), args, 2, &result);
    NPN_ReleaseVariantValue(&args[0]);
    NPN_ReleaseVariantValue(&args[1]);
    if (sent)
        NPN_ReleaseVariantValue(&result);
    return sent ? 0 : 1;
}

bool NSPluginHostWnd::initSetVariableDelayTimer(int flashId, CAtlString variable, CAtlString value)
{
    return m_widget->initSetVariableDelayTimer(flashId, variable, value);
}

// Calls a method without arguments. The caller owns the returned variant and has to release its
// value and delete it. Null stands for a missing name, script object or method, and for a failed
// call.
NPVariant* NSPluginHostWnd::SendFlashCommand(const char* method)
{
    if (!method)
        return nullptr;
    const NPIdentifier identifier = NPN_GetStringIdentifier(method);
    if (!FetchScriptable())
        return nullptr;
    if (!NPN_HasMethod(&m_npp, m_scriptable, identifier))
        return nullptr;
    auto* result = new NPVariant;
    result->type = NPVariantType_Void;
    if (!NPN_Invoke(&m_npp, m_scriptable, identifier, nullptr, 0, result)) {
        delete result;
        return nullptr;
    }
    return result;
}

bool NSPluginHostWnd::sendFakeEvent(void* event)
{
    // No event counts as handled; a missing handler or instance does not.
    if (!event)
        return true;
    const NPPluginFuncs funcs = m_host->GetNPPluginFuncs();
    if (!funcs.event || !m_created)
        return false;
    return funcs.event(&m_npp, event) != 0;
}

void NSPluginHostWnd::InvalidateFlash(tagRECT& rect)
{
    if (m_container)
        m_container->InvalidateFlash(rect);
}

bool NSPluginHostWnd::isTransparent()
{
    return m_container && m_container->isTransparent();
}

JSContext* NSPluginHostWnd::GetGlobalContext()
{
    return m_host ? m_host->GetGlobalContext() : nullptr;
}

JSObject* NSPluginHostWnd::GetGlobalObject()
{
    return m_host ? m_host->GetGlobalObject() : nullptr;
}

void* NSPluginHostWnd::GetDisplay()
{
    return m_widget ? m_widget->GetDisplay() : nullptr;
}

void NSPluginHostWnd::NSPluginHostWndWrapperObject(JSContext* context, JSObject* target)
{
    if (!context || !target)
        return;
    // The lookup adds an empty entry for a new target. The reference is used until the owner is
    // set, so nothing may be added to the hash in between.
    QPointer<NSPluginHostWndWrapper>& wrapper = NSPluginHostWndWrappers()[target];
    // A target of an engine made since (at a reused address) has none yet.
    if (!wrapper || !target->Value().hasOwnProperty(QStringLiteral("SVKObj"))) {
        auto* native = new NSPluginHostWndWrapper(context);
        QJSEngine& engine = context->Engine();
        // The engine owns the native end (JavaScript ownership).
        QJSValue nativeValue = engine.newQObject(native);
        QJSValue define = engine.evaluate(QString::fromLatin1(NSPluginHostWndWrapperDefinition));
        define.call({ target->Value(), nativeValue });
        wrapper = native;
    }
    // From here on, scripts on this target reach this window, even if the object was made for an
    // earlier one.
    wrapper->owner = this;
    m_scriptObject = wrapper;
}

void NSPluginHostWnd::PauseFlashControl()
{
    // While this is set, ForceRedrawRect() drops the plug-in's redraw requests.
    m_paused = true;
    m_widget->PauseFlashControl();
}

void NSPluginHostWnd::ResumeFlashControl()
{
    m_paused = false;
    m_widget->ResumeFlashControl();
}

int NSPluginHostWnd::ForceRedrawRect(NPRect* rect)
{
    if (m_paused || !rect)
        return 0;
    tagRECT area;
    area.left = rect->left;
    area.top = rect->top;
    area.right = rect->right;
    area.bottom = rect->bottom;
    InvalidateFlash(area);
    return 0;
}

void NSPluginHostWnd::ForceRedrawRect(const NPRect& rect)
{
    // The other overload takes a pointer that is not const, so it gets a copy.
    NPRect copy = rect;
    ForceRedrawRect(&copy);
}

void NSPluginHostWnd::OnVisibleDocumentChanged(CRect rect)
{
    // The plug-in moves against the scrolling: if the left edge goes from 100 to 130, dx is -30
    // and the plug-in shifts 30 to the left.
    const float dx = static_cast<float>(m_lastVisible.left - rect.left);
    const float dy = static_cast<float>(m_lastVisible.top - rect.top);
    // Only the left and top edges count; if just the size has changed, the stored rectangle stays
    // as it was.
    if (dx == 0 && dy == 0)
        return;
    SizeToFitPluginInstance(RectF(m_position.X + dx, m_position.Y + dy, m_size.Width, m_size.Height));
    // Moved only after the call above, which adds the shift itself; the other way round it would
    // be counted twice.
    m_position.X += dx;
    m_position.Y += dy;
    m_lastVisible = rect;
}

NPError NSPluginHostWnd::SizeToFitPluginInstance(RectF rect)
{
    return m_widget->SizeToFitPluginInstance(rect);
}

NPError NSPluginHostWnd::ResizeInternalFlashControlToScreenPixels(RectF rect)
{
    // Only the size of the argument is used; the position is the one tracked while scrolling.
    const NPError result = m_widget->ResizeInternalFlashControlToScreenPixels(
        RectF(m_position.X, m_position.Y, rect.Width, rect.Height));
    m_size = SizeF(rect.Width, rect.Height);
    return result;
}

void NSPluginHostWnd::OnFlashWindowMessage(unsigned int message, unsigned long wParam, long lParam)
{
    // The point is packed into one number, x in the low 16 bits and y in the next 16: 0x0014000A
    // gives x 10 and y 20. Both are read as unsigned.
    const unsigned long bits = static_cast<unsigned long>(lParam);
    m_widget->OnFlashWindowMessage(message, wParam,
        PointF(static_cast<float>(bits & 0xFFFF), static_cast<float>((bits >> 16) & 0xFFFF)));
}

void NSPluginHostWnd::DisplayBitmap(float value, bool unused)
{
    // This and the drawing calls below use the widget without a null test, so they are valid only
    // between the constructor and the destructor.
    m_widget->DisplayBitmap(value, unused);
}

void NSPluginHostWnd::HideBitmap()
{
    m_widget->HideBitmap();
}

void NSPluginHostWnd::DrawBitmapIntoGraphics(
    const boost::shared_ptr<GXGraphicsContext>& context, RectF destination, unsigned int colourKey)
{
    m_widget->DrawBitmapIntoGraphics(context, destination, colourKey);
}

bool NSPluginHostWnd::IsPixelTransparent(PointF point)
{
    return m_widget->IsPixelTransparent(point);
}

boost::shared_ptr<GXBitmap> NSPluginHostWnd::GetFlashSnapshotAsGXBitmapPtr()
{
    return m_widget->GetFlashSnapshotAsGXBitmapPtr();
}
