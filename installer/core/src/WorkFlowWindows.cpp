/*
 * Keeps one process-wide set of window callbacks behind a mutex, handed out as copies. The write
 * check prefers its callback and otherwise tries the folder itself.
 */
#include "WorkFlowWindows.h"

#include "CDirectoryManipulator.h"
#include "IProgressWindow.h"
#include "IWizardMainWindow.h"

#include <mutex>

namespace {

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

WorkFlowWindows& current()
{
    static WorkFlowWindows windows;
    return windows;
}

} // namespace

void WorkFlowWindows::Set(const WorkFlowWindows& windows)
{
    std::lock_guard<std::mutex> guard(lock());
    current() = windows;
}

WorkFlowWindows WorkFlowWindows::Get()
{
    std::lock_guard<std::mutex> guard(lock());
    return current();
}

void WorkFlowWindows::Clear()
{
    Set(WorkFlowWindows());
}

bool WorkFlowWindows::CheckWritePermissions(const CAtlString& folder)
{
    // A copy, so the lock is free again before the callback runs; a callback that calls Set would
    // otherwise deadlock.
    const WorkFlowWindows windows = Get();
    if (windows.checkWritePermissions)
        return windows.checkWritePermissions(folder);
    if (folder.IsEmpty())
        return false;
    const COrvanDirectoryPath directory(folder);
    if (!directory.DirectoryExists())
        CDirectoryManipulator::CreateDirectory(directory);
    // Creation above reports nothing here, so this test alone decides.
    return directory.CanDirectoryBeWrittenTo();
}
