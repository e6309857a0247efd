#include "JSContext.h"
#include "HeapInUse.h"
#include "JSObject.h"
#include "PeakResident.h"
#include "Sanitized.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool JSContextTestRun(JSContext& context, const std::string& text, QJSValue* result)
{
    return context.EvaluateScript(
        context.GlobalObject(), text.data(), text.size(), QStringLiteral("script"), 1, result);
}

// The process's resident size in MiB.
long JSContextTestResidentMiB()
{
    FILE* statm = std::fopen("/proc/self/statm", "re");
    long size = 0;
    long resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE) / (1 << 20);
}

// Scripts that allocate without end stop at the memory limit within their
// time, as a run past its time does: the run fails, the engine stays
// usable, and what the run held is let go; only what content keeps in its
// global variables stays, about the limit (read every few milliseconds).
TEST(JSContextLimits, RunsPastTheMemoryLimitStop)
{
    const struct {
        const char* script;
        long keptMiB; // what may stay after the run
    } cases[] = {
        { "var s = 'x'; while (true) s = s + s;", 2 * 64 + 16 },
        { "var b = []; while (true) b.push(new ArrayBuffer(1e7));", 2 * 64 + 16 },
        { "(function () { var s = 'x'; while (true) s = s + s; })()", 16 },
        { "(function () { var b = []; while (true) b.push(new ArrayBuffer(1e7)); })()", 16 },
        { "(function () { var a = []; while (true) a.push({ n: a.length, t: 'item ' + a.length }); })()",
            16 },
    };
    JSContext context;
    context.SetTimeoutMilliseconds(20000);
    const size_t limit = size_t(64) << 20;
    context.SetMemoryLimitBytes(limit);
    EXPECT_EQ(context.MemoryLimitBytes(), limit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        QJSValue result;
        ASSERT_TRUE(JSContextTestRun(context, "s = b = a = undefined; 0", &result));
        context.Engine().collectGarbage();
        const long before = JSContextTestResidentMiB();
        const size_t heapBefore = mosaiq::test::heapInUse();
        mosaiq::test::resetPeakResident();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(JSContextTestRun(context, c.script, &result));
        // Stopped by its size, well before its time, with at most a few
        // doublings past the limit.
        EXPECT_LT(clock.elapsed(), 15000);
        EXPECT_LT(
            mosaiq::test::peakResidentKiB() / 1024 - before, 6 * 64 * mosaiq::test::kSanitizedMemoryFactor);
        ASSERT_TRUE(JSContextTestRun(context, "6 * 7", &result));
        EXPECT_EQ(result.toInt(), 42);
        // What the heap holds: a sanitizer's quarantine keeps freed blocks
        // resident.
        const size_t heapAfter = mosaiq::test::heapInUse();
        EXPECT_LT(heapAfter > heapBefore ? long((heapAfter - heapBefore) >> 20) : 0L, c.keptMiB)
            << "held after the run";
    }
    // Without a limit a run that grows a little is left alone.
    context.SetMemoryLimitBytes(0);
    QJSValue result;
    ASSERT_TRUE(JSContextTestRun(context,
        "var k = []; for (var i = 0; i < 100; ++i) k.push(new ArrayBuffer(1e6)); k.length", &result));
    EXPECT_EQ(result.toInt(), 100);
}

TEST(JSContextLimits, EndlessLoopStopsAndTheEngineStaysUsable)
{
    JSContext context;
    context.SetTimeoutMilliseconds(200);
    QJSValue result;
    EXPECT_FALSE(JSContextTestRun(context, "while (true) {}", &result));
    ASSERT_TRUE(JSContextTestRun(context, "1+1", &result));
    EXPECT_EQ(result.toInt(), 2);

    // A call runs under the same limit.
    ASSERT_TRUE(JSContextTestRun(context, "function spin() { for (;;) {} }", &result));
    EXPECT_FALSE(context.CallFunctionName(context.GlobalObject(), QStringLiteral("spin"), {}, &result));
    ASSERT_TRUE(JSContextTestRun(context, "'still ' + 'here'", &result));
    EXPECT_EQ(result.toString(), QStringLiteral("still here"));
}

