#pragma once

// A plain TCP connection to a test server on 127.0.0.1, and reading it.

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace voxtaltest {

// The connected descriptor (close-on-exec), or -1 with nothing left open.
inline int ConnectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Everything fd receives until it closes ("<closed>" at the end) or goes
// quiet for quietMs.
inline std::string ReadUntilClosed(int fd, int quietMs = 20000)
{
    std::string out;
    for (;;) {
        pollfd item { fd, POLLIN, 0 };
        if (::poll(&item, 1, quietMs) != 1)
            return out;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return out + "<closed>";
        out.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace voxtaltest
