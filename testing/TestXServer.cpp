/*
 * Forks an Xvfb child, reads the display number it picked from a pipe, and exports that number
 * through this process's environment. The read blocks until the child has written its line or its
 * end of the pipe has closed. One static pid ties the start to the stop, which ends the child and
 * reaps it.
 */
#include "TestXServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mosaiq::test {

static pid_t g_xServerPid = -1;

bool startPrivateXServer()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The write end must survive exec: Xvfb writes the display there.
        const int out = dup(fds[1]);
        const std::string fd = std::to_string(out);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
            "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While this copy stayed open, a child that exits without writing would never bring the loop
    // below to end of file.
    close(fds[1]);
    std::string display;
    char c;
    ssize_t n;
    // Output of "99\n" becomes DISPLAY ":99"; a failed exec gives end of file and an empty string.
    while ((n = read(fds[0], &c, 1)) == 1 || (n < 0 && errno == EINTR)) {
        if (n < 0)
            continue;
        if (c == '\n')
            break;
        display.push_back(c);
    }
    close(fds[0]);
    if (display.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    g_xServerPid = pid;
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

void stopPrivateXServer()
{
    if (g_xServerPid <= 0)
        return;
    kill(g_xServerPid, SIGTERM);
    waitpid(g_xServerPid, nullptr, 0);
    g_xServerPid = -1;
}

} // namespace mosaiq::test
