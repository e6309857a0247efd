/* A stand-in for the plug-in: it exports the entry points (or leaves some
   out, by variant) and writes what the host did to the file named by
   TESTPLUGIN_LOG, one line per event.

   Its instance also follows these settings:
   TESTPLUGIN_REQUESTS  URLs separated by '|', asked for (with notify data
                        1, 2, ...) when the instance is made;
   TESTPLUGIN_WRITEREADY numbers separated by ',', answered by
                        NPP_WriteReady in turn (the last one repeats);
   TESTPLUGIN_SCRIPT    text run through NPN_Evaluate on the window object at
                        the first NPP_SetWindow;
   TESTPLUGIN_NOSCRIPTABLE no scriptable object.
   On each GraphicsExpose it paints four quadrants: 0x102030 (top left),
   0xFFFFFF (top right), 0xFFFFFE (bottom left), 0x00FF00 (bottom right). */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef TESTPLUGIN_X11
#include <X11/Xlib.h>
#endif

/* Keeps the entry points visible to the host's symbol lookup even when the library is built with
   hidden symbols. */
#define TESTPLUGIN_EXPORT __attribute__((visibility("default")))

/* Opens, appends and closes for each line, so an event is in the file as soon as the call returns
   and later loads add to the same log. Without the variable nothing is written. */
static void TestPluginLog(const char* line)
{
    const char* name = getenv("TESTPLUGIN_LOG");
    FILE* file = name ? fopen(name, "a") : NULL;
    if (!file)
        return;
    fprintf(file, "%s\n", line);
    fclose(file);
}

/* The browser table is read as its two 16-bit fields and its pointers. */
struct TestPluginTable {
    uint16_t size;
    uint16_t version;
    /* The length 1 is nominal; the real number of entries follows from size. */
    void* entries[1];
};

/* The pieces of the interface the stand-in uses, as the host lays them out. */
typedef struct {
    /* pdata is the plug-in's own field, ndata the host's. */
    void* pdata;
    void* ndata;
} TestPluginNPP;

typedef struct {
    void* pdata;
    void* ndata;
    /* The fields before and after the used ones must stay, since the host fills the structure by
       position. */
    const char* url;
    uint32_t end;
    uint32_t lastmodified;
    void* notifyData;
    const char* headers;
} TestPluginStream;

typedef struct {
    void* window;
    int32_t x, y;
    uint32_t width, height;
    /* In the order top, left, bottom, right. */
    uint16_t clip[4];
    void* ws_info;
    int type;
} TestPluginWindow;

typedef struct {
    /* Only depth is read here; the fields before it keep it at the right offset. */
    int32_t type;
    void* display;
    void* visual;
    unsigned long colormap;
    unsigned int depth;
} TestPluginWsInfo;

typedef struct {
    /* Not terminated by a zero, so it is printed with its length. */
    const char* text;
    uint32_t length;
} TestPluginString;

typedef struct {
    /* The code that selects the union member; this file uses 2 for a boolean and 5 for a string. */
    int type;
    union {
        int boolValue;
        int32_t intValue;
        double doubleValue;
        TestPluginString stringValue;
        void* objectValue;
    } value;
} TestPluginVariant;

struct TestPluginClass;
typedef struct {
    struct TestPluginClass* klass;
    uint32_t referenceCount;
} TestPluginObject;

struct TestPluginClass {
    uint32_t structVersion;
    void* allocate;
    void* deallocate;
    void* invalidate;
    int (*hasMethod)(TestPluginObject*, void*);
    int (*invoke)(TestPluginObject*, void*, const TestPluginVariant*, uint32_t, TestPluginVariant*);
    /* Fills up the class to its full size, so a host that looks at the later callbacks finds null
       pointers. */
    void* rest[7];
};

/* Positions in the browser's table, counted in pointers after the two 16-bit fields. They must
   match the host's order, because each entry is cast to a function type without any check. */
enum {
    TestPluginBrowserGetUrlNotify = 14,
    TestPluginBrowserMemFree = 9,
    TestPluginBrowserGetValue = 16,
    TestPluginBrowserUtf8FromIdentifier = 25,
    TestPluginBrowserRetainObject = 28,
    TestPluginBrowserReleaseObject = 29,
    TestPluginBrowserEvaluate = 32,
};

