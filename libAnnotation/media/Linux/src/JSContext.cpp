#include "JSContext.h"

#include "JSObject.h"

#include <QJSEngine>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Content code runs inside these, so that a thrown value is a failure
// rather than a result, and nothing of the host is in its scope.
// Global code apart: the engine makes an indirect eval direct in a function
// that also holds a with statement, and declarations would stay local.
const char JSContextEvaluateGlobalHelper[]
    = "(function (src) { try { return [true, (0, eval)(src)]; } catch (e) { return [false]; } })";
const char JSContextEvaluateHelper[] = "(function (s, src) {\n"
                                       "  try {\n"
                                       "    return [true, (function () { with (s) { return eval(src); } }).call(s)];\n"
                                       "  } catch (e) { return [false]; }\n"
                                       "})";
const char JSContextCallHelper[]
    = "(function (o, n, a) { try { return [true, o[n].apply(o, a)]; } catch (e) { return [false]; } })";
const char JSContextGetHelper[] = "(function (o, n) { try { return [true, o[n]]; } catch (e) { return [false]; } })";
const char JSContextSetHelper[]
    = "(function (o, n, v) { try { o[n] = v; return [true]; } catch (e) { return [false]; } })";
const char JSContextHasHelper[]
    = "(function (o, n) { try { return [true, n in o]; } catch (e) { return [false]; } })";
const char JSContextDeleteHelper[]
    = "(function (o, n) { try { return [true, delete o[n]]; } catch (e) { return [false]; } })";

using JSContextClock = std::chrono::steady_clock;

} // namespace

class JSContext::Private {
public:
    Private();
    ~Private();

    // Calls a helper under the time limit; false when it threw, failed or
    // was stopped. The helper answers [ok, value].
    bool Run(QJSValue& helper, const QJSValueList& arguments, QJSValue* value);

    QJSEngine engine;
    std::vector<std::unique_ptr<JSObject>> objects;
    JSObject* global = nullptr;
    QJSValue evaluateGlobalHelper, evaluateHelper, callHelper, getHelper, setHelper, hasHelper, deleteHelper;
    int timeout = JSContext::DefaultTimeoutMilliseconds;
    void* contextPrivate = nullptr;
    void* globalPrivate = nullptr;
    std::function<void(const QString&)> reporter;

private:
    void Watch();

    // One watchdog for the context's life: runs nest (content calls the
    // host, whose callback runs content again), and each has a deadline.
    // The engine's interruption is raised when any deadline has passed and
    // stays raised until every run whose deadline passed has ended.
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<JSContextClock::time_point> deadlines; // the runs under way, outermost first
    JSContextClock::time_point watchedUntil = JSContextClock::time_point::max(); // max: asleep
    bool raised = false; // the interruption is the watchdog's
    bool stopping = false;
    std::thread watchdog;
};

JSContext::Private::Private()
    : watchdog([this] { Watch(); })
{
}

JSContext::Private::~Private()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    watchdog.join();
}

void JSContext::Private::Watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        const JSContextClock::time_point now = JSContextClock::now();
        JSContextClock::time_point next = JSContextClock::time_point::max();
        bool passed = false;
        for (const JSContextClock::time_point& deadline : deadlines) {
            if (deadline <= now)
                passed = true;
            else
                next = std::min(next, deadline);
        }
        if (passed && !raised) {
            engine.setInterrupted(true);
            raised = true;
        }
        // Once raised, the runs themselves end it: nothing to watch till then.
        watchedUntil = passed ? JSContextClock::time_point::max() : next;
        if (watchedUntil == JSContextClock::time_point::max())
            wake.wait(lock);
        else
            wake.wait_until(lock, watchedUntil);
    }
}

bool JSContext::Private::Run(QJSValue& helper, const QJSValueList& arguments, QJSValue* value)
{
    const JSContextClock::time_point deadline = JSContextClock::now() + std::chrono::milliseconds(timeout);
    {
        std::lock_guard<std::mutex> lock(mutex);
        deadlines.push_back(deadline);
        if (deadline < watchedUntil)
            wake.notify_one();
    }
    const QJSValue answer = helper.call(arguments);
    bool interrupted = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        deadlines.pop_back();
        interrupted = engine.isInterrupted();
        const JSContextClock::time_point now = JSContextClock::now();
        const bool enclosingPassed = std::any_of(deadlines.begin(), deadlines.end(),
            [&now](const JSContextClock::time_point& enclosing) { return enclosing <= now; });
        if (enclosingPassed) {
            // An enclosing run is out of time: it must stop too, whatever
            // this run met.
            if (!raised) {
                engine.setInterrupted(true);
                raised = true;
            }
        } else if (raised) {
            engine.setInterrupted(false);
            raised = false;
            if (!deadlines.empty())
                wake.notify_one(); // watch the enclosing runs again
        }
    }
    if (interrupted || answer.isError() || !answer.isArray() || !answer.property(0).toBool())
        return false;
    if (value)
        *value = answer.property(1);
    return true;
}

