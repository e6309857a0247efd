/*
 * Calls the NPN browser functions directly and checks their return values, reference counts and
 * traces in a recording host window. Tests that need an instance share a fixture whose _NPP leads
 * to that window and its script context, while the identifier, object, MIME type and UTF-8 tests
 * run without it. Script text goes in through NPN_Evaluate or NPN_Invoke, and the answer comes
 * back as an NPVariant. The test then owns that answer and gives strings and objects back with
 * NPN_ReleaseVariantValue. References from NPN_GetValue are dropped with NPN_ReleaseObject.
 */
#include "npn.h"
#include "JSContext.h"
#include "JSObject.h"
#include "MimeType.h"
#include "RecordingHostWindow.h"
#include "unicodeToUTF8.h"

#include <QJSEngine>
#include <QtNumeric>
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Google Test builds a new fixture for each test, so script globals and recorded calls from one
// test are not seen by the next.
class NpnBridge : public ::testing::Test {
protected:
    // Runs a script on the window object. The caller owns the result and must release it when it
    // is a string or an object. A failed script is reported with its text, but the test goes on.
    NPVariant Evaluate(const char* script)
    {
        NPObject* global = Global();
        // An NPString is counted, so the length leaves out the terminating zero.
        NPString text = { script, uint32_t(std::strlen(script)) };
        NPVariant result;
        // Numbers come back from script as doubles, so a type that is still Int32 afterwards shows
        // that the result was not written.
        result.type = NPVariantType_Int32;
        EXPECT_TRUE(NPN_Evaluate(&npp, global, &text, &result)) << script;
        NPN_ReleaseObject(global);
        return result;
    }
    // Returns a reference that the caller must release.
    NPObject* Global()
    {
        NPObject* global = nullptr;
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns a pointer.
        EXPECT_EQ(NPN_GetValue(&npp, NPNVWindowNPObject, &global), NPERR_NO_ERROR);
        return global;
    }
    // Reads the string member of the union by its length, so the variant must hold a string and
    // must not have been released yet.
    static std::string Text(const NPVariant& v)
    {
        return std::string(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
    }

    RecordingHostWindow window;
    // The first field is the plug-in's private data; the second is the host's, and here it points
    // to the recording window.
    _NPP npp = { nullptr, &window };
};

// Identifiers are compared by pointer, so one name or number must give the same pointer on each
// call.
TEST(NpnIdentifiers, NamesAndNumbersKeepTheirIdentity)
{
    EXPECT_EQ(NPN_GetStringIdentifier("Play"), NPN_GetStringIdentifier("Play"));
    EXPECT_NE(NPN_GetStringIdentifier("Play"), NPN_GetStringIdentifier("play"));
    EXPECT_EQ(NPN_GetStringIdentifier(nullptr), nullptr);
    EXPECT_TRUE(NPN_IdentifierIsString(NPN_GetStringIdentifier("Play")));

    // 0 is in the list because it must not turn into a null identifier, and INT32_MIN because it
    // is the end of the range.
    for (int32_t number : { 0, -1, 7, INT32_MIN }) {
        NPIdentifier id = NPN_GetIntIdentifier(number);
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id, NPN_GetIntIdentifier(number));
        EXPECT_FALSE(NPN_IdentifierIsString(id));
        EXPECT_EQ(NPN_IntFromIdentifier(id), number);
        EXPECT_EQ(NPN_UTF8FromIdentifier(id), nullptr);
    }
    EXPECT_NE(NPN_GetIntIdentifier(0), NPN_GetIntIdentifier(-1));
    // A string identifier yields 0 even when its text is a number. That equals the answer for the
    // number 0, so NPN_IdentifierIsString has to tell the two apart.
    EXPECT_EQ(NPN_IntFromIdentifier(NPN_GetStringIdentifier("7")), 0);
    EXPECT_FALSE(NPN_IdentifierIsString(nullptr));

