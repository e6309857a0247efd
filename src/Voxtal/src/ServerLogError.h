#pragma once

// The server log's error line and level check, shared by the daemon's
// files.

#include "Voxtal/Server.h"
#include "Voxtal/StringBuffer.h"

#include <string>

namespace Voxtal {
namespace serverlog {

// Whether a line of level would be written now: a line that is not is
// better not formatted at all.
bool Writes(Server::Log::Enumeration level);

inline void LogError(const std::string& text)
{
    Server::Log::Write(Server::Log::Error, StringBuffer(text.c_str()));
}

} // namespace serverlog
} // namespace Voxtal
