#pragma once

// The host's script environment: one engine with one global object, in which
// the plug-in's content runs its calls. Content runs here only: the engine
// has no extensions and no object but the standard ones and those the host
// defines. Every evaluation and call stops after a time limit (a script
// error; the engine stays usable) and texts above 1 MiB are refused. Runs
// nest when content calls the host and the host runs content again: a
// nested run ends when its own limit or any enclosing one has passed, and
// the enclosing run stops too. Runs also stop, all those under way, once
// the process has grown by more than the memory limit since they began
// (read every few milliseconds, so a single allocation may overshoot it);
// the engine then lets go of what they held.
//
// The engine lives on the thread that made the context, and every run is
// made on that thread; a watchdog thread of the context only interrupts a
// run that overstays. Calls from any other thread fail without touching the
// engine.

#include <QJSValue>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

class JSObject;
class QJSEngine;

class JSContext {
public:
    static constexpr int MaximumScriptBytes = 1 << 20;
    static constexpr int DefaultTimeoutMilliseconds = 2000;
    static constexpr size_t DefaultMemoryLimitBytes = size_t(256) << 20;

    JSContext();
    ~JSContext();
    JSContext(const JSContext&) = delete;
    JSContext& operator=(const JSContext&) = delete;

    QJSEngine& Engine();
    JSObject* GlobalObject();
    // The handle of an object value, the same one for the same object (kept
    // for the context's life, found in one step by a number the host keeps
    // on the object under a symbol of its own); null for a value that is not
    // an object.
    JSObject* ObjectFor(const QJSValue& value);
    bool IsGlobalObject(const QJSValue& value) const;
    // Whether the caller is on the engine's thread, the only one where the
    // engine and its values may be touched.
    bool OnEngineThread() const;

    // Runs UTF-8 text with the object's properties in scope; false for a
    // script error, a text that is too long or an interrupted run.
    bool EvaluateScript(JSObject* scope, const char* utf8, size_t length, const QString& fileName, int line,
        QJSValue* result);
    bool GetProperty(JSObject* object, const QString& name, QJSValue* value);
    bool SetProperty(JSObject* object, const QString& name, const QJSValue& value);
    // false when the test itself fails; *found says whether it exists.
    bool HasProperty(JSObject* object, const QString& name, bool* found);
    bool DeleteProperty(JSObject* object, const QString& name);
    static bool IsFunction(const QJSValue& value);
    bool CallFunctionName(
        JSObject* object, const QString& name, const QJSValueList& arguments, QJSValue* result);
    // The same with count values at arguments: no list to make.
    bool CallFunctionName(
        JSObject* object, const QString& name, const QJSValue* arguments, int count, QJSValue* result);

    // The growth runs may cause; 0 sets no limit.
    void SetMemoryLimitBytes(size_t bytes);
    size_t MemoryLimitBytes() const;
    void SetTimeoutMilliseconds(int milliseconds);
    int TimeoutMilliseconds() const;

    // Data the host keeps with the context and with its global object.
    void SetContextPrivate(void* data);
    void* ContextPrivate() const;
    void SetGlobalPrivate(void* data);
    void* GlobalPrivate() const;

    // Where script errors of host functions go; qWarning without one.
    void SetErrorReporter(const std::function<void(const QString&)>& reporter);
    void ReportError(const QString& message);

private:
    class Private;
    std::unique_ptr<Private> d;
};