    // The name is three characters in five bytes. What comes back is a copy that the caller frees
    // with NPN_MemFree.
    NPUTF8* name = NPN_UTF8FromIdentifier(NPN_GetStringIdentifier("\xc3\xa9t\xc3\xa9"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "\xc3\xa9t\xc3\xa9");
    NPN_MemFree(name);

    const NPUTF8* names[] = { "a", "b", "a" };
    NPIdentifier ids[3] = {};
    NPN_GetStringIdentifiers(names, 3, ids);
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(ids[1], NPN_GetStringIdentifier("b"));
    // With a count of 0, or with no list of names, the output array must not be written.
    NPIdentifier untouched[1] = { nullptr };
    NPN_GetStringIdentifiers(names, 0, untouched);
    NPN_GetStringIdentifiers(nullptr, 1, untouched);
    EXPECT_EQ(untouched[0], nullptr);
}

// A class callback is a plain function without user data, so the count has to live outside the
// test.
int npnTestDeallocations = 0;
// The class below has no allocate function, so NPN_CreateObject gets the memory itself; this
// callback relies on being able to return it with free.
void NpnTestDeallocate(NPObject* object)
{
    ++npnTestDeallocations;
    std::free(object);
}

TEST(NpnObjects, ReferenceCounts)
{
    npnTestDeallocations = 0; // the test may run many times in one process
    EXPECT_EQ(NPN_CreateObject(nullptr, nullptr), nullptr);
    // Only deallocate is set: creation takes the default path, and destruction can be counted.
    NPClass counted = { 1, nullptr, NpnTestDeallocate, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr };
    NPObject* object = NPN_CreateObject(nullptr, &counted);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->_class, &counted);
    EXPECT_EQ(object->referenceCount, 1u);
    EXPECT_EQ(NPN_RetainObject(object), object);
    EXPECT_EQ(object->referenceCount, 2u);
    NPN_ReleaseObject(object);
    EXPECT_EQ(npnTestDeallocations, 0);
    // The count goes from 1 to 0 here and the object is freed, so it must not be read after this
    // line.
    NPN_ReleaseObject(object);
    EXPECT_EQ(npnTestDeallocations, 1);

    // A count already at 0 is left alone (an object the caller still holds).
    NPObject stale = { &counted, 0 };
    // Counting down from 0 would wrap to 4294967295, and a call to deallocate would pass a stack
    // address to free.
    NPN_ReleaseObject(&stale);
    EXPECT_EQ(stale.referenceCount, 0u);
    EXPECT_EQ(npnTestDeallocations, 1);
    NPN_ReleaseObject(nullptr);
    EXPECT_EQ(NPN_RetainObject(nullptr), nullptr);
}

