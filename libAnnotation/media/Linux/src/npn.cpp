/*
 * Answers a plug-in's NPAPI calls on behalf of the host window and its script engine. An instance
 * leads to its window through ndata, and URL, redraw and setting calls go there. A call on an
 * NPObject reaches the script engine when the object is a wrapper around a JSObject, and otherwise
 * goes to the object's own class table. Names travel as interned identifiers, so equal names are
 * equal pointers, and values cross between the two sides through the two convert functions at the
 * end. Calls from a thread other than the window's or the engine's own are turned away.
 */
#include "npn.h"

#include "INSPluginHostWindow.h"
#include "JSContext.h"
#include "JSObject.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QThread>
#include <QtNumeric>

#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

// What an NPIdentifier points to. There is one per distinct name or number and it is never freed,
// so identifiers can be compared by address and kept for as long as the process runs.
struct PrivateIdentifier {
    // isString tells which member holds the value: reading the other one would take a number for a
    // pointer.
    union {
        NPUTF8* name;
        int32_t number;
    } value;
    bool isString;
    // The name as the script engine takes it, made once: identifiers live
    // for the process and are asked for at every property access.
    QString text;
};

// Allocated once and never destroyed, so the identifiers in it stay valid even while static
// objects are torn down at exit.
std::map<std::string, PrivateIdentifier*>& getStringIdentifierMap()
{
    static auto* map = new std::map<std::string, PrivateIdentifier*>;
    return *map;
}

std::map<int32_t, PrivateIdentifier*>& getIntIdentifierMap()
{
    static auto* map = new std::map<int32_t, PrivateIdentifier*>;
    return *map;
}

// -1 first, then 0.
PrivateIdentifier* negativeOneAndZeroIdentifiers[2] = { nullptr, nullptr };

// Makes room for the whole wrapper, not just the NPObject at its start. The memory is
// uninitialised: whoever creates a script object must fill in context and jsObject before anyone
// else sees it.
NPObject* jsAllocate(NPP, NPClass*)
{
    return static_cast<NPObject*>(std::malloc(sizeof(NPScriptWrapper)));
}

// Frees the wrapper alone. The JSObject and the context it points to are not owned by it.
void jsDeallocate(NPObject* object)
{
    std::free(object);
}

// The address of this table is what marks an NPObject as a script object. Its method slots stay
// null because the NPN functions recognise such objects and talk to the engine themselves.
NPClass javascriptNPClass = { 1, jsAllocate, jsDeallocate, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr };

// The host's windows belong to the GUI thread: a call from another thread
// (a plug-in's own) finds none, and fails as for an unknown instance.
INSPluginHostWindow* npnWindowOf(NPP instance)
{
    if (!instance)
        return nullptr;
    // Before there is an application object there is no GUI thread to compare with, and the check
    // is passed over.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        return nullptr;
    // ndata is a void pointer, so it must have been stored as an INSPluginHostWindow pointer: this
    // cast cannot adjust the address of a derived class.
    return static_cast<INSPluginHostWindow*>(instance->ndata);
}

// Tells script objects from a plug-in's own by their class pointer; null for the latter and for no
// object. The cast relies on the NPObject being the first part of the wrapper.
NPScriptWrapper* npnScriptWrapper(NPObject* object)
{
    return object && object->_class == NPScriptObjectClass ? reinterpret_cast<NPScriptWrapper*>(object)
                                                           : nullptr;
}

// A plug-in may call from threads of its own: there nothing of a script
// object's engine may be touched, not even a copy of one of its values, and
// the call fails.
bool npnOffEngineThread(const NPScriptWrapper* wrapper)
{
    // A wrapper without a context does not count as off the thread, so callers test the context as
    // well.
    return wrapper->context && !wrapper->context->OnEngineThread();
}

// The name of a name identifier; false for a number or no identifier.
bool npnIdentifierName(NPIdentifier identifier, QString* name)
{
    const auto* id = static_cast<const PrivateIdentifier*>(identifier);
    if (!id || !id->isString || !id->value.name)
        return false;
    *name = id->text;
    return true;
}

