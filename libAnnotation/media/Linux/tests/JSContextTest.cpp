#include "JSContext.h"
#include "JSObject.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QObject>
#include <gtest/gtest.h>

#include <string>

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
        "[plain, frozen, liar, other]",
        &objects));
    const int count = 4;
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