// Each variant is converted to a script value and judged by a predicate in script; after that,
// values go the other way.
TEST_F(NpnBridge, VariantsToScriptAndBack)
{
    JSContext& context = window.context;
    struct Case {
        NPVariant in;
        const char* script; // a predicate on the value v
    };
    NPVariant nan;
    nan.type = NPVariantType_Double;
    // A NaN with its sign set and possibly a payload. An engine that keeps other values in NaN bit
    // patterns could misread it, so it must still arrive as a plain NaN.
    nan.value.doubleValue = -std::nan("7");
    // Characters of 2, 3 and 4 bytes, 9 in all. In UTF-16 the last one needs a surrogate pair, so
    // the script sees a length of 1 + 1 + 2 = 4.
    const char utf8[] = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    NPVariant text;
    text.type = NPVariantType_String;
    // The variant borrows the local array, so it must not go to NPN_ReleaseVariantValue.
    text.value.stringValue = { utf8, 9 };
    NPVariant broken;
    broken.type = NPVariantType_String;
    // The byte 0xff cannot occur in UTF-8; it has to become U+FFFD while the 'a' before it
    // survives.
    broken.value.stringValue = { "a\xff", 2 };
    NPVariant v[5];
    v[0].type = NPVariantType_Void;
    v[1].type = NPVariantType_Null;
    v[2].type = NPVariantType_Bool;
    v[2].value.boolValue = true;
    v[3].type = NPVariantType_Int32;
    v[3].value.intValue = -5;
    // This number is no known variant type, and such a type converts to undefined.
    v[4].type = NPVariantType(42);
    const Case cases[] = {
        { v[0], "v === undefined" },
        { v[1], "v === null" },
        { v[2], "v === true" },
        { v[3], "v === -5" },
        { v[4], "v === undefined" },
        { nan, "v !== v" },
        { text, "v === '\\u00e9\\u20ac\\ud83d\\ude00' && v.length === 4" },
        { broken, "v === 'a\\ufffd'" },
    };
    // The eval is a direct call inside the function, so the predicate text can see the parameter
    // v.
    QJSValue check = context.Engine().evaluate(QStringLiteral("(function (v, p) { return eval(p); })"));
    for (const Case& c : cases) {
        const QJSValue value = convertNPVariantToValue(&c.in, &context);
        EXPECT_TRUE(check.call({ value, QString::fromLatin1(c.script) }).toBool()) << c.script;
    }
    // The predicate v !== v tests the NaN inside the engine; this tests the number that comes out
    // of it.
    EXPECT_TRUE(qIsNaN(convertNPVariantToValue(&nan, &context).toNumber()));

    NPVariant back;
    convertValueToNPVariant(convertNPVariantToValue(&text, &context), &back, &context);
    ASSERT_EQ(back.type, NPVariantType_String);
    EXPECT_EQ(back.value.stringValue.UTF8Length, 9u);
    EXPECT_EQ(Text(back), std::string(utf8));
    // Releasing also resets the variant to void with a null pointer, so the old characters cannot
    // be reached through it.
    NPN_ReleaseVariantValue(&back);
    EXPECT_EQ(back.type, NPVariantType_Void);
    EXPECT_EQ(back.value.stringValue.UTF8Characters, nullptr);

    // Even a whole number such as 3 comes back as a double, never as Int32 in these tests.
    convertValueToNPVariant(QJSValue(3), &back, &context);
    EXPECT_EQ(back.type, NPVariantType_Double);
    EXPECT_EQ(back.value.doubleValue, 3.0);
    // The two directions differ: void becomes undefined, but undefined comes back as null.
    convertValueToNPVariant(QJSValue(QJSValue::UndefinedValue), &back, &context);
    EXPECT_EQ(back.type, NPVariantType_Null);
    convertValueToNPVariant(QJSValue(false), &back, &context);
    EXPECT_EQ(back.type, NPVariantType_Bool);
    NPN_ReleaseVariantValue(nullptr);
}

// Once a wrapper is registered as the global private, a script result that is the global object
// must use that wrapper instead of a new one.
TEST_F(NpnBridge, ObjectsBecomeWrappersAndTheGlobalOneIsShared)
{
    JSContext& context = window.context;
    NPObject* hostWrapper = NPN_CreateScriptObject(&npp, context.GlobalObject(), &context);
    context.SetGlobalPrivate(hostWrapper);

    NPVariant global = Evaluate("this");
    ASSERT_EQ(global.type, NPVariantType_Object);
    EXPECT_EQ(global.value.objectValue, hostWrapper);
    // One reference dates from the creation and one belongs to the variant. Whatever Evaluate took
    // through Global() has been dropped by now.
    EXPECT_EQ(hostWrapper->referenceCount, 2u);
    NPN_ReleaseVariantValue(&global);
    EXPECT_EQ(hostWrapper->referenceCount, 1u);

    // The parentheses make the braces an object literal; without them they would open a block.
    NPVariant object = Evaluate("({ answer: 42 })");
    ASSERT_EQ(object.type, NPVariantType_Object);
    EXPECT_EQ(object.value.objectValue->_class, NPScriptObjectClass);
    // Other objects get a wrapper of their own, whose single reference belongs to the variant.
    EXPECT_EQ(object.value.objectValue->referenceCount, 1u);
    NPVariant answer;
    EXPECT_TRUE(NPN_GetProperty(&npp, object.value.objectValue, NPN_GetStringIdentifier("answer"), &answer));
    EXPECT_EQ(answer.type, NPVariantType_Double);
    EXPECT_EQ(answer.value.doubleValue, 42.0);

    // Back into a script value it is the same object.
    const QJSValue again = convertNPVariantToValue(&object, &context);
    EXPECT_EQ(again.property(QStringLiteral("answer")).toInt(), 42);
    NPN_ReleaseVariantValue(&object);
    NPN_ReleaseObject(hostWrapper);
}