// Looked up once and kept. As identifiers are interned, NPN_Invoke can recognise eval by comparing
// pointers instead of text.
NPIdentifier npnEvalIdentifier()
{
    static const NPIdentifier eval = NPN_GetStringIdentifier("eval");
    return eval;
}

// Sets an out parameter to void without releasing what it held: results come in uninitialised, so
// their old content cannot be trusted to be a value.
void npnVoid(NPVariant* variant)
{
    if (variant) {
        variant->type = NPVariantType_Void;
        variant->value.objectValue = nullptr;
    }
}

} // namespace

NPClass* NPScriptObjectClass = &javascriptNPClass;

NPError NPN_GetURL(NPP instance, const char* url, const char* target)
{
    INSPluginHostWindow* window = npnWindowOf(instance);
    if (!window)
        return NPERR_INVALID_INSTANCE_ERROR;
    // The last argument says whether the plug-in wants to be notified. Here it does not, so there
    // is no notify data either.
    window->requestURL(url, target, nullptr, false);
    return NPERR_NO_ERROR;
}

NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData)
{
    INSPluginHostWindow* window = npnWindowOf(instance);
    if (!window)
        return NPERR_INVALID_INSTANCE_ERROR;
    // The notify data is the plug-in's own pointer and is handed on unread.
    window->requestURL(url, target, notifyData, true);
    return NPERR_NO_ERROR;
}

NPError NPN_PostURL(NPP, const char*, const char*, uint32_t, const char*, NPBool)
{
    return NPERR_NO_ERROR;
}

NPError NPN_PostURLNotify(NPP, const char*, const char*, uint32_t, const char*, NPBool, void*)
{
    return NPERR_NO_ERROR;
}

NPError NPN_RequestRead(NPStream*, NPByteRange*)
{
    return NPERR_NO_ERROR;
}

NPError NPN_NewStream(NPP, NPMIMEType, const char*, NPStream**)
{
    return NPERR_NO_ERROR;
}

int32_t NPN_Write(NPP, NPStream*, int32_t, void*)
{
    return 0;
}

NPError NPN_DestroyStream(NPP instance, NPStream*, NPReason)
{
    return instance ? NPERR_NO_ERROR : NPERR_INVALID_INSTANCE_ERROR;
}

void NPN_Status(NPP, const char*) { }

const char* NPN_UserAgent(NPP)
{
    return "Mozilla/5.0 (X11; U; Linux i686; en-US; rv:1.8.1) Gecko/20061010 Firefox/2.0";
}

// Pairs with NPN_MemFree. Memory that changes hands between plug-in and host, such as the text of
// a string variant, must come from here, since the receiving side frees it with the other.
void* NPN_MemAlloc(uint32_t size)
{
    return std::malloc(size);
}

void NPN_MemFree(void* pointer)
{
    std::free(pointer);
}

uint32_t NPN_MemFlush(uint32_t)
{
    return 0;
}

void NPN_ReloadPlugins(NPBool) { }

// The variable decides what type value points to: a pointer, an NPBool or an int32_t. The caller
// must provide storage of that type, as nothing here can check it. An unknown variable leaves it
// untouched.
NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value)
{
    if (!instance)
        return NPERR_INVALID_INSTANCE_ERROR;
    if (!value)
        return NPERR_INVALID_PARAM;
    INSPluginHostWindow* window = npnWindowOf(instance);
    if (!window)
        return NPERR_INVALID_INSTANCE_ERROR;
    switch (variable) {
    case NPNVxDisplay:
        *static_cast<void**>(value) = window->GetDisplay();
        return NPERR_NO_ERROR;
    case NPNVjavascriptEnabledBool:
    case NPNVisOfflineBool:
    case NPNVprivateModeBool:
        *static_cast<NPBool*>(value) = false;
        return NPERR_NO_ERROR;
    case NPNVSupportsXEmbedBool:
        *static_cast<NPBool*>(value) = window->SupportsXEmbed();
        return NPERR_NO_ERROR;
    case NPNVWindowNPObject: {
        // Each request makes a new wrapper with a count of one, which belongs to the plug-in and
        // is given back through NPN_ReleaseObject.
        NPObject* global
            = NPN_CreateScriptObject(instance, window->GetGlobalObject(), window->GetGlobalContext());
        *static_cast<NPObject**>(value) = global;
        return global ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
    }
    case NPNVSupportsWindowless:
        *static_cast<NPBool*>(value) = window->IsPluginWindowless();
        return NPERR_NO_ERROR;
    case NPNVToolkit:
        *static_cast<int32_t*>(value) = NPNVGtk2;
        return NPERR_NO_ERROR;
    default:
        return NPERR_GENERIC_ERROR;
    }
}

NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value)
{
    INSPluginHostWindow* window = npnWindowOf(instance);
    if (!window)
        return NPERR_INVALID_INSTANCE_ERROR;
    switch (variable) {
    // The boolean is passed in the pointer itself, not behind it: null means false. A false "has a
    // window" means windowless, hence the test for null here and for non-null in the transparent
    // case.
    case NPPVpluginWindowBool:
        window->SetPluginWindowless(value == nullptr);
        return NPERR_NO_ERROR;
    case NPPVpluginTransparentBool:
        window->SetPluginTransparent(value != nullptr);
        return NPERR_NO_ERROR;
    default:
        return NPERR_GENERIC_ERROR;
    }
}

void NPN_InvalidateRect(NPP instance, NPRect* rect)
{
    INSPluginHostWindow* window = npnWindowOf(instance);
    if (window && rect)
        window->ForceRedrawRect(*rect);
}

void NPN_InvalidateRegion(NPP, NPRegion) { }

void NPN_ForceRedraw(NPP instance)
{
    if (INSPluginHostWindow* window = npnWindowOf(instance))
        window->ForceRedraw();
}

// Interns a name: the first request makes the identifier, later ones return the same pointer. Null
// comes back for a null name or when memory runs out.
NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name)
{
    if (!name)
        return nullptr;
    auto& map = getStringIdentifierMap();
    const std::string key(name);
    const auto found = map.find(key);
    if (found != map.end())
        return found->second;
    auto* id = new (std::nothrow) PrivateIdentifier;
    // If the identifier could not be made there is no copy either, so the one test below covers
    // both failures, and deleting a null identifier does nothing.
    NPUTF8* copy = id ? static_cast<NPUTF8*>(std::malloc(key.size() + 1)) : nullptr;
    if (!copy) {
        delete id;
        return nullptr;
    }
    // One byte more than the length takes the terminating zero along, which NPN_UTF8FromIdentifier
    // needs to measure the name.
    std::memcpy(copy, key.c_str(), key.size() + 1);
    id->value.name = copy;
    id->isString = true;
    id->text = QString::fromUtf8(copy);
    map.emplace(key, id);
    return id;
}

void NPN_GetStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* identifiers)
{
    if (!names || !identifiers || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
        identifiers[i] = NPN_GetStringIdentifier(names[i]);
}

// Interns a number. The two common ones, -1 and 0, have slots of their own and skip the map; every
// other number is kept in it.
NPIdentifier NPN_GetIntIdentifier(int32_t number)
{
    PrivateIdentifier** slot = nullptr;
    if (number == -1 || number == 0)
        slot = &negativeOneAndZeroIdentifiers[number + 1];
    if (slot && *slot)
        return *slot;
    // A number with an empty slot needs no search, as it is never put into the map.
    auto& map = getIntIdentifierMap();
    if (!slot) {
        const auto found = map.find(number);
        if (found != map.end())
            return found->second;
    }
    auto* id = new (std::nothrow) PrivateIdentifier;
    if (!id)
        return nullptr;
    id->value.number = number;
    id->isString = false;
    if (slot)
        *slot = id;
    else
        map.emplace(number, id);
    return id;
}

bool NPN_IdentifierIsString(NPIdentifier identifier)
{
    return identifier && static_cast<PrivateIdentifier*>(identifier)->isString;
}

// Returns a copy the caller frees with NPN_MemFree, never the stored name, which every holder of
// the identifier shares. For "frame" that is six bytes with the zero. A number identifier gives
// null.
NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier)
{
    const auto* id = static_cast<const PrivateIdentifier*>(identifier);
    if (!id || !id->isString || !id->value.name)
        return nullptr;
    const size_t length = std::strlen(id->value.name) + 1;
    auto* copy = static_cast<NPUTF8*>(NPN_MemAlloc(uint32_t(length)));
    if (copy)
        std::memcpy(copy, id->value.name, length);
    return copy;
}

