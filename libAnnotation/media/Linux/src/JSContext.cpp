#include "JSContext.h"

#include "JSObject.h"

#include <QHash>
#include <QJSEngine>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Content code runs inside these, so that a thrown value is a failure
// rather than a result, and nothing of the host is in its scope.
// Global code apart: the engine makes an indirect eval direct in a function
// that also holds a with statement, and declarations would stay local.
const char JSContextEvaluateGlobalHelper[]
    = "(function (src) { try { return [true, (0, eval)(src)]; } catch (e) { return [false]; } })";
const char JSContextEvaluateHelper[]
    = "(function (s, src) {\n"
      "  try {\n"
      "    return [true, (function () { with (s) { return eval(src); } }).call(s)];\n"
      "  } catch (e) { return [false]; }\n"
      "})";
// The bridge's own calls answer the value itself, or the host's failure
// marker when the content threw: no array to make and read at every call.
// Each is made by calling its maker with the marker, and runs with the
// object as "this", so that only the name and the call's own arguments go
// into the argument list. Calls of up to four arguments pass them as they
// are (an array costs more than the call).
const char* const JSContextCallHelpers[] = {
    "(function (f) { return function (n) { 'use strict'; try { return this[n](); } catch (e) { return f; } "
    "}; })",
    "(function (f) { return function (n, a) { 'use strict'; try { return this[n](a); } catch (e) { return f; "
    "} };"
    " })",
    "(function (f) { return function (n, a, b) { 'use strict'; try { return this[n](a, b); } catch (e) {"
    " return f; } }; })",
    "(function (f) { return function (n, a, b, c) { 'use strict'; try { return this[n](a, b, c); } catch (e) "
    "{"
    " return f; } }; })",
    "(function (f) { return function (n, a, b, c, d) { 'use strict'; try { return this[n](a, b, c, d); }"
    " catch (e) { return f; } }; })",
};
const char JSContextCallArrayHelper[]
    = "(function (f) { return function (n, a) { 'use strict';"
      " try { return this[n].apply(this, a); } catch (e) { return f; } }; })";
const char JSContextGetHelper[] = "(function (f) { return function (n) { 'use strict'; try { return this[n]; "
                                  "} catch (e) { return f; } }; })";
// Setting and deleting stay in sloppy mode: a property that refuses the
// change is left as it is, not a failure.
const char JSContextSetHelper[] = "(function (f) { return function (n, v) {"
                                  " try { this[n] = v; return true; } catch (e) { return f; } }; })";
const char JSContextHasHelper[] = "(function (f) { return function (n) { 'use strict'; try { return n in "
                                  "this; } catch (e) { return f; } }; })";
const char JSContextDeleteHelper[] = "(function (f) { return function (n) {"
                                     " try { return delete this[n]; } catch (e) { return f; } }; })";
// An object's handle number, kept on the object under a symbol only the host
// holds (not enumerable, not writable, not configurable), so that it is
// found in one step. The helper answers the number; -1 - n when the object
// has just been given the next number n (the count is kept here, so that a
// call needs no argument list); the marker when it takes no property
// (frozen, or a proxy refusing). Only an own property counts (a tagged
// object may be another's prototype), unless the test itself fails (a proxy
// whose traps break the rules): the host checks every number it finds. A
// proxy may answer any number as found, so only numbers from zero up are
// taken as found, and a number below is always the helper's own.
// The functions are taken before any content runs, and the one descriptor,
// reused, inherits nothing content could add to it.
const char JSContextTagHelper[]
    = "(function (f) {\n"
      "  var key = Symbol(), define = Object.defineProperty;\n"
      "  var hasOwn = Function.prototype.call.bind(Object.prototype.hasOwnProperty);\n"
      "  var described = Object.create(null), count = 0;\n"
      "  return function () {\n"
      "    'use strict';\n"
      "    try {\n"
      "      var found = this[key], own = true;\n"
      "      if (found !== undefined) {\n"
      "        try { own = hasOwn(this, key); } catch (e) {}\n"
      "        if (own && found >= 0) return found;\n"
      "      }\n"
      "      described.value = count;\n"
      "      define(this, key, described);\n"
      "      return -1 - count++;\n"
      "    } catch (e) { return f; }\n"
      "  };\n"
      "})";
// A number given by a run stopped before the host saw the answer leaves a
// gap in the handle table; one this far beyond its end is not believed.
constexpr size_t JSContextMaximumHandleGap = 4096;
// Names the bridge has used, kept as engine strings in argument lists of
// their own: a name or a list made anew for every access costs more than
// the access. Content may use any number of names, so the cache stops
// growing at this size.
constexpr int JSContextMaximumCachedNames = 4096;