// NPN_Invoke treats eval specially, calls other functions by name, and reports success even for a
// name that does not exist.
TEST_F(NpnBridge, InvokeEvalAndFunctions)
{
    NPObject* global = Global();
    NPIdentifier eval = NPN_GetStringIdentifier("eval");
    NPVariant args[2];
    args[0].type = NPVariantType_String;
    args[0].value.stringValue = { "6*7", 3 };
    args[1] = args[0];
    NPVariant result;
    ASSERT_TRUE(NPN_Invoke(&npp, global, eval, args, 1, &result));
    EXPECT_EQ(result.type, NPVariantType_Double);
    EXPECT_EQ(result.value.doubleValue, 42.0);
    // eval takes exactly one argument, and it must be a string: two strings fail here, and so does
    // a single number below.
    EXPECT_FALSE(NPN_Invoke(&npp, global, eval, args, 2, &result));
    NPVariant number;
    number.type = NPVariantType_Int32;
    number.value.intValue = 1;
    EXPECT_FALSE(NPN_Invoke(&npp, global, eval, &number, 1, &result));
    // A number identifier cannot name a method, so the call fails outright, unlike an unknown
    // name.
    EXPECT_FALSE(NPN_Invoke(&npp, global, NPN_GetIntIdentifier(3), nullptr, 0, &result));

    // The type is preset so that the void below must have been written by the call.
    result.type = NPVariantType_Int32;
    EXPECT_TRUE(NPN_Invoke(&npp, global, NPN_GetStringIdentifier("noSuchMethod"), nullptr, 0, &result));
    EXPECT_EQ(result.type, NPVariantType_Void);

    // The declaration makes concat a property of the global object, where NPN_Invoke finds it by
    // name. It yields no string or object that would need a release.
    Evaluate("function concat(a, b) { return a + '/' + b; }");
    NPVariant pair[2];
    pair[0].type = NPVariantType_String;
    pair[0].value.stringValue = { "x", 1 };
    // The Int32 reaches the script as the number 2, and adding it to a string gives "x/2".
    pair[1].type = NPVariantType_Int32;
    pair[1].value.intValue = 2;
    ASSERT_TRUE(NPN_Invoke(&npp, global, NPN_GetStringIdentifier("concat"), pair, 2, &result));
    EXPECT_EQ(Text(result), "x/2");
    NPN_ReleaseVariantValue(&result);
    EXPECT_TRUE(NPN_HasMethod(&npp, global, NPN_GetStringIdentifier("concat")));
    // NPN_Invoke returned true for this name above, so only NPN_HasMethod tells whether a method
    // exists.
    EXPECT_FALSE(NPN_HasMethod(&npp, global, NPN_GetStringIdentifier("noSuchMethod")));
    EXPECT_FALSE(NPN_HasMethod(&npp, global, NPN_GetIntIdentifier(0)));

    // A function that throws falls back to the wrapper class: true and void.
    Evaluate("function fails() { throw new Error('no'); }");
    result.type = NPVariantType_Int32;
    EXPECT_TRUE(NPN_Invoke(&npp, global, NPN_GetStringIdentifier("fails"), nullptr, 0, &result));
    EXPECT_EQ(result.type, NPVariantType_Void);
    NPN_ReleaseObject(global);
}