int32_t NPN_IntFromIdentifier(NPIdentifier identifier)
{
    const auto* id = static_cast<const PrivateIdentifier*>(identifier);
    // The answer for a name or for no identifier is 0, the same as for the number 0;
    // NPN_IdentifierIsString tells a name apart.
    return id && !id->isString ? id->value.number : 0;
}

// The new object has a count of one, owned by the caller. A class with its own allocate may return
// a larger structure that begins with an NPObject; only the class and the count are set here, the
// rest is up to the class or the caller.
NPObject* NPN_CreateObject(NPP instance, NPClass* aClass)
{
    if (!aClass)
        return nullptr;
    NPObject* object = aClass->allocate ? aClass->allocate(instance, aClass)
                                        : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
    if (!object)
        return nullptr;
    object->_class = aClass;
    object->referenceCount = 1;
    return object;
}

NPObject* NPN_RetainObject(NPObject* object)
{
    if (object)
        ++object->referenceCount;
    return object;
}

// Takes one reference away and destroys the object with the last: a count of 2 drops to 1 and the
// object stays, 1 drops to 0 and it goes. A count already at zero is left alone, as it would wrap
// round to a huge number.
void NPN_ReleaseObject(NPObject* object)
{
    if (!object || object->referenceCount == 0)
        return;
    if (--object->referenceCount > 0)
        return;
    // A class's deallocate must free the memory itself; plain free is only for objects of classes
    // without one.
    if (object->_class && object->_class->deallocate)
        object->_class->deallocate(object);
    else
        std::free(object);
}

// Wraps a script object for the plug-in, with a count of one for the caller. The instance's
// functions are bound to the object first; without a window that step is left out and the wrapper
// is made all the same.
NPObject* NPN_CreateScriptObject(NPP instance, JSObject* object, JSContext* context)
{
    // Binding the instance's functions runs script.
    if (context && !context->OnEngineThread())
        return nullptr;
    if (INSPluginHostWindow* window = npnWindowOf(instance))
        window->NSPluginHostWndWrapperObject(context, object);
    NPObject* created = NPN_CreateObject(instance, NPScriptObjectClass);
    if (!created)
        return nullptr;
    // The allocation left these fields undefined, so both are set before the object is handed out.
    auto* wrapper = reinterpret_cast<NPScriptWrapper*>(created);
    wrapper->context = context;
    wrapper->jsObject = object;
    return created;
}

// Runs a script in the scope of a script object. The text goes with its length, as an NPString
// need not end in a zero. While the window is paused nothing runs, and the result is not written.
bool NPN_Evaluate(NPP instance, NPObject* object, NPString* script, NPVariant* result)
{
    INSPluginHostWindow* window = npnWindowOf(instance);
    if (!window || !object)
        return false;
    if (window->IsFlashPaused())
        return false;
    NPScriptWrapper* wrapper = npnScriptWrapper(object);
    // The context is tested before the thread and the script before it is read; the order of the
    // tests matters.
    if (!wrapper || !wrapper->context || npnOffEngineThread(wrapper) || !script) {
        npnVoid(result);
        return false;
    }
    QJSValue value;
    if (!wrapper->context->EvaluateScript(wrapper->jsObject, script->UTF8Characters, script->UTF8Length,
            QStringLiteral("script"), 1, &value)) {
        npnVoid(result);
        return false;
    }
    convertValueToNPVariant(value, result, wrapper->context);
    return true;
}

