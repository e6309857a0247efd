#pragma once

// The server log's error line, shared by the daemon's files.

#include "Voxtal/Server.h"
#include "Voxtal/StringBuffer.h"

#include <string>

namespace Voxtal {
namespace serverlog {

inline void LogError(const std::string& text)
{
    Server::Log::Write(Server::Log::Error, StringBuffer(text.c_str()));
}

} // namespace serverlog
} // namespace Voxtal
