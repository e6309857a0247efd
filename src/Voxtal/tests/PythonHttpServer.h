#pragma once

// python3's http.server as the peer of a test: 127.0.0.1 on a port the
// system picks, HTTP/1.1 with keep-alive and no request log. It prints its
// port first, then whatever its handler prints.

#include "PeerProcess.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace voxtaltest {

// prelude: imports and helpers beyond http.server and sys; methods: the
// handler's own methods, indented by four; setup: lines that change
// `server` before it prints its port (TLS wraps the socket there).
inline std::string PythonHttpScript(
    const std::string& prelude, const std::string& methods, const std::string& setup = std::string())
{
    return "import http.server, sys\n" + prelude
        + "\nclass Handler(http.server.BaseHTTPRequestHandler):\n"
          "    protocol_version = \"HTTP/1.1\"\n"
          "    def log_message(self, *args):\n"
          "        pass\n"
        + methods + "\nserver = http.server.HTTPServer((\"127.0.0.1\", 0), Handler)\n" + setup
        + "print(server.server_address[1], flush=True)\n"
          "server.serve_forever()\n";
}

// Writes a python3 script that prints its port first to path and runs it
// on peer with arguments after it; port is where it listens. The failure
// names the step that failed.
inline ::testing::AssertionResult StartPythonPeer(PeerProcess& peer, const std::string& path,
    const std::string& script, int& port, const std::vector<std::string>& arguments = {})
{
    port = 0;
    if (!WriteText(path, script))
        return ::testing::AssertionFailure() << "cannot write " << path;
    std::vector<std::string> command { "/usr/bin/python3", path };
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (!peer.Start(command))
        return ::testing::AssertionFailure() << "python3 did not start " << path;
    const std::string line = peer.ReadLine();
    port = std::atoi(line.c_str());
    if (port <= 0)
        return ::testing::AssertionFailure() << path << " printed no port: \"" << line << "\"";
    return ::testing::AssertionSuccess();
}

} // namespace voxtaltest
