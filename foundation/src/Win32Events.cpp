#include "Win32Events.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Empties the pipe; the caller holds the event's mutex.
void drain(int fd)
{
    char buffer[64];
    while (read(fd, buffer, sizeof(buffer)) > 0) { }
}

} // namespace

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR)
{
    int fds[2];
    // Close-on-exec: a started program must not keep the event alive.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    // The write end is non-blocking too, so setting a full pipe cannot hang.
    if (!setNonBlocking(fds[0]) || !setNonBlocking(fds[1])) {
        close(fds[0]);
        close(fds[1]);
        return nullptr;
    }

    auto* record = new win32::HandleRecord(win32::EventHandleKind);
    record->pipeRead = fds[0];
    record->pipeWrite = fds[1];
    record->manualReset = manualReset != FALSE;
    HANDLE handle = win32::HandleToWin32(record);
    if (initialState)
        SetEvent(handle);
    return handle;
}

BOOL SetEvent(HANDLE event)
{
    win32::HandleRecord* record = win32::HandleFromWin32(event, win32::EventHandleKind);
    if (!record)
        return FALSE;
    std::lock_guard<std::mutex> lock(record->mutex);
    ssize_t written;
    do {
        written = write(record->pipeWrite, "1", 1);
    } while (written < 0 && errno == EINTR);
    // A full pipe is still signalled.
    return written == 1 || (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

BOOL ResetEvent(HANDLE event)
{
    win32::HandleRecord* record = win32::HandleFromWin32(event, win32::EventHandleKind);
    if (!record)
        return FALSE;
    std::lock_guard<std::mutex> lock(record->mutex);
    drain(record->pipeRead);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    win32::HandleRecord* record = win32::HandleFromWin32(handle);
    if (!record)
        return WAIT_FAILED;
    if (record->kind == win32::FileHandleKind)
        return WAIT_OBJECT_0;
    if (record->kind != win32::EventHandleKind)
        return WAIT_FAILED;

    // poll() rather than select(): select cannot watch descriptors above 1023.
    const int timeout
        = milliseconds == INFINITE ? -1 : static_cast<int>(milliseconds > INT_MAX ? INT_MAX : milliseconds);
    for (;;) {
        // The wait runs outside the mutex so that several threads can wait at once.
        pollfd waiter = { record->pipeRead, POLLIN, 0 };
        const int ready = poll(&waiter, 1, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return WAIT_FAILED;
        }
        if (ready == 0)
            return WAIT_TIMEOUT;
        if (!(waiter.revents & POLLIN))
            return WAIT_FAILED; // closed or broken pipe: waiting again would spin
        if (record->manualReset)
            return WAIT_OBJECT_0;

        std::lock_guard<std::mutex> lock(record->mutex);
        char byte;
        if (read(record->pipeRead, &byte, 1) == 1) {
            // Several SetEvent calls before the wait release one waiter.
            drain(record->pipeRead);
            return WAIT_OBJECT_0;
        }
        // Another waiter took the signal first: wait again with the whole time-out.
    }
}