using JSContextClock = std::chrono::steady_clock;

// How often the watchdog reads the process's size while content runs.
constexpr std::chrono::milliseconds JSContextMemoryPeriod(5);

// The process's resident bytes, read from the statm file kept open; 0 when
// it cannot be read.
size_t JSContextResidentBytes(int statm)
{
    char text[128];
    const ssize_t count = statm >= 0 ? ::pread(statm, text, sizeof text - 1, 0) : -1;
    if (count <= 0)
        return 0;
    text[count] = 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (std::sscanf(text, "%llu %llu", &size, &resident) != 2)
        return 0;
    return size_t(resident) * size_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

class JSContext::Private {
public:
    Private();
    ~Private();

    // Calls a helper under the time limit, with instance as "this" when
    // given; false when it threw, failed or was stopped. Evaluation helpers
    // answer [ok, value], the others the value or the failure marker.
    bool Run(QJSValue& helper, const QJSValue* instance, const QJSValueList& arguments, QJSValue* value,
        bool answersArray = false);
    // The handle of an object, made on first sight.
    JSObject* ObjectFor(const QJSValue& value);
    // Calls the helper for count arguments with the name and the arguments.
    bool Call(JSObject* object, const QString& name, const QJSValue* arguments, int count, QJSValue* result);
    // The list [name, count values] for count up to four, to be filled.
    QJSValueList& Arguments(const QString& name, int count);
    // The argument list of one name, the engine's string for it, cached.
    const QJSValueList& Name(const QString& name);
    bool OnEngineThread() const { return std::this_thread::get_id() == engineThread; }

    QJSEngine engine;
    // The engine is used on the thread that made the context only: it is
    // not safe from any other, and the watchdog touches nothing but the
    // interruption flag.
    const std::thread::id engineThread = std::this_thread::get_id();
    // Handles by number; null where a number given was never seen.
    std::vector<std::unique_ptr<JSObject>> objects;
    JSObject* global = nullptr;
    QJSValue evaluateGlobalHelper, evaluateHelper, callArrayHelper, getHelper, setHelper, hasHelper,
        deleteHelper;
    QJSValue callHelpers[5];
    QJSValue failure; // the marker: an object content never sees
    QJSValue tagHelper;
    // Handles of objects that carry no number (see the tag helper): few,
    // searched one by one.
    std::vector<std::unique_ptr<JSObject>> untagged;
    // The argument lists of calls with up to four arguments, [name, a, ...],
    // filled anew for each call: a list allocates every value it holds. A
    // nested call may refill one, which is safe as the engine copies the
    // arguments before it runs anything.
    QJSValueList arguments[5];
    QHash<QString, QJSValueList> names;
    QJSValueList uncachedName; // a name beyond the cache, for one run
    int timeout = JSContext::DefaultTimeoutMilliseconds;
    std::atomic<size_t> memoryLimit { JSContext::DefaultMemoryLimitBytes }; // read by the watchdog
    void* contextPrivate = nullptr;
    void* globalPrivate = nullptr;
    std::function<void(const QString&)> reporter;

private:
    void Watch();

    // One watchdog for the context's life: runs nest (content calls the
    // host, whose callback runs content again), and each has a deadline.
    // The engine's interruption is raised when any deadline has passed and
    // stays raised until every run whose deadline passed has ended. While
    // runs are under way it also reads the process's size: grown past the
    // memory limit since runs began, every run under way stops as if its
    // deadline had passed, and the engine collects its garbage once the
    // outermost has ended. A run wakes the watchdog only when it sleeps past
    // the run's deadline (after a quiet spell of a whole period without
    // runs, or an interruption), not at every call.
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<JSContextClock::time_point> deadlines; // the runs under way, outermost first
    JSContextClock::time_point watchedUntil = JSContextClock::time_point::max(); // max: asleep
    bool raised = false; // the interruption is the watchdog's
    bool overgrown = false; // past the memory limit: every run under way stops
    bool sized = false; // the size runs began at is known
    bool idleOnce = false; // found no run under way at the last wake-up
    size_t sizeAtStart = 0;
    int statm = -1;
    bool stopping = false;
    std::thread watchdog;
};

JSContext::Private::Private()
    : statm(::open("/proc/self/statm", O_RDONLY | O_CLOEXEC))
    , watchdog([this] { Watch(); })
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
    if (statm >= 0)
        ::close(statm);
}