// A paused host must leave the result alone, whereas a script that fails sets it to void.
TEST_F(NpnBridge, EvaluateRefusesWhilePausedAndReportsErrors)
{
    NPObject* global = Global();
    NPString text = { "1+1", 3 };
    NPVariant result;
    result.type = NPVariantType_Int32;
    // A marker value: the refusal has to come before anything is written to the result.
    result.value.intValue = 77;
    window.paused = true;
    EXPECT_FALSE(NPN_Evaluate(&npp, global, &text, &result));
    EXPECT_EQ(result.type, NPVariantType_Int32);
    EXPECT_EQ(result.value.intValue, 77);
    window.paused = false;

    NPString bad = { "throw 1", 7 };
    EXPECT_FALSE(NPN_Evaluate(&npp, global, &bad, &result));
    EXPECT_EQ(result.type, NPVariantType_Void);
    // This text does not even parse; the error above came up only while running.
    NPString syntax = { "(", 1 };
    EXPECT_FALSE(NPN_Evaluate(&npp, global, &syntax, &result));

    // Each of these calls lacks one thing it needs: the instance, the object, the instance's host
    // window, or a script wrapper as the object.
    EXPECT_FALSE(NPN_Evaluate(nullptr, global, &text, &result));
    EXPECT_FALSE(NPN_Evaluate(&npp, nullptr, &text, &result));
    _NPP orphan = { nullptr, nullptr };
    EXPECT_FALSE(NPN_Evaluate(&orphan, global, &text, &result));
    // A bare object without a class. It has no jsObject field, so it must be recognised before it
    // is treated as a wrapper.
    NPObject plain = { nullptr, 1 };
    EXPECT_FALSE(NPN_Evaluate(&npp, &plain, &text, &result));
    EXPECT_EQ(result.type, NPVariantType_Void);
    NPN_ReleaseObject(global);
}

// Follows one property from absent through set and read to removed, then tries names and objects
// that cannot work.
TEST_F(NpnBridge, PropertiesOfAWrapper)
{
    NPObject* global = Global();
    NPIdentifier name = NPN_GetStringIdentifier("speed");
    NPVariant value;
    value.type = NPVariantType_Double;
    value.value.doubleValue = 2.5;
    EXPECT_FALSE(NPN_HasProperty(&npp, global, name));
    EXPECT_TRUE(NPN_SetProperty(&npp, global, name, &value));
    EXPECT_TRUE(NPN_HasProperty(&npp, global, name));
    NPVariant read;
    ASSERT_TRUE(NPN_GetProperty(&npp, global, name, &read));
    EXPECT_EQ(read.value.doubleValue, 2.5);
    EXPECT_TRUE(NPN_RemoveProperty(&npp, global, name));
    // The first removal took the property away, so the second finds nothing and fails.
    EXPECT_FALSE(NPN_RemoveProperty(&npp, global, name));
    EXPECT_FALSE(NPN_HasProperty(&npp, global, NPN_GetIntIdentifier(-1)));
    EXPECT_FALSE(NPN_GetProperty(&npp, global, NPN_GetIntIdentifier(-1), &read));
    // The variable held the double 2.5 from the earlier read, so the failed read must have reset
    // it.
    EXPECT_EQ(read.type, NPVariantType_Void);

    // No name at all: as a missing property.
    EXPECT_FALSE(NPN_GetProperty(&npp, global, nullptr, &read));
    EXPECT_TRUE(NPN_SetProperty(&npp, global, nullptr, &value));
    EXPECT_FALSE(NPN_HasMethod(&npp, global, nullptr));
    EXPECT_FALSE(NPN_Invoke(&npp, global, nullptr, nullptr, 0, &read));
    EXPECT_EQ(convertNPVariantToValue(nullptr, &window.context).isUndefined(), true);

    // With a null object each function has to fail before it looks at the object's class.
    for (NPObject* object : { static_cast<NPObject*>(nullptr) }) {
        EXPECT_FALSE(NPN_GetProperty(&npp, object, name, &read));
        EXPECT_FALSE(NPN_SetProperty(&npp, object, name, &value));
        EXPECT_FALSE(NPN_HasProperty(&npp, object, name));
        EXPECT_FALSE(NPN_HasMethod(&npp, object, name));
        EXPECT_FALSE(NPN_RemoveProperty(&npp, object, name));
        EXPECT_FALSE(NPN_Invoke(&npp, object, name, nullptr, 0, &read));
        EXPECT_FALSE(NPN_InvokeDefault(&npp, object, nullptr, 0, &read));
    }
    NPN_ReleaseObject(global);
}

