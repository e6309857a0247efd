/*
 * Sets the binary contract over which the host and a separately built plug-in call each other. At
 * start-up NP_InitializeFunc receives both function tables: the plug-in reads the host's entries
 * from NPNetscapeFuncs and writes its own into NPPluginFuncs. After that, calls about one instance
 * carry its NPP, script objects travel as NPObject pointers whose behaviour comes from an NPClass,
 * and script values travel as tagged NPVariant records. Field order, integer widths and enum
 * numbers belong to the contract, so a change here can compile cleanly and still break a plug-in
 * that is already built.
 */
#pragma once

// The published types of the Netscape plug-in interface that the host uses.
// No Debian package carries these headers, so they are declared here with
// the published layout; the two function tables are checked against the
// sizes a plug-in built for x86-64 expects.

#include <cstdint>

// NPError and NPReason are the same int16_t to the compiler, so passing one for the other raises
// no diagnostic.
typedef int16_t NPError;
typedef int16_t NPReason;
// One byte that can hold any value from 0 to 255, so test it against zero rather than compare it
// with 1. The script callbacks below return the language's own bool instead.
typedef unsigned char NPBool;
typedef char NPUTF8;
typedef char* NPMIMEType;
// Opaque to the plug-in, which compares identifiers by pointer and may keep them; the same name
// must therefore give the same identifier for as long as the plug-in is loaded.
typedef void* NPIdentifier;

enum : NPError {
    NPERR_NO_ERROR = 0,
    NPERR_GENERIC_ERROR = 1,
    NPERR_INVALID_INSTANCE_ERROR = 2,
    NPERR_INVALID_FUNCTABLE_ERROR = 3,
    NPERR_MODULE_LOAD_FAILED_ERROR = 4,
    NPERR_OUT_OF_MEMORY_ERROR = 5,
    NPERR_INVALID_PLUGIN_ERROR = 6,
    NPERR_INVALID_PLUGIN_DIR_ERROR = 7,
    NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
    NPERR_INVALID_PARAM = 9,
    NPERR_INVALID_URL = 10,
};

// Why a stream ended.
enum : NPReason { NPRES_DONE = 0, NPRES_NETWORK_ERR = 1, NPRES_USER_BREAK = 2 };

enum { NP_EMBED = 1, NP_FULL = 2 };
// The plug-in picks one of these through stype in NPP_NewStream. NP_ASFILE delivers the data by
// writes and then a file name, NP_ASFILEONLY the file name alone.
enum { NP_NORMAL = 1, NP_SEEK = 2, NP_ASFILE = 3, NP_ASFILEONLY = 4 };

// The version fields of both tables pack these as major * 256 + minor, so 0 and 19 give 19.
enum { NP_VERSION_MAJOR = 0, NP_VERSION_MINOR = 19 };

// One per plug-in instance. Both sides use its address as the instance's identity, so it must not
// move or be freed before NPP_Destroy has returned.
struct _NPP {
    void* pdata; // the plug-in's
    void* ndata; // the browser's
};
typedef _NPP* NPP;

// Unsigned 16-bit edges, with bottom and right just outside the area. Clamp before storing: -1
// would wrap to 65535, and 65536 to 0.
struct NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
};

// A drawable means windowless mode: on X11 the plug-in gets the target with each GraphicsExpose
// event rather than from a window of its own.
enum NPWindowType { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 };

struct NPWindow {
    void* window;
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    NPRect clipRect;
    void* ws_info;
    NPWindowType type;
};

// The X11 platform record of a window (ws_info).
struct NPSetWindowCallbackStruct {
    int32_t type;
    void* display; // Display*
    void* visual; // Visual*
    unsigned long colormap;
    unsigned int depth;
};

// State a plug-in may hand back from NPP_Destroy, to be offered to a later NPP_New for the same
// content. Its memory comes from NPN_MemAlloc.
struct NPSavedData {
    int32_t len;
    void* buf;
};

struct NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    // Expected length in bytes, 0 when it is not known beforehand, so 0 does not mean an empty
    // stream.
    uint32_t end;
    uint32_t lastmodified;
    void* notifyData;
    const char* headers;
};

struct NPByteRange {
    // A negative offset counts back from the end of the stream.
    int32_t offset;
    uint32_t length;
    NPByteRange* next;
};

