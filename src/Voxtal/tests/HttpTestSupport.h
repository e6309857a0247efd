#pragma once

// What the HTTP tests share: the pointer names, text in and out of
// StringBuffer, waiting for a condition or a message's answer, and curl.

#include "Voxtal/Body.h"
#include "Voxtal/Client.h"
#include "Voxtal/Content.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"

#include "PeerProcess.h"

#include <boost/thread/thread.hpp>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace voxtaltest {

using ClientPtr = boost::shared_ptr<Voxtal::Client>;
using MessagePtr = boost::shared_ptr<Voxtal::Message>;
using ServerPtr = boost::shared_ptr<Voxtal::Server>;

inline std::string Utf8(const Voxtal::StringBuffer& text)
{
    const Voxtal::ByteBuffer bytes = Voxtal::UTF16to8(text);
    return *bytes.Length ? std::string(static_cast<const char*>(bytes), *bytes.Length) : std::string();
}

inline Voxtal::StringBuffer Text(const std::string& text)
{
    return Voxtal::StringBuffer(text.c_str());
}

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
inline long StatusKilobytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

// Polls test until it holds; false when it still does not after seconds.
inline bool WaitFor(const std::function<bool()>& test, int seconds = 20)
{
    for (int i = 0; i < seconds * 100; ++i) {
        if (test())
            return true;
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    }
    return test();
}

// What curl printed for arguments, with "<failed>" after it when curl failed.
inline std::string Curl(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), { "/usr/bin/curl", "-s", "-S", "--max-time", "20" });
    PeerProcess curl;
    if (!curl.Start(arguments))
        return "<no curl>";
    const std::string out = curl.ReadAll();
    return curl.Wait() == 0 ? out : out + "<failed>";
}

// Waits for the answer: "status body", or the ready state it ended in.
inline std::string Answer(const MessagePtr& message)
{
    using namespace Voxtal;
    for (int i = 0; i < 2000; ++i) {
        {
            boost::unique_lock<boost::recursive_mutex> lock(message->Mutex());
            if (message->ReadyState == ReadyStates::Loaded) {
                std::string body;
                if (message->Response->Content && message->Response->Content->Length > 0)
                    body.assign(static_cast<const char*>(message->Response->Content->Bytes),
                        static_cast<size_t>(message->Response->Content->Length));
                return std::to_string(message->Status) + " " + body;
            }
            if (message->ReadyState == ReadyStates::Uninitialized)
                return "<uninitialized>";
        }
        boost::this_thread::sleep_for(boost::chrono::milliseconds(10));
    }
    return "<timed out>";
}

} // namespace voxtaltest