// A plug-in may call from a thread of its own; there the script engine must
// not be touched: every script function fails and changes nothing.
TEST_F(NpnBridge, ScriptCallsFromAnotherThreadFail)
{
    // The wrapper is fetched on the test's own thread, because NPN_GetValue refuses the other one,
    // as checked further down.
    NPObject* global = Global();
    // The last expression makes the script's value 2. Each change tried below would show in speed:
    // 40 from the script, 7 from the property, 3 from faster(), or no property at all.
    NPVariant answer = Evaluate("var speed = 2; function faster() { return ++speed; } speed");
    ASSERT_EQ(answer.type, NPVariantType_Double);
    const NPIdentifier speed = NPN_GetStringIdentifier("speed");
    const NPIdentifier faster = NPN_GetStringIdentifier("faster");
    const char script[] = "speed = 40";
    NPString text = { script, uint32_t(sizeof script - 1) };
    NPVariant value;
    value.type = NPVariantType_Double;
    value.value.doubleValue = 7;

    // Starting from true, a call that was never made counts as an error just like one that
    // succeeded.
    bool outcomes[7];
    std::fill(std::begin(outcomes), std::end(outcomes), true);
    std::thread plugin([&] {
        NPVariant result;
        outcomes[0] = NPN_Evaluate(&npp, global, &text, &result);
        outcomes[1] = NPN_GetProperty(&npp, global, speed, &result);
        outcomes[2] = NPN_SetProperty(&npp, global, speed, &value);
        outcomes[3] = NPN_HasProperty(&npp, global, speed);
        outcomes[4] = NPN_HasMethod(&npp, global, faster);
        outcomes[5] = NPN_Invoke(&npp, global, faster, nullptr, 0, &result);
        outcomes[6] = NPN_RemoveProperty(&npp, global, speed);
    });
    // The results may be read only after the join, which also makes the thread's writes visible
    // here.
    plugin.join();
    for (size_t i = 0; i < sizeof outcomes / sizeof outcomes[0]; ++i)
        EXPECT_FALSE(outcomes[i]) << i;

    // Nor are the host's window and its script objects reached from there.
    const size_t wrapped = window.wrapped.size();
    // The start values are again the wrong answers: no error, and a pointer that is not null.
    NPError errors[4] = { NPERR_NO_ERROR, NPERR_NO_ERROR, NPERR_NO_ERROR, NPERR_NO_ERROR };
    NPObject* made = global;
    std::thread other([&] {
        NPObject* asked = nullptr;
        errors[0] = NPN_GetValue(&npp, NPNVWindowNPObject, &asked);
        made = asked;
        errors[1] = NPN_GetURL(&npp, "movie.swf", nullptr);
        errors[2] = NPN_GetURLNotify(&npp, "movie.swf", nullptr, nullptr);
        // Any non-null pointer means true here, so a call that got through would turn transparent
        // on.
        errors[3] = NPN_SetValue(&npp, NPPVpluginTransparentBool, &npp);
        NPRect rect = { 0, 0, 10, 10 };
        NPN_InvalidateRect(&npp, &rect);
        NPN_ForceRedraw(&npp);
    });
    other.join();
    for (NPError error : errors)
        EXPECT_NE(error, NPERR_NO_ERROR);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(window.wrapped.size(), wrapped);
    EXPECT_TRUE(window.requests.empty());
    EXPECT_TRUE(window.redrawRects.empty());
    EXPECT_EQ(window.redraws, 0);
    EXPECT_FALSE(window.transparent);

    NPVariant read;
    ASSERT_TRUE(NPN_GetProperty(&npp, global, speed, &read));
    EXPECT_EQ(read.value.doubleValue, 2);
    NPN_ReleaseObject(global);
}