struct NPPrint;
// Being void, this lets the header do without Xlib; on X11 the pointer given to NPP_HandleEvent is
// an XEvent*.
typedef void NPEvent;
typedef void* NPRegion;

// The variable decides what ret_value points to: an NPBool for the Bool entries, an NPObject* for
// the NPObject ones, which the receiver must release.
enum NPNVariable {
    NPNVxDisplay = 1,
    NPNVxtAppContext = 2,
    NPNVnetscapeWindow = 3,
    NPNVjavascriptEnabledBool = 4,
    NPNVasdEnabledBool = 5,
    NPNVisOfflineBool = 6,
    NPNVSupportsXEmbedBool = 14,
    NPNVWindowNPObject = 15,
    NPNVPluginElementNPObject = 16,
    NPNVSupportsWindowless = 17,
    NPNVprivateModeBool = 18,
    NPNVToolkit = 0x1000000D,
};

enum NPNToolkitType { NPNVGtk12 = 1, NPNVGtk2 = 2 };

// Numbered apart from NPNVariable: 15 is the scriptable object here but the window object there,
// so the two must not be mixed.
enum NPPVariable {
    NPPVpluginNameString = 1,
    NPPVpluginDescriptionString = 2,
    NPPVpluginWindowBool = 3,
    NPPVpluginTransparentBool = 4,
    NPPVpluginScriptableNPObject = 15,
};

// The length counts bytes, not characters, and no terminating NUL is promised, so strlen must not
// be used on the text.
struct NPString {
    const NPUTF8* UTF8Characters;
    uint32_t UTF8Length;
};

// Fixed to 32 bits: a plug-in may hand any value, which must read as itself.
enum NPVariantType : int32_t {
    NPVariantType_Void,
    NPVariantType_Null,
    NPVariantType_Bool,
    NPVariantType_Int32,
    NPVariantType_Double,
    NPVariantType_String,
    NPVariantType_Object,
};

struct NPObject;

// Only the union member that type names may be read. NPVariantType_Void is 0, so a zeroed variant
// is a valid void one. A string or object in a result belongs to the receiver until
// NPN_ReleaseVariantValue.
struct NPVariant {
    NPVariantType type;
    union {
        bool boolValue;
        int32_t intValue;
        double doubleValue;
        NPString stringValue;
        NPObject* objectValue;
    } value;
};

struct NPClass;

typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPInvokeFunctionPtr)(
    NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(
    NPObject* npobj, const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPEnumerationFunctionPtr)(NPObject* npobj, NPIdentifier** value, uint32_t* count);
typedef bool (*NPConstructFunctionPtr)(
    NPObject* npobj, const NPVariant* args, uint32_t argCount, NPVariant* result);

// The class version from which construct exists; enumerate came one version earlier, with 2.
enum { NP_CLASS_STRUCT_VERSION_CTOR = 3 };

// Check structVersion before reading the last two entries, as a class built to an older version
// may end before them. Entries may also be null when the object does not offer that operation.
struct NPClass {
    uint32_t structVersion;
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
    NPEnumerationFunctionPtr enumerate;
    NPConstructFunctionPtr construct;
};

// The common head of script objects. An implementation puts its own data behind it, which is why
// the class supplies allocate and deallocate. The object is deallocated when the last reference is
// released.
struct NPObject {
    NPClass* _class;
    uint32_t referenceCount;
};

// The plug-in's side.
typedef NPError (*NPP_NewProcPtr)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc,
    char* argn[], char* argv[], NPSavedData* saved);