#ifndef TESTPLUGIN_NOINIT
/* Stays null until NP_Initialize has run. */
static const struct TestPluginTable* g_testPluginBrowser = NULL;

/* May return null, so each caller tests the entry before it calls it. */
static void* TestPluginBrowserEntry(int index)
{
    return g_testPluginBrowser ? g_testPluginBrowser->entries[index] : NULL;
}

/* Both counters are shared by the whole process and start again with each new instance. */
static int g_testPluginWindowCalls = 0;
static int g_testPluginReadyIndex = 0;

/* Walks the list from its start on each call until it reaches the current position or the last
   number. With "0,100" the answers are 0, 100, 100 and so on: the third call stops at the last
   number with index 1 while the position is 2. */
static int32_t TestPluginNextWriteReady(void)
{
    const char* list = getenv("TESTPLUGIN_WRITEREADY");
    /* An unset or empty list answers 65536 each time. */
    if (!list || !*list)
        return 65536;
    int index = 0;
    const char* p = list;
    int32_t value = 0;
    while (1) {
        /* strtol stops at the comma, so the list needs no splitting. */
        value = (int32_t)strtol(p, NULL, 10);
        const char* comma = strchr(p, ',');
        if (index == g_testPluginReadyIndex || !comma)
            break;
        p = comma + 1;
        ++index;
    }
    /* The position moves on only when it was really reached, so it stops one past the end and the
       last number repeats. */
    if (index == g_testPluginReadyIndex)
        ++g_testPluginReadyIndex;
    return value;
}

/* The order counts: TestPluginInvoke tests for positions 2, 3 and 5, and the search loop has the
   count 6 written out. */
static const char* const g_testPluginMethods[]
    = { "SetVariable", "GetVariable", "Play", "StopPlay", "Rewind", "IsPlaying" };

/* Returns the method's position in the list, or -1 for an unknown name and for an identifier
   without text. */
static int TestPluginMethodIndex(void* identifier)
{
    char* (*utf8)(void*) = (char* (*)(void*))TestPluginBrowserEntry(TestPluginBrowserUtf8FromIdentifier);
    void (*memfree)(void*) = (void (*)(void*))TestPluginBrowserEntry(TestPluginBrowserMemFree);
    char* name = utf8 ? utf8(identifier) : NULL;
    int found = -1;
    for (int i = 0; name && i < 6; ++i) {
        if (strcmp(name, g_testPluginMethods[i]) == 0)
            found = i;
    }
    /* The text was allocated by the browser, so it goes back through the browser's function and
       not through free. */
    if (name && memfree)
        memfree(name);
    return found;
}

static int TestPluginHasMethod(TestPluginObject* object, void* identifier)
{
    (void)object;
    return TestPluginMethodIndex(identifier) >= 0;
}

/* Whether the movie plays: "Play" starts it, "StopPlay" stops it. */
static int g_testPluginPlaying = 1;

/* Logs the call with its string arguments, showing others as "?". An unknown method returns 0 and
   leaves the result unwritten. */
static int TestPluginInvoke(TestPluginObject* object, void* identifier, const TestPluginVariant* args,
    uint32_t count, TestPluginVariant* result)
{
    (void)object;
    const int index = TestPluginMethodIndex(identifier);
    if (index < 0)
        return 0;
    char line[512];
    int used = snprintf(line, sizeof line, "invoke %s", g_testPluginMethods[index]);
    /* snprintf returns the length it wanted, so one long argument can push used past 512. The test
       then ends the loop before the remaining size is computed from it. */
    for (uint32_t i = 0; i < count && used < (int)sizeof line - 2; ++i) {
        if (args[i].type == 5)
            used += snprintf(line + used, sizeof line - used, " %.*s", (int)args[i].value.stringValue.length,
                args[i].value.stringValue.text);
        else
            used += snprintf(line + used, sizeof line - used, " ?");
    }
    TestPluginLog(line);
    if (index == 2)
        g_testPluginPlaying = 1;
    else if (index == 3)
        g_testPluginPlaying = 0;
    result->type = 2; /* bool */
    /* IsPlaying reports the state; the other methods simply answer true. */
    result->value.boolValue = index == 5 ? g_testPluginPlaying : 1;
    return 1;
}

/* Only the two method callbacks exist. There is no deallocate, which suits an object in static
   memory. */