// Asks for each variable through the same untyped pointer and checks the value at the width that
// belongs to it.
TEST_F(NpnBridge, GetValueTable)
{
    struct Case {
        NPNVariable variable;
        NPError error;
        int64_t expected; // the byte, int or pointer written
    };
    window.windowless = true;
    const Case cases[] = {
        { NPNVxDisplay, 0, 0x1234 },
        { NPNVjavascriptEnabledBool, 0, 0 },
        { NPNVisOfflineBool, 0, 0 },
        { NPNVSupportsXEmbedBool, 0, 1 },
        { NPNVSupportsWindowless, 0, 1 },
        { NPNVprivateModeBool, 0, 0 },
        { NPNVToolkit, 0, 2 },
        { NPNVariable(9999), 1, -1 },
    };
    for (const Case& c : cases) {
        // NPN_GetValue writes a pointer, a byte or an int depending on the variable; the union has
        // room for each of them.
        union {
            void* pointer;
            NPBool byte;
            int32_t number;
        } out;
        // With all bits set beforehand, an answer of 0 can only come from the call.
        std::memset(&out, 0xff, sizeof out);
        EXPECT_EQ(NPN_GetValue(&npp, c.variable, &out), c.error) << c.variable;
        if (c.variable == NPNVxDisplay) {
            EXPECT_EQ(reinterpret_cast<intptr_t>(out.pointer), c.expected);
        } else if (c.variable == NPNVToolkit) {
            EXPECT_EQ(out.number, c.expected);
        } else if (c.error == 0) {
            // Only one byte is written for these variables, so the others still hold 0xff and must
            // not be compared.
            EXPECT_EQ(out.byte, c.expected) << c.variable;
        }
    }
    NPObject* global = nullptr;
    EXPECT_EQ(NPN_GetValue(&npp, NPNVWindowNPObject, &global), NPERR_NO_ERROR);
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->_class, NPScriptObjectClass);
    // No global private is set in this test, so the wrapper is new and has just the caller's
    // reference.
    EXPECT_EQ(global->referenceCount, 1u);
    // The cast relies on the class check above: only objects of that class are laid out as
    // NPScriptWrapper.
    EXPECT_EQ(reinterpret_cast<NPScriptWrapper*>(global)->jsObject, window.context.GlobalObject());
    ASSERT_EQ(window.wrapped.size(), 1u);
    NPN_ReleaseObject(global);

    _NPP orphan = { nullptr, nullptr };
    NPBool flag;
    // A missing output pointer and a missing instance have different error codes; an instance
    // without a host window counts as missing.
    EXPECT_EQ(NPN_GetValue(&npp, NPNVisOfflineBool, nullptr), NPERR_INVALID_PARAM);
    EXPECT_EQ(NPN_GetValue(nullptr, NPNVisOfflineBool, &flag), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPN_GetValue(&orphan, NPNVisOfflineBool, &flag), NPERR_INVALID_INSTANCE_ERROR);
}