// Calls a method by name. Script objects are served through their context, with eval sent on to
// NPN_Evaluate; other objects are served by their class's invoke.
bool NPN_Invoke(NPP instance, NPObject* object, NPIdentifier method, const NPVariant* args, uint32_t count,
    NPVariant* result)
{
    if (!object)
        return false;
    if (NPScriptWrapper* wrapper = npnScriptWrapper(object)) {
        // Must come before the arguments are converted, since converting a script object copies
        // one of the engine's values.
        if (npnOffEngineThread(wrapper)) {
            npnVoid(result);
            return false;
        }
        if (!NPN_IdentifierIsString(method))
            return false;
        if (method == npnEvalIdentifier()) {
            // Only a single string is accepted as eval's argument.
            if (count != 1 || !args || args[0].type != NPVariantType_String)
                return false;
            NPString text = args[0].value.stringValue;
            return NPN_Evaluate(instance, object, &text, result);
        }
        // One call: a property that is no function fails it like a throw.
        QString name;
        if (wrapper->context && npnIdentifierName(method, &name)) {
            // Values, not a list: a list allocates every value it holds.
            const uint32_t passed = args ? count : 0;
            // The count is handed on as an int, where anything larger would turn negative.
            if (passed > uint32_t(INT32_MAX))
                return false;
            // Up to four arguments live on the stack, and a fifth moves them all to the vector, so
            // common calls need no allocation for the array. Without arguments the pointer still
            // refers to the small array and is not null.
            QJSValue few[4];
            std::vector<QJSValue> many(passed > 4 ? passed : 0);
            QJSValue* arguments = passed > 4 ? many.data() : few;
            for (uint32_t i = 0; i < passed; ++i)
                arguments[i] = convertNPVariantToValue(&args[i], wrapper->context);
            QJSValue value;
            if (wrapper->context->CallFunctionName(wrapper->jsObject, name, arguments, int(passed), &value)) {
                convertValueToNPVariant(value, result, wrapper->context);
                return true;
            }
        }
    }
    if (object->_class && object->_class->invoke)
        return object->_class->invoke(object, method, args, count, result);
    npnVoid(result);
    return true;
}

bool NPN_InvokeDefault(NPP, NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result)
{
    if (!object)
        return false;
    if (object->_class && object->_class->invokeDefault)
        return object->_class->invokeDefault(object, args, count, result);
    npnVoid(result);
    return true;
}

// Reads a property. On a script object any failure gives void and false; a plug-in's own object is
// asked whether it has the property first, and its getter runs only if it does.
bool NPN_GetProperty(NPP, NPObject* object, NPIdentifier name, NPVariant* result)
{
    if (!object)
        return false;
    if (NPScriptWrapper* wrapper = npnScriptWrapper(object)) {
        QString text;
        QJSValue value;
        if (!npnOffEngineThread(wrapper) && wrapper->context && npnIdentifierName(name, &text)
            && wrapper->context->GetProperty(wrapper->jsObject, text, &value)) {
            convertValueToNPVariant(value, result, wrapper->context);
            return true;
        }
        npnVoid(result);
        return false;
    }
    NPClass* aClass = object->_class;
    if (aClass && aClass->hasProperty && aClass->getProperty) {
        if (!aClass->hasProperty(object, name))
            return false;
        return aClass->getProperty(object, name, result);
    }
    npnVoid(result);
    return false;
}

bool NPN_SetProperty(NPP, NPObject* object, NPIdentifier name, const NPVariant* value)
{
    if (!object)
        return false;
    if (NPScriptWrapper* wrapper = npnScriptWrapper(object)) {
        // Checked ahead of the conversion below, which may copy a value of the engine.
        if (npnOffEngineThread(wrapper))
            return false;
        QString text;
        if (wrapper->context && npnIdentifierName(name, &text))
            wrapper->context->SetProperty(
                wrapper->jsObject, text, convertNPVariantToValue(value, wrapper->context));
        return true;
    }
    return object->_class && object->_class->setProperty && object->_class->setProperty(object, name, value);
}