static struct TestPluginClass g_testPluginClass
    = { 3, NULL, NULL, NULL, TestPluginHasMethod, TestPluginInvoke, { NULL } };
/* Starts with a reference of its own, so releases that match the retains in TestPluginGetValue
   never bring it to 0. */
static TestPluginObject g_testPluginScriptable = { &g_testPluginClass, 1 };

/* Logs the type, mode and arguments, then sends the configured requests while the host is still
   inside this call. */
static int16_t TestPluginNew(char* type, TestPluginNPP* instance, uint16_t mode, int16_t argc, char** names,
    char** values, void* saved)
{
    char line[1024];
    snprintf(
        line, sizeof line, "new %s %u %d %s", type ? type : "-", mode, argc, saved ? "saved" : "nosaved");
    TestPluginLog(line);
    for (int i = 0; i < argc; ++i) {
        snprintf(line, sizeof line, "arg %s=%s", names[i], values[i]);
        TestPluginLog(line);
    }
    g_testPluginWindowCalls = 0;
    g_testPluginReadyIndex = 0;
    const char* requests = getenv("TESTPLUGIN_REQUESTS");
    int16_t (*geturl)(TestPluginNPP*, const char*, const char*, void*) = (int16_t(*)(TestPluginNPP*,
        const char*, const char*, void*))TestPluginBrowserEntry(TestPluginBrowserGetUrlNotify);
    if (requests && geturl) {
        /* strtok writes into its input, and the text from getenv must not be changed. */
        char* copy = strdup(requests);
        intptr_t number = 0;
        /* strtok skips empty parts, so "a||b" asks for a with data 1 and b with data 2. */
        for (char* part = strtok(copy, "|"); part; part = strtok(NULL, "|"))
            geturl(instance, part, NULL, (void*)++number);
        free(copy);
    }
    return 0;
}

#ifndef TESTPLUGIN_NODESTROY
static int16_t TestPluginDestroy(TestPluginNPP* instance, void** saved)
{
    (void)instance;
    (void)saved;
    TestPluginLog("destroy");
    return 0;
}
#endif

/* Logs the size, type, clip and depth, and on the first call also runs the configured script. */
static int16_t TestPluginSetWindow(TestPluginNPP* instance, TestPluginWindow* window)
{
    char line[128];
    const TestPluginWsInfo* info = (const TestPluginWsInfo*)window->ws_info;
    snprintf(line, sizeof line, "setwindow %u %u %d clip %u %u %u %u depth %u", window->width, window->height,
        window->type, window->clip[0], window->clip[1], window->clip[2], window->clip[3],
        info ? info->depth : 0);
    TestPluginLog(line);
    const char* script = getenv("TESTPLUGIN_SCRIPT");
    /* The counter comes first in the condition, so it goes up on each call even when no script is
       set. */
    if (g_testPluginWindowCalls++ == 0 && script) {
        int16_t (*getvalue)(TestPluginNPP*, int, void*)
            = (int16_t(*)(TestPluginNPP*, int, void*))TestPluginBrowserEntry(TestPluginBrowserGetValue);
        int (*evaluate)(TestPluginNPP*, void*, TestPluginString*, TestPluginVariant*)
            = (int (*)(TestPluginNPP*, void*, TestPluginString*, TestPluginVariant*))TestPluginBrowserEntry(
                TestPluginBrowserEvaluate);
        void (*release)(void*) = (void (*)(void*))TestPluginBrowserEntry(TestPluginBrowserReleaseObject);
        void* window = NULL;
        /* 15 asks the browser for its window object; the reference it hands out is released below. */
        if (getvalue && evaluate && getvalue(instance, 15, &window) == 0 && window) {
            TestPluginString text = { script, (uint32_t)strlen(script) };
            TestPluginVariant result;
            /* Cleared first, because an evaluation that is refused may leave the result unwritten. */
            memset(&result, 0, sizeof result);
            const int ok = evaluate(instance, window, &text, &result);
            snprintf(line, sizeof line, "script %s", ok ? "ok" : "failed");
            TestPluginLog(line);
            if (release)
                release(window);
        }
    }
    return 0;
}

