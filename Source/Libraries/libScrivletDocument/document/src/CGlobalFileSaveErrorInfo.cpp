#include "CGlobalFileSaveErrorInfo.h"

void CGlobalFileSaveErrorInfo::noteErrorOccurred(
    const char* sourceFile, int line, int result, CAtlString text)
{
    // not built yet
}