bool NPN_RemoveProperty(NPP, NPObject* object, NPIdentifier name)
{
    if (!object)
        return false;
    if (NPScriptWrapper* wrapper = npnScriptWrapper(object)) {
        QString text;
        bool found = false;
        // HasProperty's return tells whether the question could be answered, found what the answer
        // was; both are needed before anything is deleted.
        if (!wrapper->context || npnOffEngineThread(wrapper) || !npnIdentifierName(name, &text)
            || !wrapper->context->HasProperty(wrapper->jsObject, text, &found) || !found)
            return false;
        return wrapper->context->DeleteProperty(wrapper->jsObject, text);
    }
    NPClass* aClass = object->_class;
    return aClass && aClass->hasProperty && aClass->removeProperty && aClass->hasProperty(object, name)
        && aClass->removeProperty(object, name);
}

bool NPN_HasProperty(NPP, NPObject* object, NPIdentifier name)
{
    if (!object)
        return false;
    if (NPScriptWrapper* wrapper = npnScriptWrapper(object)) {
        QString text;
        bool found = false;
        return wrapper->context && !npnOffEngineThread(wrapper) && npnIdentifierName(name, &text)
            && wrapper->context->HasProperty(wrapper->jsObject, text, &found) && found;
    }
    return object->_class && object->_class->hasProperty && object->_class->hasProperty(object, name);
}

bool NPN_HasMethod(NPP, NPObject* object, NPIdentifier name)
{
    if (!object)
        return false;
    if (NPScriptWrapper* wrapper = npnScriptWrapper(object)) {
        QString text;
        QJSValue value;
        return wrapper->context && !npnOffEngineThread(wrapper) && npnIdentifierName(name, &text)
            && wrapper->context->GetProperty(wrapper->jsObject, text, &value) && !value.isUndefined();
    }
    return object->_class && object->_class->hasMethod && object->_class->hasMethod(object, name);
}

bool NPN_Enumerate(NPP, NPObject*, NPIdentifier**, uint32_t*)
{
    return false;
}

bool NPN_Construct(NPP, NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result)
{
    // The version is tested before the slot is read: a plug-in's class built for an older version
    // has a shorter structure that ends before construct.
    if (object && object->_class && object->_class->structVersion >= NP_CLASS_STRUCT_VERSION_CTOR
        && object->_class->construct)
        return object->_class->construct(object, args, count, result);
    return false;
}

// Gives back what a variant owns: a reference for an object, the memory for a string. It ends as
// void, so releasing it a second time does nothing.
void NPN_ReleaseVariantValue(NPVariant* variant)
{
    if (!variant)
        return;
    if (variant->type == NPVariantType_Object) {
        NPN_ReleaseObject(variant->value.objectValue);
        variant->value.objectValue = nullptr;
    } else if (variant->type == NPVariantType_String) {
        NPN_MemFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
        variant->value.stringValue.UTF8Characters = nullptr;
        variant->value.stringValue.UTF8Length = 0;
    }
    variant->type = NPVariantType_Void;
}

void NPN_SetException(NPObject*, const NPUTF8*) { }

void NPN_Version(int* pluginMajor, int* pluginMinor, int* browserMajor, int* browserMinor)
{
    if (pluginMajor)
        *pluginMajor = NP_VERSION_MAJOR;
    if (pluginMinor)
        *pluginMinor = NP_VERSION_MINOR;
    if (browserMajor)
        *browserMajor = NP_VERSION_MAJOR;
    if (browserMinor)
        *browserMinor = NP_VERSION_MINOR;
}

void NPN_PushPopupsEnabledState(NPP, NPBool) { }

void NPN_PopPopupsEnabledState(NPP) { }

// Makes the variant own a copy of the text, which NPN_ReleaseVariantValue frees later. The copy
// has no terminating zero, so readers must go by the length: "abc" takes three bytes. A previous
// value is overwritten, not released.
void NPN_InitializeVariantWithStringCopy(NPVariant* variant, const NPString* text)
{
    if (!variant)
        return;
    const uint32_t length = text ? text->UTF8Length : 0;
    variant->type = NPVariantType_String;
    variant->value.stringValue.UTF8Length = length;
    auto* characters = static_cast<NPUTF8*>(NPN_MemAlloc(length));
    if (characters && length && text->UTF8Characters)
        std::memcpy(characters, text->UTF8Characters, length);
    variant->value.stringValue.UTF8Characters = characters;
}

