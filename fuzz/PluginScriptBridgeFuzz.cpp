// What the plug-in hands the browser side: script text evaluated in the
// content's environment and its result turned into a variant, names turned
// into identifiers and back and read and called on the global object, stream
// extensions turned into MIME types.

#include "FuzzSupport.h"
#include "JSContext.h"
#include "JSObject.h"
#include "MimeType.h"
#include "npn.h"

#include <QCoreApplication>
#include <QJSEngine>

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    static JSContext* context = [] {
        auto* created = new JSContext;
        created->SetTimeoutMilliseconds(50);
        return created;
    }();
    (void)application;

    const std::string input(reinterpret_cast<const char*>(data), size);
    QJSValue value;
    if (context->EvaluateScript(
            context->GlobalObject(), input.data(), input.size(), QStringLiteral("script"), 1, &value)) {
        NPVariant variant;
        convertValueToNPVariant(value, &variant, context);
        const QJSValue back = convertNPVariantToValue(&variant, context);
        // Lone surrogates have no UTF-8 form and cannot come back.
        if (variant.type == NPVariantType_String && value.toString().isValidUtf16())
            FUZZ_CHECK(back.toString() == value.toString());
        NPN_ReleaseVariantValue(&variant);
        FUZZ_CHECK(variant.type == NPVariantType_Void);
    }

    const std::string first = input.substr(0, input.find('\0'));
    NPIdentifier id = NPN_GetStringIdentifier(first.c_str());
    FUZZ_CHECK(id == NPN_GetStringIdentifier(first.c_str()));
    NPUTF8* copy = NPN_UTF8FromIdentifier(id);
    FUZZ_CHECK(copy && first == copy);
    NPN_MemFree(copy);

    // The same name read and called on the global object through the
    // browser functions: kept names, the helpers, handles of the answers.
    NPObject* global = NPN_CreateScriptObject(nullptr, context->GlobalObject(), context);
    NPVariant answer;
    if (NPN_GetProperty(nullptr, global, id, &answer))
        NPN_ReleaseVariantValue(&answer);
    else
        FUZZ_CHECK(answer.type == NPVariantType_Void);
    NPVariant argument;
    argument.type = NPVariantType_Int32;
    argument.value.intValue = int32_t(size);
    if (NPN_Invoke(nullptr, global, id, &argument, 1, &answer))
        NPN_ReleaseVariantValue(&answer);
    NPN_ReleaseObject(global);

    // The engine holds the text in its own heap until it collects; collect
    // now so that the leak check sees only what is really kept.
    context->Engine().collectGarbage();

    icu::UnicodeString extension
        = icu::UnicodeString::fromUTF8(icu::StringPiece(input.data(), int(input.size())));
    const icu::UnicodeString type = MimeType::getMimeTypeForExtension(extension);
    FUZZ_CHECK(type.length() > 0);
    return 0;
}