static int16_t TestPluginNewStream(
    TestPluginNPP* instance, char* type, TestPluginStream* stream, uint8_t seekable, uint16_t* stype)
{
    (void)instance;
    char line[1024];
    snprintf(line, sizeof line, "newstream %s %s %u %u %u", stream->url, type ? type : "-", stream->end,
        seekable, stype ? *stype : 0);
    TestPluginLog(line);
    /* Uses the stream's private field as a flag, which tells TestPluginWrite to log the content of
       plain text as well. The stream type is logged and left as the host set it. */
    stream->pdata = (void*)(intptr_t)(type && strcmp(type, "text/plain") == 0);
    return 0;
}

static int16_t TestPluginDestroyStream(TestPluginNPP* instance, TestPluginStream* stream, int16_t reason)
{
    (void)instance;
    (void)stream;
    char line[64];
    snprintf(line, sizeof line, "destroystream %d", reason);
    TestPluginLog(line);
    return 0;
}

static int32_t TestPluginWriteReady(TestPluginNPP* instance, TestPluginStream* stream)
{
    (void)instance;
    (void)stream;
    return TestPluginNextWriteReady();
}

/* Accepts the whole block by returning its length, whatever TestPluginWriteReady answered. */
static int32_t TestPluginWrite(
    TestPluginNPP* instance, TestPluginStream* stream, int32_t offset, int32_t length, void* buffer)
{
    (void)instance;
    char line[512];
    /* The data has no terminating zero, so it is printed by length. The limit of 256 keeps it
       within the line buffer. */
    if (stream->pdata)
        snprintf(line, sizeof line, "write %d %d %.*s", offset, length, length > 256 ? 256 : length,
            (const char*)buffer);
    else
        snprintf(line, sizeof line, "write %d %d", offset, length);
    TestPluginLog(line);
    return length;
}

static int16_t TestPluginHandleEvent(TestPluginNPP* instance, void* event)
{
    (void)instance;
    char line[256];
#ifdef TESTPLUGIN_X11
    XEvent* x = (XEvent*)event;
    switch (x->type) {
    case GraphicsExpose: {
        XGraphicsExposeEvent* e = &x->xgraphicsexpose;
        snprintf(line, sizeof line, "expose %d %d %d %d", e->x, e->y, e->width, e->height);
        TestPluginLog(line);
        /* An expose without a display or drawable is logged but not painted. */
        if (e->display && e->drawable) {
            GC gc = XCreateGC(e->display, e->drawable, 0, NULL);
            const unsigned long colours[4] = { 0x102030, 0xFFFFFF, 0xFFFFFE, 0x00FF00 };
            /* The right and bottom parts take the remainder, so odd sizes are fully covered: a
               width of 5 splits into 2 and 3. */
            const int halfW = e->width / 2, halfH = e->height / 2;
            for (int q = 0; q < 4; ++q) {
                XSetForeground(e->display, gc, colours[q]);
                /* Bit 0 of q selects the right half and bit 1 the bottom half, so 2 is the bottom
                   left. */
                const int left = (q & 1) ? halfW : 0, top = (q & 2) ? halfH : 0;
                XFillRectangle(e->display, e->drawable, gc, left, top, (q & 1) ? e->width - halfW : halfW,
                    (q & 2) ? e->height - halfH : halfH);
            }
            XFreeGC(e->display, gc);
            /* Waits until the server has carried out the drawing, so the host can read the pixels
               when this returns. */
            XSync(e->display, False);
        }
        /* Returns here because the event is already logged; the other cases share the call at the
           end. */
        return 1;
    }
    case KeyPress:
    case KeyRelease:
        snprintf(line, sizeof line, "key %d %u %u", x->type, x->xkey.keycode, x->xkey.state);
        break;
    case FocusIn:
    case FocusOut:
        snprintf(line, sizeof line, "focus %d", x->type);
        break;
    case MotionNotify:
        snprintf(line, sizeof line, "pointer %d %d %d", x->type, x->xmotion.x, x->xmotion.y);
        break;
    case ButtonPress:
    case ButtonRelease:
        snprintf(line, sizeof line, "pointer %d %d %d button %u", x->type, x->xbutton.x, x->xbutton.y,
            x->xbutton.button);
        break;
    default:
        snprintf(line, sizeof line, "event %d", x->type);
        break;
    }
#else
    /* Without the X11 headers the type is still readable, because an XEvent begins with it as an
       int. */
    snprintf(line, sizeof line, "event %d", *(int*)event);
#endif
    TestPluginLog(line);
    return 1;
}