// Content calls the host, whose callback runs content again: the outer run's
// limit holds whatever the nested runs do with the engine's interruption.
TEST(JSContextLimits, NestedRunsKeepTheOuterLimit)
{
    for (int depth = 1; depth <= 3; ++depth) {
        SCOPED_TRACE(depth);
        // Outlives the engine that shows it to content; with a parent it
        // stays the test's own.
        QObject owner;
        QObject hook(&owner);
        JSContext context;
        context.SetTimeoutMilliseconds(300);
        context.Engine().globalObject().setProperty(
            QStringLiteral("hook"), context.Engine().newQObject(&hook));
        QElapsedTimer clock;
        int level = 0;
        QObject::connect(&hook, &QObject::objectNameChanged, [&] {
            // Ends a run that escaped its limit, so that a failure shows
            // as a time rather than a hang.
            if (clock.elapsed() > 4000) {
                context.Engine().setInterrupted(true);
                return;
            }
            if (level >= depth)
                return;
            ++level;
            JSContextTestRun(context,
                "var t = Date.now(); while (Date.now() - t < 50) hook.objectName = 'n' + Math.random();",
                nullptr);
            --level;
        });
        clock.start();
        QJSValue result;
        EXPECT_FALSE(JSContextTestRun(context, "for (var i = 0;; ++i) hook.objectName = 'o' + i;", &result));
        EXPECT_LT(clock.elapsed(), 300 + 1200); // a loaded machine schedules late
        ASSERT_TRUE(JSContextTestRun(context, "1+1", &result));
        EXPECT_EQ(result.toInt(), 2);
    }
}

// The process's address space in bytes.
size_t JSContextTestVirtualBytes()
{
    FILE* statm = std::fopen("/proc/self/statm", "re");
    long size = 0;
    if (statm) {
        if (std::fscanf(statm, "%ld", &size) != 1)
            size = 0;
        std::fclose(statm);
    }
    return size_t(size) * size_t(::sysconf(_SC_PAGESIZE));
}

