/*
 * Writes the process's log lines to standard error, each with its source and level. Start sets
 * both in one shared LogState. Writes is the cheap check, made without the lock, that spares
 * callers the formatting; Write checks again under the lock, then formats and sends the line as
 * UTF-8.
 */
#include "ServerLogError.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Server.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <unicode/fmtable.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unistd.h>

namespace Voxtal {

namespace {

// Level and source change together under one lock, so a line never pairs
// one thread's source with another's level.
struct LogState {
    std::mutex lock;
    // Written under lock; read without it by the check before formatting.
    std::atomic<int> level { Server::Log::None };
    StringBuffer source;
};

LogState& LogStateOfProcess()
{
    static LogState* state = new LogState; // outlives static destructors
    return *state;
}

bool ServerLogSameWord(const char16_t* a, const char16_t* b)
{
    return u_strcasecmp(a, b, U_FOLD_CASE_DEFAULT) == 0;
}

} // namespace

// Case is ignored, so u"WARNINGS" gives Warning. Null and unknown words give None rather than an
// error.
Server::Log::Enumeration Server::Log::Parse(const char16_t* word)
{
    if (!word)
        return None;
    if (ServerLogSameWord(word, u"error") || ServerLogSameWord(word, u"errors"))
        return Error;
    if (ServerLogSameWord(word, u"warning") || ServerLogSameWord(word, u"warnings"))
        return Warning;
    if (ServerLogSameWord(word, u"information"))
        return Information;
    return None;
}

StringBuffer Server::Log::ToString(Enumeration level)
{
    switch (level) {
    case None:
        return StringBuffer(u"None");
    case Error:
        return StringBuffer(u"Error");
    case Warning:
        return StringBuffer(u"Warning");
    case Information:
        return StringBuffer(u"Information");
    }
    return StringBuffer(u"##invalid value##");
}

// Writes may see the new level before the source is stored, but Write waits for the lock and gets
// both.
void Server::Log::Start(const char16_t* source, Enumeration level)
{
    LogState& state = LogStateOfProcess();
    const std::lock_guard<std::mutex> guard(state.lock);
    state.level = level;
    state.source = StringBuffer(source);
}

void Server::Log::Stop() { }

// Relaxed order is enough: a stale answer here only costs or skips one formatting, and Write
// decides for itself.
bool serverlog::Writes(Server::Log::Enumeration level)
{
    return static_cast<int>(level) <= LogStateOfProcess().level.load(std::memory_order_relaxed);
}

void Server::Log::Write(Enumeration level, const char16_t* text)
{
    StringBuffer source;
    {
        LogState& state = LogStateOfProcess();
        const std::lock_guard<std::mutex> guard(state.lock);
        if (static_cast<int>(level) > state.level)
            return;
        // Taking a copy lets the formatting and a possibly blocking write run unlocked, so a slow
        // reader of the stream holds up no other thread's logging.
        source = state.source;
    }
    const icu::Formattable arguments[3] = { icu::Formattable(source), icu::Formattable(ToString(level)),
        icu::Formattable(icu::UnicodeString(text ? text : u"")) };
    const StringBuffer line = MessageFormat(u"{0}: {1}: {2}\n", arguments, 3);
    if (line.isBogus())
        return;
    const ByteBuffer bytes = UTF16to8(line);
    const char* data = bytes;
    size_t left = static_cast<size_t>(*bytes.Length);
    // One call writes the whole line; a short write (a full pipe) is finished
    // rather than dropped.
    while (left > 0) {
        // If 25 of 40 bytes are taken, data moves on by 25 and 15 remain. An interrupted call is
        // repeated unchanged; any other failure drops the rest.
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

} // namespace Voxtal
