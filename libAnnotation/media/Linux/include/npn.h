/*
 * Declares the host functions whose addresses can fill the browser table, together with helpers
 * that have no slot there, such as NPN_CreateScriptObject and the variant conversions. A script
 * object reaches the plug-in inside an NPScriptWrapper, while arguments and results cross as
 * NPVariant and become QJSValue on the script side. The script engine is bound to the thread that
 * made its JSContext, so script calls belong on that thread.
 */
#pragma once

// The browser's side of the plug-in interface: the functions the host hands
// to the plug-in, identifiers of script names, and the script wrappers and
// value conversions through which the plug-in reaches the host's scripts.

#include "npapi.h"

#include <QJSValue>

class JSContext;
class JSObject;

// An NPObject standing for a script object.
struct NPScriptWrapper {
    // Must stay the first member: the plug-in sees only an NPObject*, and casting that back to the
    // wrapper works because both share one address. The cast is wrong for an object of a plug-in's
    // own class.
    NPObject object;
    JSContext* context;
    // A handle from JSContext::ObjectFor is owned by the context and lives until the context is
    // destroyed, so the wrapper must not be used after that.
    JSObject* jsObject;
};

extern NPClass* NPScriptObjectClass;

NPError NPN_GetURL(NPP instance, const char* url, const char* target);
NPError NPN_GetURLNotify(NPP instance, const char* url, const char* target, void* notifyData);
// When file is set, buf holds the name of a file to send rather than the data.
NPError NPN_PostURL(
    NPP instance, const char* url, const char* target, uint32_t len, const char* buf, NPBool file);
NPError NPN_PostURLNotify(NPP instance, const char* url, const char* target, uint32_t len, const char* buf,
    NPBool file, void* notifyData);
NPError NPN_RequestRead(NPStream* stream, NPByteRange* rangeList);
NPError NPN_NewStream(NPP instance, NPMIMEType type, const char* target, NPStream** stream);
int32_t NPN_Write(NPP instance, NPStream* stream, int32_t len, void* buffer);
NPError NPN_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
void NPN_Status(NPP instance, const char* message);
const char* NPN_UserAgent(NPP instance);
void* NPN_MemAlloc(uint32_t size);
void NPN_MemFree(void* pointer);
uint32_t NPN_MemFlush(uint32_t size);
void NPN_ReloadPlugins(NPBool reloadPages);
NPError NPN_GetValue(NPP instance, NPNVariable variable, void* value);
NPError NPN_SetValue(NPP instance, NPPVariable variable, void* value);
void NPN_InvalidateRect(NPP instance, NPRect* rect);
void NPN_InvalidateRegion(NPP instance, NPRegion region);
void NPN_ForceRedraw(NPP instance);

NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name);
void NPN_GetStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* identifiers);
NPIdentifier NPN_GetIntIdentifier(int32_t number);
bool NPN_IdentifierIsString(NPIdentifier identifier);
// The text is the caller's own copy, to be freed with NPN_MemFree.
NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier);
int32_t NPN_IntFromIdentifier(NPIdentifier identifier);

NPObject* NPN_CreateObject(NPP instance, NPClass* aClass);
NPObject* NPN_RetainObject(NPObject* object);
void NPN_ReleaseObject(NPObject* object);
NPObject* NPN_CreateScriptObject(NPP instance, JSObject* object, JSContext* context);

bool NPN_Invoke(NPP instance, NPObject* object, NPIdentifier method, const NPVariant* args, uint32_t count,
    NPVariant* result);
bool NPN_InvokeDefault(
    NPP instance, NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result);
bool NPN_Evaluate(NPP instance, NPObject* object, NPString* script, NPVariant* result);
bool NPN_GetProperty(NPP instance, NPObject* object, NPIdentifier name, NPVariant* result);
bool NPN_SetProperty(NPP instance, NPObject* object, NPIdentifier name, const NPVariant* value);
bool NPN_RemoveProperty(NPP instance, NPObject* object, NPIdentifier name);
bool NPN_HasProperty(NPP instance, NPObject* object, NPIdentifier name);
bool NPN_HasMethod(NPP instance, NPObject* object, NPIdentifier name);
bool NPN_Enumerate(NPP instance, NPObject* object, NPIdentifier** names, uint32_t* count);
bool NPN_Construct(NPP instance, NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result);
void NPN_ReleaseVariantValue(NPVariant* variant);
void NPN_SetException(NPObject* object, const NPUTF8* message);
void NPN_Version(int* pluginMajor, int* pluginMinor, int* browserMajor, int* browserMinor);
void NPN_PushPopupsEnabledState(NPP instance, NPBool enabled);
void NPN_PopPopupsEnabledState(NPP instance);

// Copies by UTF8Length, since the source need not end in NUL.
void NPN_InitializeVariantWithStringCopy(NPVariant* variant, const NPString* text);
// A QJSValue belongs to one engine, so pass the context in which the result will be used.
QJSValue convertNPVariantToValue(const NPVariant* variant, JSContext* context);
void convertValueToNPVariant(const QJSValue& value, NPVariant* variant, JSContext* context);
