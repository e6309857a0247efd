/*
 * Builds the library's single controller on the first Initialize, leaves its destruction to
 * program exit, counts ids up from 0 and reports a version string.
 */
#include "libEnhancedFlash.h"

#include "libEnhancedFlashController.h"

namespace {

int g_enhancedFlashUniqueID = 0;

} // namespace

const CAtlString g_iFlashLibraryVersion(L"1.0.1");

namespace EnhancedFlash {

void Initialize()
{
    static ClibEnhancedFlashController controller;
    (void)controller;
}

void Shutdown() { }

int GetUniqueID()
{
    return g_enhancedFlashUniqueID++;
}

CAtlString GetFlashLibraryVersion()
{
    return g_iFlashLibraryVersion;
}

} // namespace EnhancedFlash
