#include "Voxtal/Helpers.h"

#include "Voxtal/Client.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/PreferenceStore.h"
#include "Voxtal/Preferences.h"
#include "Voxtal/Server.h"

#include "PathNameFunctions.h"

#include <boost/chrono.hpp>
#include <boost/thread/thread.hpp>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unicode/fmtable.h>
#include <unistd.h>

extern char** environ;

namespace Voxtal::Helpers {

namespace {

// Connects to url within seconds. With keepTrying a refused connection is
// tried again until the time is up, so a service that is still starting
// gets the whole wait to begin listening.
bool Reachable(const StringBuffer& url, double seconds, bool keepTrying)
{
    const boost::chrono::steady_clock::time_point end = boost::chrono::steady_clock::now()
        + boost::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    for (;;) {
        const double left = boost::chrono::duration<double>(end - boost::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        bool connected;
        {
            boost::shared_ptr<Client> client(new Client(true, nullptr, nullptr));
            client->Connect(url);
            // A peer that accepts and closes at once passes Connected before
            // the wait sees it: a connection that was lost, rather than
            // refused or never made, still reached the service.
            const ClientStates::Enumeration state = client->BlockUntil(ClientStates::Connected, left);
            const SocketExceptions::Enumeration lost = client->LastException;
            connected = state == ClientStates::Connected
                || (state == ClientStates::Disconnected && lost != SocketExceptions::None
                    && lost != SocketExceptions::ConnectionRefused && lost != SocketExceptions::HostNotFound
                    && lost != SocketExceptions::ProtocolViolation);
            // Ended with its daemon thread joined; a peer that keeps the
            // connection open past a second is cut off.
            client->Disconnect(true);
            if (client->BlockUntil(ClientStates::Disconnected, 1) != ClientStates::Disconnected)
                client->Abort(true);
        }
        if (connected)
            return true;
        if (!keepTrying)
            return false;
        boost::this_thread::sleep_for(boost::chrono::milliseconds(100));
    }
}

// Runs the program at path with argv [path] and no shell, so nothing in the
// path is ever read as a command. The child is reaped by a thread of its
// own once it ends. -1 when path is not an absolute path to an executable
// regular file or the program cannot be started; else the child's id.
int Spawn(const StringBuffer& path)
{
    const CAtlStringA bytes = MakeFileSystemStringFromPath(path.CreateCAtlString());
    const std::string file(bytes.GetString(), static_cast<size_t>(bytes.GetLength()));
    struct stat st;
    if (file.empty() || file[0] != '/' || file.find('\0') != std::string::npos
        || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(file.c_str(), X_OK) != 0)
        return -1;
    // The service starts with no signal blocked and default dispositions,
    // whatever this thread had.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string argument = file;
    char* argv[] = { &argument[0], nullptr };
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, file.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0)
        return -1;
    boost::thread reaper([pid]() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    });
    reaper.detach();
    return static_cast<int>(pid);
}

} // namespace

StringBuffer SoftwareServiceUrl()
{
    int port = Preferences::ReadIntegerValue(true, Preferences::File, Preferences::SoftwareServicePath,
        Preferences::SoftwareService::CurrentBasePort, Preferences::SoftwareService::DefaultHttpPort);
    if (port < 1 || port > 65535)
        port = Preferences::SoftwareService::DefaultHttpPort;
    return StringBuffer(u"http://localhost:") + FormatInteger(port, FormattingStyles::Standard);
}

bool EnsureSoftwareServiceIsRunning()
{
    const StringBuffer url = SoftwareServiceUrl();
    if (Reachable(url, 7, false))
        return true;
    const StringBuffer fallback = GetApplicationDirectory() + StringBuffer(u"/ResponseSoftwareService.app");
    const StringBuffer key
        = StringBuffer(Preferences::Path) + StringBuffer(u"\\") + StringBuffer(Preferences::Install::Key);
    const StringBuffer program = Preferences::ReadStringValue(
        false, Preferences::File, key, Preferences::Install::SoftwareService, fallback);
    if (Spawn(program) < 0) {
        const icu::Formattable argument { icu::UnicodeString(program) };
        const StringBuffer line
            = MessageFormat(u"ResponseSoftwareService launch failed from {0}.", &argument, 1);
        Server::Log::Write(Server::Log::Error, line.isBogus() ? program : line);
        return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt)
        if (Reachable(url, 3, true))
            return true;
    return false;
}

} // namespace Voxtal::Helpers
