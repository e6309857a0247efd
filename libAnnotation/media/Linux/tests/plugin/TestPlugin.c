/* A stand-in for the plug-in: it exports the entry points (or leaves some
   out, by variant) and writes what the host did to the file named by
   TESTPLUGIN_LOG, one line per event. */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define TESTPLUGIN_EXPORT __attribute__((visibility("default")))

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
    void* entries[1];
};

static int16_t TestPluginNew(void)
{
    return 0;
}

TESTPLUGIN_EXPORT void gtk_init(int* argc, char*** argv)
{
    TestPluginLog(argc == NULL && argv == NULL ? "gtk_init null" : "gtk_init args");
}

#ifndef TESTPLUGIN_NOINIT
TESTPLUGIN_EXPORT int16_t NP_Initialize(void* browser, void* plugin)
{
    const struct TestPluginTable* table = (const struct TestPluginTable*)browser;
    struct TestPluginTable* own = (struct TestPluginTable*)plugin;
    char line[128];
    int filled = 0, empty = 0;
    size_t count = (table->size - 2 * sizeof(uint16_t) - 4) / sizeof(void*);
    for (size_t i = 0; i < count; ++i) {
        if (table->entries[i])
            ++filled;
        else
            ++empty;
    }
    snprintf(line, sizeof line, "init %u %u %d %d %u", table->size, table->version, filled, empty, own->size);
    TestPluginLog(line);
    own->version = 19;
    own->entries[0] = (void*)TestPluginNew;
#ifdef TESTPLUGIN_INITFAILS
    return 1;
#else
    return 0;
#endif
}
#endif

#ifndef TESTPLUGIN_NOMIME
TESTPLUGIN_EXPORT const char* NP_GetMIMEDescription(void)
{
    return "application/x-shockwave-flash:swf:Test movie";
}
#endif

TESTPLUGIN_EXPORT int16_t NP_Shutdown(void)
{
    TestPluginLog("shutdown");
    return 0;
}