TEST_F(NpnBridge, SetValueAndRequests)
{
    int dummy = 0;
    // Booleans travel in the pointer itself: null is false, and any address, such as that of
    // dummy, is true. Asking for no window of its own makes the plug-in windowless, so this flag
    // is stored inverted.
    EXPECT_EQ(NPN_SetValue(&npp, NPPVpluginWindowBool, nullptr), NPERR_NO_ERROR);
    EXPECT_TRUE(window.windowless);
    EXPECT_EQ(NPN_SetValue(&npp, NPPVpluginWindowBool, &dummy), NPERR_NO_ERROR);
    EXPECT_FALSE(window.windowless);
    // Transparency is passed on as it is, without the inversion.
    EXPECT_EQ(NPN_SetValue(&npp, NPPVpluginTransparentBool, &dummy), NPERR_NO_ERROR);
    EXPECT_TRUE(window.transparent);
    EXPECT_EQ(NPN_SetValue(&npp, NPPVpluginTransparentBool, nullptr), NPERR_NO_ERROR);
    EXPECT_FALSE(window.transparent);
    EXPECT_EQ(NPN_SetValue(&npp, NPPVpluginNameString, &dummy), NPERR_GENERIC_ERROR);
    EXPECT_EQ(NPN_SetValue(nullptr, NPPVpluginWindowBool, nullptr), NPERR_INVALID_INSTANCE_ERROR);

    // A plain request is recorded with notify false; the second one must carry its data pointer
    // through unchanged.
    EXPECT_EQ(NPN_GetURL(&npp, "movie.swf", nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(NPN_GetURLNotify(&npp, "javascript:go()", "_self", &dummy), NPERR_NO_ERROR);
    ASSERT_EQ(window.requests.size(), 2u);
    EXPECT_EQ(window.requests[0].url, "movie.swf");
    EXPECT_FALSE(window.requests[0].notify);
    EXPECT_EQ(window.requests[1].notifyData, &dummy);
    EXPECT_EQ(NPN_GetURL(nullptr, "x", nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPN_GetURLNotify(nullptr, "x", nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPN_DestroyStream(nullptr, nullptr, 0), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(NPN_DestroyStream(&npp, nullptr, 0), NPERR_NO_ERROR);

    // NPRect is ordered top, left, bottom, right, so right is 4.
    NPRect rect = { 1, 2, 3, 4 };
    NPN_InvalidateRect(&npp, &rect);
    NPN_InvalidateRect(nullptr, &rect);
    NPN_InvalidateRect(&npp, nullptr);
    NPN_ForceRedraw(&npp);
    NPN_ForceRedraw(nullptr);
    // The calls without an instance or a rectangle must leave no trace, so one of each kind
    // remains.
    ASSERT_EQ(window.redrawRects.size(), 1u);
    EXPECT_EQ(window.redrawRects[0].right, 4);
    EXPECT_EQ(window.redraws, 1);

    int a = -1, b = -1, c = -1, d = -1;
    NPN_Version(&a, &b, &c, &d);
    // Packs the four numbers into one: 0, 19, 0, 19 gives 19 * 10000 + 19 = 190019.
    EXPECT_EQ((a * 100 + b) * 10000 + c * 100 + d, 190019);
    EXPECT_STREQ(NPN_UserAgent(nullptr), NPN_UserAgent(&npp));
    NPN_MemFree(nullptr);
}

// The lookup also changes its argument to lower case, so each row lists both the type and the
// lowered text.
TEST(NpnMimeType, ExtensionTable)
{
    struct Case {
        const char* extension;
        const char* lowered;
        const char* type;
    };
    // An extension outside the table, an empty one and one with a trailing space all get the
    // general type; nothing is trimmed.
    const Case cases[] = {
        { "PNG", "png", "image/png" },
        { "swf", "swf", "application/x-shockwave-flash" },
        { "Xhtml", "xhtml", "application/xhtml+xml" },
        { "jpe", "jpe", "application/octet-stream" },
        { "", "", "application/octet-stream" },
        { "png ", "png ", "application/octet-stream" },
        { "TIF", "tif", "image/tiff" },
    };
    // Extensions are not words of the user's language.
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    for (const Case& c : cases) {
        icu::UnicodeString extension(c.extension, -1, icu::UnicodeString::kInvariant);
        std::string type;
        // This call comes before the extension is read back, because it is what lowers it.
        MimeType::getMimeTypeForExtension(extension).toUTF8String(type);
        std::string lowered;
        extension.toUTF8String(lowered);
        EXPECT_EQ(type, c.type) << c.extension;
        EXPECT_EQ(lowered, c.lowered);
    }
    // The default locale belongs to the whole process. The loop uses EXPECT and not ASSERT, so a
    // mismatch cannot skip this line.
    icu::Locale::setDefault(before, status);
}

// The result is an array that the caller frees with delete[], or null if the text has no UTF-8
// form.
TEST(NpnUnicodeToUTF8, CopiesAndRefusesUnpairedSurrogates)
{
    char* text = unicodeToUTF8(icu::UnicodeString::fromUTF8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    delete[] text;
    // Empty text gives an allocated empty string, so null is left to mean failure.
    text = unicodeToUTF8(icu::UnicodeString());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    delete[] text;
    // A high surrogate with no low one after it is not a character and cannot be encoded.
    const UChar lone[] = { 0x61, 0xD800 };
    EXPECT_EQ(unicodeToUTF8(icu::UnicodeString(lone, 2)), nullptr);
}

} // namespace