typedef NPError (*NPP_DestroyProcPtr)(NPP instance, NPSavedData** save);
typedef NPError (*NPP_SetWindowProcPtr)(NPP instance, NPWindow* window);
typedef NPError (*NPP_NewStreamProcPtr)(
    NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
typedef NPError (*NPP_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPP_StreamAsFileProcPtr)(NPP instance, NPStream* stream, const char* fname);
// Returns how many bytes the plug-in will take now; 0 means to ask again later, not that the
// stream has ended.
typedef int32_t (*NPP_WriteReadyProcPtr)(NPP instance, NPStream* stream);
// Returns the bytes consumed, which may be fewer than len; the rest must be offered again from the
// advanced offset. A negative result asks for the stream to be destroyed.
typedef int32_t (*NPP_WriteProcPtr)(
    NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
typedef void (*NPP_PrintProcPtr)(NPP instance, NPPrint* platformPrint);
typedef int16_t (*NPP_HandleEventProcPtr)(NPP instance, void* event);
// Closes a request made with one of the Notify calls and gives back its notifyData, also when the
// request failed, so that the plug-in can free what it attached.
typedef void (*NPP_URLNotifyProcPtr)(NPP instance, const char* url, NPReason reason, void* notifyData);
typedef NPError (*NPP_GetValueProcPtr)(NPP instance, NPPVariable variable, void* ret_value);
typedef NPError (*NPP_SetValueProcPtr)(NPP instance, NPNVariable variable, void* value);

// Each entry is found by its offset, so the order must stay as it is.
struct NPPluginFuncs {
    uint16_t size;
    uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    // Keeps its slot even when unused: on x86-64 it sits at offset 96, and without it getvalue and
    // setvalue would move from 104 and 112 to 96 and 104.
    void* javaClass;
    NPP_GetValueProcPtr getvalue;
    NPP_SetValueProcPtr setvalue;
};

// The browser's side.
typedef NPError (*NPN_GetURLProcPtr)(NPP instance, const char* url, const char* window);
typedef NPError (*NPN_PostURLProcPtr)(
    NPP instance, const char* url, const char* window, uint32_t len, const char* buf, NPBool file);
typedef NPError (*NPN_RequestReadProcPtr)(NPStream* stream, NPByteRange* rangeList);
typedef NPError (*NPN_NewStreamProcPtr)(NPP instance, NPMIMEType type, const char* window, NPStream** stream);
typedef int32_t (*NPN_WriteProcPtr)(NPP instance, NPStream* stream, int32_t len, void* buffer);
typedef NPError (*NPN_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPN_StatusProcPtr)(NPP instance, const char* message);
typedef const char* (*NPN_UserAgentProcPtr)(NPP instance);
typedef void* (*NPN_MemAllocProcPtr)(uint32_t size);
typedef void (*NPN_MemFreeProcPtr)(void* ptr);
typedef uint32_t (*NPN_MemFlushProcPtr)(uint32_t size);
typedef void (*NPN_ReloadPluginsProcPtr)(NPBool reloadPages);
typedef void* (*NPN_GetJavaEnvProcPtr)();
typedef void* (*NPN_GetJavaPeerProcPtr)(NPP instance);
typedef NPError (*NPN_GetURLNotifyProcPtr)(
    NPP instance, const char* url, const char* window, void* notifyData);
typedef NPError (*NPN_PostURLNotifyProcPtr)(NPP instance, const char* url, const char* window, uint32_t len,
    const char* buf, NPBool file, void* notifyData);
typedef NPError (*NPN_GetValueProcPtr)(NPP instance, NPNVariable variable, void* ret_value);
// Takes the plug-in's variables, while NPP_SetValue takes the browser's: each side sets what it
// owns. Boolean values travel in the pointer itself, not behind it.
typedef NPError (*NPN_SetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
typedef void (*NPN_InvalidateRectProcPtr)(NPP instance, NPRect* rect);
typedef void (*NPN_InvalidateRegionProcPtr)(NPP instance, NPRegion region);
typedef void (*NPN_ForceRedrawProcPtr)(NPP instance);
typedef NPIdentifier (*NPN_GetStringIdentifierProcPtr)(const NPUTF8* name);
typedef void (*NPN_GetStringIdentifiersProcPtr)(
    const NPUTF8** names, int32_t nameCount, NPIdentifier* identifiers);
typedef NPIdentifier (*NPN_GetIntIdentifierProcPtr)(int32_t intid);
typedef bool (*NPN_IdentifierIsStringProcPtr)(NPIdentifier identifier);
typedef NPUTF8* (*NPN_UTF8FromIdentifierProcPtr)(NPIdentifier identifier);
typedef int32_t (*NPN_IntFromIdentifierProcPtr)(NPIdentifier identifier);
typedef NPObject* (*NPN_CreateObjectProcPtr)(NPP npp, NPClass* aClass);
typedef NPObject* (*NPN_RetainObjectProcPtr)(NPObject* obj);
typedef void (*NPN_ReleaseObjectProcPtr)(NPObject* obj);
typedef bool (*NPN_InvokeProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName, const NPVariant* args,
    uint32_t argCount, NPVariant* result);
typedef bool (*NPN_InvokeDefaultProcPtr)(
    NPP npp, NPObject* obj, const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPN_EvaluateProcPtr)(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
typedef bool (*NPN_GetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName, NPVariant* result);
typedef bool (*NPN_SetPropertyProcPtr)(
    NPP npp, NPObject* obj, NPIdentifier propertyName, const NPVariant* value);
typedef bool (*NPN_RemovePropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasMethodProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef void (*NPN_ReleaseVariantValueProcPtr)(NPVariant* variant);
typedef void (*NPN_SetExceptionProcPtr)(NPObject* obj, const NPUTF8* message);
typedef bool (*NPN_PushPopupsEnabledStateProcPtr)(NPP npp, NPBool enabled);
typedef bool (*NPN_PopPopupsEnabledStateProcPtr)(NPP npp);

// The size field tells the plug-in how far the table reaches, so new entries may only be added at
// the end.
struct NPNetscapeFuncs {
    uint16_t size;
    uint16_t version;
    NPN_GetURLProcPtr geturl;
    NPN_PostURLProcPtr posturl;
    NPN_RequestReadProcPtr requestread;
    NPN_NewStreamProcPtr newstream;
    NPN_WriteProcPtr write;
    NPN_DestroyStreamProcPtr destroystream;
    NPN_StatusProcPtr status;
    NPN_UserAgentProcPtr uagent;
    NPN_MemAllocProcPtr memalloc;
    NPN_MemFreeProcPtr memfree;
    NPN_MemFlushProcPtr memflush;
    NPN_ReloadPluginsProcPtr reloadplugins;
    NPN_GetJavaEnvProcPtr getJavaEnv;
    NPN_GetJavaPeerProcPtr getJavaPeer;
    NPN_GetURLNotifyProcPtr geturlnotify;
    NPN_PostURLNotifyProcPtr posturlnotify;
    NPN_GetValueProcPtr getvalue;
    NPN_SetValueProcPtr setvalue;
    NPN_InvalidateRectProcPtr invalidaterect;
    NPN_InvalidateRegionProcPtr invalidateregion;
    NPN_ForceRedrawProcPtr forceredraw;
    NPN_GetStringIdentifierProcPtr getstringidentifier;
    NPN_GetStringIdentifiersProcPtr getstringidentifiers;
    NPN_GetIntIdentifierProcPtr getintidentifier;
    NPN_IdentifierIsStringProcPtr identifierisstring;
    NPN_UTF8FromIdentifierProcPtr utf8fromidentifier;
    NPN_IntFromIdentifierProcPtr intfromidentifier;
    NPN_CreateObjectProcPtr createobject;
    NPN_RetainObjectProcPtr retainobject;
    NPN_ReleaseObjectProcPtr releaseobject;
    NPN_InvokeProcPtr invoke;
    NPN_InvokeDefaultProcPtr invokeDefault;
    NPN_EvaluateProcPtr evaluate;
    NPN_GetPropertyProcPtr getproperty;
    NPN_SetPropertyProcPtr setproperty;
    NPN_RemovePropertyProcPtr removeproperty;
    NPN_HasPropertyProcPtr hasproperty;
    NPN_HasMethodProcPtr hasmethod;
    NPN_ReleaseVariantValueProcPtr releasevariantvalue;
    NPN_SetExceptionProcPtr setexception;
    NPN_PushPopupsEnabledStateProcPtr pushpopupsenabledstate;
    NPN_PopPopupsEnabledStateProcPtr poppopupsenabledstate;
};

#if defined(__x86_64__)
// Two uint16_t and 4 bytes of padding make 8, and 42 pointers of 8 add 336. The sum does not show
// two swapped entries.
static_assert(sizeof(NPNetscapeFuncs) == 344, "browser function table as plug-ins expect it");
// The same 8-byte head and 14 pointers: 8 + 112 = 120.
static_assert(sizeof(NPPluginFuncs) == 120, "plug-in function table as plug-ins expect it");
#endif

// The library entry points.
typedef NPError (*NP_InitializeFunc)(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs);
// May be called before NP_Initialize, so it cannot count on the browser's table.
typedef const char* (*NP_GetMIMEDescriptionFunc)();
typedef NPError (*NP_ShutdownFunc)();