// Turns a plug-in's value into one for the script. Nothing is released: the variant stays the
// caller's. No variant counts as undefined.
QJSValue convertNPVariantToValue(const NPVariant* variant, JSContext* context)
{
    if (!variant)
        return QJSValue(QJSValue::UndefinedValue);
    switch (variant->type) {
    case NPVariantType_Void:
        return QJSValue(QJSValue::UndefinedValue);
    case NPVariantType_Null:
        return QJSValue(QJSValue::NullValue);
    case NPVariantType_Bool:
        return QJSValue(variant->value.boolValue);
    case NPVariantType_Int32:
        return QJSValue(int(variant->value.intValue));
    case NPVariantType_Double:
        // Every NaN enters the script as the same quiet NaN, whatever payload bits the plug-in's
        // had.
        return QJSValue(qIsNaN(variant->value.doubleValue) ? qQNaN() : variant->value.doubleValue);
    case NPVariantType_String: {
        const NPString& text = variant->value.stringValue;
        if (!text.UTF8Characters)
            return QJSValue(QString());
        // The length is capped because it becomes an int: 3000000000 would turn into -1294967296,
        // and a negative length does not bound the read.
        return QJSValue(
            QString::fromUtf8(text.UTF8Characters, int(qMin<uint32_t>(text.UTF8Length, INT32_MAX))));
    }
    case NPVariantType_Object: {
        NPScriptWrapper* wrapper = npnScriptWrapper(variant->value.objectValue);
        // A plug-in's own object has no counterpart in the script and arrives as undefined.
        if (!wrapper)
            return QJSValue(QJSValue::UndefinedValue);
        return wrapper->jsObject ? wrapper->jsObject->Value() : QJSValue(QJSValue::NullValue);
    }
    }
    Q_UNUSED(context);
    return QJSValue(QJSValue::UndefinedValue);
}

// Turns a script value into a variant the receiver must release. It starts out void, so a value
// that fits no case, or an object that cannot be wrapped, leaves a valid variant.
void convertValueToNPVariant(const QJSValue& value, NPVariant* variant, JSContext* context)
{
    if (!variant)
        return;
    npnVoid(variant);
    if (value.isString()) {
        // The bytes must live until the copy below is made, as text only points into them.
        const QByteArray utf8 = value.toString().toUtf8();
        const NPString text = { utf8.constData(), uint32_t(utf8.size()) };
        NPN_InitializeVariantWithStringCopy(variant, &text);
    } else if (value.isNumber()) {
        // Whole numbers go out as doubles too: 42 becomes 42.0, never an Int32.
        variant->type = NPVariantType_Double;
        variant->value.doubleValue = value.toNumber();
    } else if (value.isBool()) {
        variant->type = NPVariantType_Bool;
        variant->value.boolValue = value.toBool();
    } else if (value.isNull() || value.isUndefined()) {
        // Undefined also arrives as null; void is left for values that could not be converted.
        variant->type = NPVariantType_Null;
    } else if (value.isObject() && context) {
        NPObject* object = nullptr;
        if (context->IsGlobalObject(value)) {
            // The global object already has an NPObject, so the receiver gets another reference to
            // it instead of a new wrapper. If none is set, the variant stays void.
            object = NPN_RetainObject(static_cast<NPObject*>(context->GlobalPrivate()));
        } else if ((object = NPN_CreateObject(nullptr, NPScriptObjectClass))) {
            auto* wrapper = reinterpret_cast<NPScriptWrapper*>(object);
            wrapper->context = context;
            // The wrapper is new each time, but the JSObject comes from the context.
            wrapper->jsObject = context->ObjectFor(value);
        }
        if (object) {
            variant->type = NPVariantType_Object;
            variant->value.objectValue = object;
        }
    }
}
