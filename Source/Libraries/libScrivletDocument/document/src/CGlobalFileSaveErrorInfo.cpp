#include "CGlobalFileSaveErrorInfo.h"

#include <mutex>

namespace {

// One list for the process. Saves of two lessons may run on two threads at
// once (each under its own file lock), so the list is locked; their entries
// still mix.
std::mutex& SaveErrorInfoMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::list<CGlobalFileSaveErrorInfo::Entry>& SaveErrorInfoList()
{
    static std::list<CGlobalFileSaveErrorInfo::Entry> entries;
    return entries;
}

} // namespace

void CGlobalFileSaveErrorInfo::beginFileSave()
{
    std::lock_guard<std::mutex> lock(SaveErrorInfoMutex());
    SaveErrorInfoList().clear();
}

void CGlobalFileSaveErrorInfo::noteErrorOccurred(
    const char* sourceFile, int line, int result, CAtlString text)
{
    Entry entry(result, std::make_pair(text, std::make_pair(sourceFile, line)));
    try {
        std::lock_guard<std::mutex> lock(SaveErrorInfoMutex());
        SaveErrorInfoList().push_back(std::move(entry));
    } catch (...) {
        // Noting is best effort: a save that is failing already must not
        // fail harder because its report could not grow.
    }
}

bool CGlobalFileSaveErrorInfo::endFileSave(std::list<Entry>& out)
{
    out.clear();
    std::lock_guard<std::mutex> lock(SaveErrorInfoMutex());
    if (SaveErrorInfoList().empty())
        return false;
    out.swap(SaveErrorInfoList());
    return true;
}
