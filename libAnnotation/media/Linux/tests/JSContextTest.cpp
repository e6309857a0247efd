#include "JSContext.h"
#include "JSObject.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

bool JSContextTestRun(JSContext& context, const std::string& text, QJSValue* result)
{
    return context.EvaluateScript(context.GlobalObject(), text.data(), text.size(), QStringLiteral("script"), 1, result);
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
        context.Engine().globalObject().setProperty(QStringLiteral("hook"), context.Engine().newQObject(&hook));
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
                "var t = Date.now(); while (Date.now() - t < 50) hook.objectName = 'n' + Math.random();", nullptr);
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
    ASSERT_TRUE(JSContextTestRun(context, "var bag = { twice: function (n) { return 2 * n; } }; bag", &result));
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
    for (const char* name : {"print", "console", "Qt", "qsTr", "require", "XMLHttpRequest", "gc"}) {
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
    ASSERT_TRUE(context.EvaluateScript(movie, text.data(), text.size(), QStringLiteral("script"), 1, &result));
    EXPECT_EQ(result.toInt(), 13);
    EXPECT_EQ(context.ObjectFor(QJSValue(3)), nullptr);
}

} // namespace