JSContext::JSContext()
    : d(new Private)
{
    d->objects.emplace_back(new JSObject(d->engine.globalObject()));
    d->global = d->objects.back().get();
    d->evaluateGlobalHelper = d->engine.evaluate(QString::fromLatin1(JSContextEvaluateGlobalHelper));
    d->evaluateHelper = d->engine.evaluate(QString::fromLatin1(JSContextEvaluateHelper));
    d->callHelper = d->engine.evaluate(QString::fromLatin1(JSContextCallHelper));
    d->getHelper = d->engine.evaluate(QString::fromLatin1(JSContextGetHelper));
    d->setHelper = d->engine.evaluate(QString::fromLatin1(JSContextSetHelper));
    d->hasHelper = d->engine.evaluate(QString::fromLatin1(JSContextHasHelper));
    d->deleteHelper = d->engine.evaluate(QString::fromLatin1(JSContextDeleteHelper));
}

JSContext::~JSContext() = default;

QJSEngine& JSContext::Engine()
{
    return d->engine;
}

JSObject* JSContext::GlobalObject()
{
    return d->global;
}

JSObject* JSContext::ObjectFor(const QJSValue& value)
{
    if (!value.isObject())
        return nullptr;
    for (const auto& object : d->objects) {
        if (object->Value().strictlyEquals(value))
            return object.get();
    }
    d->objects.emplace_back(new JSObject(value));
    return d->objects.back().get();
}

bool JSContext::IsGlobalObject(const QJSValue& value) const
{
    return value.isObject() && value.strictlyEquals(d->global->Value());
}

bool JSContext::EvaluateScript(
    JSObject* scope, const char* utf8, size_t length, const QString& fileName, int line, QJSValue* result)
{
    Q_UNUSED(fileName);
    Q_UNUSED(line);
    if (!scope || (!utf8 && length) || length > size_t(MaximumScriptBytes))
        return false;
    const QString text = QString::fromUtf8(utf8, int(length));
    if (scope == d->global || scope->Value().strictlyEquals(d->global->Value()))
        return d->Run(d->evaluateGlobalHelper, {text}, result);
    return d->Run(d->evaluateHelper, {scope->Value(), text}, result);
}

bool JSContext::GetProperty(JSObject* object, const QString& name, QJSValue* value)
{
    return object && d->Run(d->getHelper, {object->Value(), name}, value);
}

bool JSContext::SetProperty(JSObject* object, const QString& name, const QJSValue& value)
{
    return object && d->Run(d->setHelper, {object->Value(), name, value}, nullptr);
}

bool JSContext::HasProperty(JSObject* object, const QString& name, bool* found)
{
    QJSValue answer;
    if (!object || !d->Run(d->hasHelper, {object->Value(), name}, &answer))
        return false;
    if (found)
        *found = answer.toBool();
    return true;
}

bool JSContext::DeleteProperty(JSObject* object, const QString& name)
{
    QJSValue answer;
    return object && d->Run(d->deleteHelper, {object->Value(), name}, &answer) && answer.toBool();
}

bool JSContext::IsFunction(const QJSValue& value)
{
    return value.isCallable();
}

bool JSContext::CallFunctionName(
    JSObject* object, const QString& name, const QJSValueList& arguments, QJSValue* result)
{
    if (!object)
        return false;
    QJSValue array = d->engine.newArray(uint(arguments.size()));
    for (int i = 0; i < arguments.size(); ++i)
        array.setProperty(quint32(i), arguments.at(i));
    return d->Run(d->callHelper, {object->Value(), name, array}, result);
}

void JSContext::SetTimeoutMilliseconds(int milliseconds)
{
    d->timeout = qMax(1, milliseconds);
}

int JSContext::TimeoutMilliseconds() const
{
    return d->timeout;
}

void JSContext::SetContextPrivate(void* data)
{
    d->contextPrivate = data;
}

void* JSContext::ContextPrivate() const
{
    return d->contextPrivate;
}

void JSContext::SetGlobalPrivate(void* data)
{
    d->globalPrivate = data;
}

void* JSContext::GlobalPrivate() const
{
    return d->globalPrivate;
}

void JSContext::SetErrorReporter(const std::function<void(const QString&)>& reporter)
{
    d->reporter = reporter;
}

void JSContext::ReportError(const QString& message)
{
    if (d->reporter)
        d->reporter(message);
    else
        qWarning("%s", qUtf8Printable(message));
}