void JSContext::Private::Watch()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        const JSContextClock::time_point now = JSContextClock::now();
        JSContextClock::time_point next = JSContextClock::time_point::max();
        bool passed = overgrown;
        for (const JSContextClock::time_point& deadline : deadlines) {
            if (deadline <= now)
                passed = true;
            else
                next = std::min(next, deadline);
        }
        const size_t limit = memoryLimit;
        if (!deadlines.empty() && limit > 0 && !passed) {
            const size_t size = JSContextResidentBytes(statm);
            if (!sized) {
                sizeAtStart = size;
                sized = true;
            } else if (size > sizeAtStart && size - sizeAtStart > limit) {
                overgrown = true;
                passed = true;
            }
            next = std::min(next, now + JSContextMemoryPeriod);
        } else if (deadlines.empty()) {
            sized = false;
            // Short runs come in streams, often ended before the watchdog
            // is up: waking it for each would cost more than they do. One
            // more period without runs before it sleeps till a run wakes it.
            if (!idleOnce) {
                idleOnce = true;
                next = now + JSContextMemoryPeriod;
            }
        }
        if (!deadlines.empty())
            idleOnce = false;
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

bool JSContext::Private::Run(QJSValue& helper, const QJSValue* instance, const QJSValueList& arguments,
    QJSValue* value, bool answersArray)
{
    const JSContextClock::time_point deadline = JSContextClock::now() + std::chrono::milliseconds(timeout);
    {
        std::lock_guard<std::mutex> lock(mutex);
        deadlines.push_back(deadline);
        if (deadline < watchedUntil)
            wake.notify_one();
    }
    QJSValue answer = instance ? helper.callWithInstance(*instance, arguments) : helper.call(arguments);
    bool interrupted = false;
    bool collect = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        deadlines.pop_back();
        interrupted = engine.isInterrupted();
        // Only a nested run has enclosing ones to look at: the outermost
        // asks no clock.
        bool enclosingPassed = false;
        if (!deadlines.empty()) {
            const JSContextClock::time_point now = JSContextClock::now();
            enclosingPassed = overgrown
                || std::any_of(deadlines.begin(), deadlines.end(),
                    [&now](const JSContextClock::time_point& enclosing) { return enclosing <= now; });
        } else if (overgrown) {
            overgrown = false;
            sized = false;
            collect = true;
        }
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
    if (collect) {
        // The runs grew past the limit: a failure, whatever they answered.
        // What they held goes now, back to the system too.
        answer = QJSValue();
        engine.collectGarbage();
        ::malloc_trim(0);
        return false;
    }
    if (interrupted || answer.isError())
        return false;
    if (answersArray) {
        if (!answer.isArray() || !answer.property(0).toBool())
            return false;
        if (value)
            *value = answer.property(1);
        return true;
    }
    if (answer.strictlyEquals(failure))
        return false;
    if (value)
        *value = std::move(answer);
    return true;
}

JSObject* JSContext::Private::ObjectFor(const QJSValue& value)
{
    QJSValue tag;
    if (Run(tagHelper, &value, QJSValueList(), &tag) && tag.isNumber()) {
        const double number = tag.toNumber();
        const size_t size = objects.size();
        if (number <= -1) {
            // Given just now, by the helper's own count.
            const double given = -1 - number;
            if (given >= double(size) && given <= double(size + JSContextMaximumHandleGap)
                && given == std::floor(given)) {
                objects.resize(size_t(given));
                objects.emplace_back(new JSObject(value));
                return objects.back().get();
            }
        } else if (number < double(size) && objects[size_t(number)]
            && objects[size_t(number)]->Value().strictlyEquals(value)) {
            // The number must name this very object: a proxy answers what
            // its content likes.
            return objects[size_t(number)].get();
        }
    }
    for (const std::unique_ptr<JSObject>& object : untagged) {
        if (object->Value().strictlyEquals(value))
            return object.get();
    }
    untagged.emplace_back(new JSObject(value));
    return untagged.back().get();
}

bool JSContext::Private::Call(
    JSObject* object, const QString& name, const QJSValue* arguments, int count, QJSValue* result)
{
    if (count < int(sizeof callHelpers / sizeof callHelpers[0])) {
        QJSValueList& passed = Arguments(name, count);
        for (int i = 0; i < count; ++i)
            passed[i + 1] = arguments[i];
        return Run(callHelpers[count], &object->Value(), passed, result);
    }
    QJSValue array = engine.newArray(uint(count));
    for (int i = 0; i < count; ++i)
        array.setProperty(quint32(i), arguments[i]);
    return Run(callArrayHelper, &object->Value(), { Name(name).at(0), array }, result);
}

QJSValueList& JSContext::Private::Arguments(const QString& name, int count)
{
    QJSValueList& list = arguments[count];
    if (list.isEmpty()) {
        for (int i = 0; i <= count; ++i)
            list.append(QJSValue());
    }
    list[0] = Name(name).at(0);
    return list;
}

