/*
 * Hands a text to a file descriptor in full, carrying on after short writes and interrupted calls.
 */
#include "ConsoleWrite.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

bool WriteWhole(int fd, const char* text, size_t length)
{
    if (fd == STDOUT_FILENO)
        std::fflush(stdout);
    else if (fd == STDERR_FILENO)
        std::fflush(stderr);
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // If 3 of 10 bytes were taken, the next round sends the remaining 7.
        text += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}