static void TestPluginURLNotify(TestPluginNPP* instance, const char* url, int16_t reason, void* notifyData)
{
    (void)instance;
    char line[1024];
    /* The data is the request's number from TestPluginNew, so it is printed as a number and never
       followed as a pointer. */
    snprintf(line, sizeof line, "urlnotify %d %ld %s", reason, (long)(intptr_t)notifyData, url);
    TestPluginLog(line);
}

static int16_t TestPluginGetValue(TestPluginNPP* instance, int variable, void* value)
{
    (void)instance;
    /* On this side 15 stands for the scriptable object; other variables are refused. */
    if (variable != 15)
        return 1;
    if (getenv("TESTPLUGIN_NOSCRIPTABLE")) {
        *(void**)value = NULL;
        return 1;
    }
    /* The host receives a reference of its own, so one is added for each time the object is handed
       out. */
    void* (*retain)(void*) = (void* (*)(void*))TestPluginBrowserEntry(TestPluginBrowserRetainObject);
    if (retain)
        retain(&g_testPluginScriptable);
    *(void**)value = &g_testPluginScriptable;
    TestPluginLog("scriptable");
    return 0;
}
#endif

/* Logs whether both arguments were null; it is exported in each variant, even in one without
   NP_Initialize. */
TESTPLUGIN_EXPORT void gtk_init(int* argc, char*** argv)
{
    TestPluginLog(argc == NULL && argv == NULL ? "gtk_init null" : "gtk_init args");
}

#ifndef TESTPLUGIN_NOINIT
/* Counts what the browser offers, logs it, keeps the table and fills in the plug-in's own. */
TESTPLUGIN_EXPORT int16_t NP_Initialize(void* browser, void* plugin)
{
    const struct TestPluginTable* table = (const struct TestPluginTable*)browser;
    struct TestPluginTable* own = (struct TestPluginTable*)plugin;
    char line[128];
    int filled = 0, empty = 0;
    /* Takes off the two 16-bit fields and 4 bytes of padding, which is the layout with 8-byte
       pointers: a size of 264 leaves 256 bytes, or 32 entries. */
    size_t count = (table->size - 2 * sizeof(uint16_t) - 4) / sizeof(void*);
    for (size_t i = 0; i < count; ++i) {
        if (table->entries[i])
            ++filled;
        else
            ++empty;
    }
    snprintf(line, sizeof line, "init %u %u %d %d %u", table->size, table->version, filled, empty, own->size);
    TestPluginLog(line);
    /* Only the pointer is kept, so the browser's table must stay in place as long as the plug-in
       is called. */
    g_testPluginBrowser = table;
    own->version = 19;
    /* The numbers are positions in the plug-in table. Those not assigned here, such as 5 and 8,
       keep what the host put there, as does 1 in the variant without destroy. */
    own->entries[0] = (void*)TestPluginNew;
#ifndef TESTPLUGIN_NODESTROY
    own->entries[1] = (void*)TestPluginDestroy;
#endif
    own->entries[2] = (void*)TestPluginSetWindow;
    own->entries[3] = (void*)TestPluginNewStream;
    own->entries[4] = (void*)TestPluginDestroyStream;
    own->entries[6] = (void*)TestPluginWriteReady;
    own->entries[7] = (void*)TestPluginWrite;
    own->entries[9] = (void*)TestPluginHandleEvent;
    own->entries[10] = (void*)TestPluginURLNotify;
    own->entries[12] = (void*)TestPluginGetValue;
#ifdef TESTPLUGIN_INITFAILS
    /* The table is already filled at this point, so only the return value tells the host of the
       failure. */
    return 1;
#else
    return 0;
#endif
}
#endif

#ifndef TESTPLUGIN_NOMIME
TESTPLUGIN_EXPORT const char* NP_GetMIMEDescription(void)
{
    /* MIME type, file extension and description, separated by colons; the text is static and must
       not be freed. */
    return "application/x-shockwave-flash:swf:Test movie";
}
#endif

TESTPLUGIN_EXPORT int16_t NP_Shutdown(void)
{
    TestPluginLog("shutdown");
    return 0;
}