const QJSValueList& JSContext::Private::Name(const QString& name)
{
    const auto found = names.constFind(name);
    if (found != names.constEnd())
        return found.value();
    if (names.size() < JSContextMaximumCachedNames)
        return *names.insert(name, { engine.toScriptValue(name) });
    uncachedName = { engine.toScriptValue(name) };
    return uncachedName;
}

JSContext::JSContext()
    : d(new Private)
{
    QJSEngine& engine = d->engine;
    d->failure = engine.newObject();
    const auto make = [this, &engine](const char* maker) {
        return engine.evaluate(QString::fromLatin1(maker)).call({ d->failure });
    };
    d->evaluateGlobalHelper = engine.evaluate(QString::fromLatin1(JSContextEvaluateGlobalHelper));
    d->evaluateHelper = engine.evaluate(QString::fromLatin1(JSContextEvaluateHelper));
    for (size_t i = 0; i < sizeof JSContextCallHelpers / sizeof JSContextCallHelpers[0]; ++i)
        d->callHelpers[i] = make(JSContextCallHelpers[i]);
    d->callArrayHelper = make(JSContextCallArrayHelper);
    d->getHelper = make(JSContextGetHelper);
    d->setHelper = make(JSContextSetHelper);
    d->hasHelper = make(JSContextHasHelper);
    d->deleteHelper = make(JSContextDeleteHelper);
    d->tagHelper = make(JSContextTagHelper);
    d->global = d->ObjectFor(engine.globalObject());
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
    return d->OnEngineThread() && value.isObject() ? d->ObjectFor(value) : nullptr;
}

bool JSContext::IsGlobalObject(const QJSValue& value) const
{
    return value.isObject() && value.strictlyEquals(d->global->Value());
}

bool JSContext::OnEngineThread() const
{
    return d->OnEngineThread();
}

bool JSContext::EvaluateScript(
    JSObject* scope, const char* utf8, size_t length, const QString& fileName, int line, QJSValue* result)
{
    Q_UNUSED(fileName);
    Q_UNUSED(line);
    if (!scope || !d->OnEngineThread() || (!utf8 && length) || length > size_t(MaximumScriptBytes))
        return false;
    const QString text = QString::fromUtf8(utf8, int(length));
    if (scope == d->global || scope->Value().strictlyEquals(d->global->Value()))
        return d->Run(d->evaluateGlobalHelper, nullptr, { text }, result, true);
    return d->Run(d->evaluateHelper, nullptr, { scope->Value(), text }, result, true);
}

bool JSContext::GetProperty(JSObject* object, const QString& name, QJSValue* value)
{
    return object && d->OnEngineThread() && d->Run(d->getHelper, &object->Value(), d->Name(name), value);
}

bool JSContext::SetProperty(JSObject* object, const QString& name, const QJSValue& value)
{
    if (!object || !d->OnEngineThread())
        return false;
    QJSValueList& passed = d->Arguments(name, 1);
    passed[1] = value;
    return d->Run(d->setHelper, &object->Value(), passed, nullptr);
}

bool JSContext::HasProperty(JSObject* object, const QString& name, bool* found)
{
    QJSValue answer;
    if (!object || !d->OnEngineThread() || !d->Run(d->hasHelper, &object->Value(), d->Name(name), &answer))
        return false;
    if (found)
        *found = answer.toBool();
    return true;
}

bool JSContext::DeleteProperty(JSObject* object, const QString& name)
{
    QJSValue answer;
    return object && d->OnEngineThread() && d->Run(d->deleteHelper, &object->Value(), d->Name(name), &answer)
        && answer.toBool();
}

bool JSContext::IsFunction(const QJSValue& value)
{
    return value.isCallable();
}

bool JSContext::CallFunctionName(
    JSObject* object, const QString& name, const QJSValueList& arguments, QJSValue* result)
{
    if (!object || !d->OnEngineThread())
        return false;
    std::vector<QJSValue> values(arguments.begin(), arguments.end());
    return d->Call(object, name, values.data(), int(values.size()), result);
}

bool JSContext::CallFunctionName(
    JSObject* object, const QString& name, const QJSValue* arguments, int count, QJSValue* result)
{
    return object && (arguments || count == 0) && count >= 0 && d->OnEngineThread()
        && d->Call(object, name, arguments, count, result);
}

void JSContext::SetMemoryLimitBytes(size_t bytes)
{
    d->memoryLimit = bytes;
}

size_t JSContext::MemoryLimitBytes() const
{
    return d->memoryLimit;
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