// Under an address-space limit 1 GiB above what the program maps, the
// default memory limit stops the runs before an allocation fails: the host
// lives on.
TEST(JSContextLimits, TheHostLivesUnderAnAddressSpaceLimit)
{
    if (mosaiq::test::kSanitized)
        GTEST_SKIP() << "the sanitizers map address space of their own";
    EXPECT_EXIT(
        {
            rlimit limit {};
            limit.rlim_cur = limit.rlim_max = JSContextTestVirtualBytes() + (size_t(1) << 30);
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(2);
            JSContext context;
            QJSValue result;
            const bool doubled = JSContextTestRun(context, "var s = 'x'; while (true) s = s + s;", &result);
            const bool buffers = JSContextTestRun(
                context, "var b = []; while (true) b.push(new ArrayBuffer(1e7));", &result);
            const bool after = JSContextTestRun(context, "1+1", &result) && result.toInt() == 2;
            ::_exit(!doubled && !buffers && after ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A nested run that outgrows the limit stops every run under way, the
// outer one included, which would otherwise go on calling the host.
TEST(JSContextLimits, NestedRunPastTheMemoryLimitStopsTheOuterToo)
{
    QObject owner;
    QObject hook(&owner);
    JSContext context;
    context.SetTimeoutMilliseconds(20000);
    context.SetMemoryLimitBytes(size_t(64) << 20);
    context.Engine().globalObject().setProperty(QStringLiteral("hook"), context.Engine().newQObject(&hook));
    QElapsedTimer clock;
    int nested = 0;
    bool nestedAnswered = true;
    QObject::connect(&hook, &QObject::objectNameChanged, [&] {
        if (clock.elapsed() > 15000) {
            context.Engine().setInterrupted(true);
            return;
        }
        ++nested;
        nestedAnswered = JSContextTestRun(
            context, "(function () { var b = []; while (true) b.push(new ArrayBuffer(1e6)); })()", nullptr);
    });
    clock.start();
    QJSValue result;
    EXPECT_FALSE(JSContextTestRun(context, "for (var i = 0;; ++i) hook.objectName = 'o' + i;", &result));
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(nestedAnswered);
    ASSERT_TRUE(JSContextTestRun(context, "1+1", &result));
    EXPECT_EQ(result.toInt(), 2);
}

// One handle per object, whatever the object is or its content does: plain,
// frozen, a proxy that lies about its properties, after the content
// replaced the functions the host uses.
TEST(JSContextObjects, OneHandlePerObject)
{
    JSContext context;
    QJSValue objects;
    ASSERT_TRUE(JSContextTestRun(context,
        "var plain = {}, frozen = Object.freeze({}), other = {};"
        "var liar = new Proxy({}, { getOwnPropertyDescriptor: function () {"
        "  return { value: 0, configurable: true }; } });"
        "[plain, frozen, liar, other, Object.create(plain), Object.create(frozen)]",
        &objects));
    const int count = 6;
    JSObject* first[count];
    for (int i = 0; i < count; ++i) {
        first[i] = context.ObjectFor(objects.property(quint32(i)));
        ASSERT_NE(first[i], nullptr) << i;
        EXPECT_NE(first[i], context.GlobalObject()) << i;
        EXPECT_TRUE(first[i]->Value().strictlyEquals(objects.property(quint32(i)))) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(first[i], first[j]) << i << " " << j;
    }
    QJSValue ignored;
    ASSERT_TRUE(JSContextTestRun(context,
        "Object.defineProperty = function () {}; Object.getOwnPropertyDescriptor = function () { return 0; };"
        "Symbol = function () { return 'x'; };",
        &ignored));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(context.ObjectFor(objects.property(quint32(i))), first[i]) << i;
    EXPECT_EQ(context.ObjectFor(context.Engine().globalObject()), context.GlobalObject());
    EXPECT_EQ(context.ObjectFor(QJSValue(3)), nullptr);
}

// A proxy may answer anything for the host's hidden number: it never gets
// another object's handle, and at most a second one of its own.
TEST(JSContextObjects, LyingProxiesGetFewHandles)
{
    JSContext context;
    QJSValue proxies;
    ASSERT_TRUE(JSContextTestRun(context,
        "var answers = [0, 1, -1, -2, -4097, 1e12, 0.5, NaN, '0'];"
        "var list = answers.map(function (a) { return new Proxy({}, { get: function () { return a; } }); });"
        "list.push(new Proxy({}, { get: function () { return Math.floor(Math.random() * 8) - 4; } }));"
        "list",
        &proxies));
    const quint32 count = proxies.property(QStringLiteral("length")).toUInt();
    ASSERT_EQ(count, 10u);
    for (quint32 i = 0; i < count; ++i) {
        const QJSValue proxy = proxies.property(i);
        std::vector<JSObject*> seen;
        for (int round = 0; round < 10; ++round) {
            JSObject* handle = context.ObjectFor(proxy);
            ASSERT_NE(handle, nullptr) << i;
            EXPECT_TRUE(handle->Value().strictlyEquals(proxy)) << i;
            if (std::find(seen.begin(), seen.end(), handle) == seen.end())
                seen.push_back(handle);
        }
        EXPECT_LE(seen.size(), 2u) << i;
    }
    // Handles of honest objects made afterwards stay one per object.
    QJSValue plain;
    ASSERT_TRUE(JSContextTestRun(context, "({})", &plain));
    JSObject* first = context.ObjectFor(plain);
    EXPECT_EQ(context.ObjectFor(plain), first);
    EXPECT_EQ(context.ObjectFor(context.Engine().globalObject()), context.GlobalObject());
}

// Names are kept as engine strings up to a bound; beyond it they are made
// for the one run, and work the same.
TEST(JSContextObjects, ManyNames)
{
    JSContext context;
    QJSValue result;
    ASSERT_TRUE(
        JSContextTestRun(context, "var bag = { twice: function (n) { return 2 * n; } }; bag", &result));
    JSObject* bag = context.ObjectFor(result);
    ASSERT_NE(bag, nullptr);
    const int count = 6000;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(context.SetProperty(bag, QStringLiteral("p%1").arg(i), QJSValue(i))) << i;
    for (int i = count - 1; i >= 0; --i) {
        ASSERT_TRUE(context.GetProperty(bag, QStringLiteral("p%1").arg(i), &result)) << i;
        EXPECT_EQ(result.toInt(), i);
    }
    const QJSValue three(3);
    ASSERT_TRUE(context.CallFunctionName(bag, QStringLiteral("twice"), &three, 1, &result));
    EXPECT_EQ(result.toInt(), 6);
    bool found = true;
    ASSERT_TRUE(context.HasProperty(bag, QStringLiteral("missing"), &found));
    EXPECT_FALSE(found);
}

// The engine is not safe from other threads: a call made on one (a plug-in's
// own thread) fails and leaves the engine as it was.
TEST(JSContextThreads, CallsFromAnotherThreadFailUntouched)
{
    JSContext context;
    QJSValue movieValue;
    ASSERT_TRUE(JSContextTestRun(context,
        "var movie = { frame: 12, step: function () { return ++this.frame; } }; movie", &movieValue));
    JSObject* movie = context.ObjectFor(movieValue);
    ASSERT_NE(movie, nullptr);
    QJSValue other;
    ASSERT_TRUE(JSContextTestRun(context, "({})", &other));

    const std::string text = "movie.frame = 99";
    const QString frame = QStringLiteral("frame");
    bool evaluated = true, read = true, written = true, tested = true, deleted = true, called = true;
    JSObject* handle = movie;
    std::thread caller([&] {
        QJSValue value;
        bool found = false;
        evaluated = JSContextTestRun(context, text, &value);
        read = context.GetProperty(movie, frame, &value);
        written = context.SetProperty(movie, frame, QJSValue(5));
        tested = context.HasProperty(movie, frame, &found);
        deleted = context.DeleteProperty(movie, frame);
        called = context.CallFunctionName(movie, QStringLiteral("step"), {}, &value);
        handle = context.ObjectFor(other);
    });
    caller.join();
    EXPECT_FALSE(evaluated);
    EXPECT_FALSE(read);
    EXPECT_FALSE(written);
    EXPECT_FALSE(tested);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(called);
    EXPECT_EQ(handle, nullptr);

    QJSValue result;
    ASSERT_TRUE(context.GetProperty(movie, frame, &result));
    EXPECT_EQ(result.toInt(), 12);
    ASSERT_TRUE(context.CallFunctionName(movie, QStringLiteral("step"), {}, &result));
    EXPECT_EQ(result.toInt(), 13);
}

TEST(JSContextLimits, LongTextsAreRefused)
{
    JSContext context;
    QJSValue result;
    const std::string comment = "1//" + std::string(2 * 1024 * 1024, 'x');
    EXPECT_FALSE(JSContextTestRun(context, comment, &result));
    const std::string fits = "1//" + std::string(JSContext::MaximumScriptBytes - 3, 'x');
    EXPECT_TRUE(JSContextTestRun(context, fits, &result));
}

TEST(JSContextLimits, NothingButTheStandardObjects)
{
    JSContext context;
    QJSValue result;
    for (const char* name : { "print", "console", "Qt", "qsTr", "require", "XMLHttpRequest", "gc" }) {
        ASSERT_TRUE(JSContextTestRun(context, std::string("typeof ") + name, &result));
        EXPECT_EQ(result.toString(), QStringLiteral("undefined")) << name;
    }
}

TEST(JSContextLimits, EvaluationInTheScopeOfAnObject)
{
    JSContext context;
    QJSValue result;
    ASSERT_TRUE(JSContextTestRun(context, "var movie = { frame: 12 }; movie", &result));
    JSObject* movie = context.ObjectFor(result);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie, context.ObjectFor(result));
    const std::string text = "frame + 1";
    ASSERT_TRUE(
        context.EvaluateScript(movie, text.data(), text.size(), QStringLiteral("script"), 1, &result));
    EXPECT_EQ(result.toInt(), 13);
    EXPECT_EQ(context.ObjectFor(QJSValue(3)), nullptr);
}

} // namespace
