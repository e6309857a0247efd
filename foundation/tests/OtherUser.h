#pragma once

// Runs part of a test as another user, for saves into folders and files that
// belong to someone else. Only root can switch users; tests that need another
// user skip otherwise. While a test lives, ReachableByOthers lets that user
// pass through (not list) the run's own folders to what the test made.

#include "TestEnvironment.h"

#include <QString>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace othertest {

// The machine's first ordinary user; no account is needed for the ids.
constexpr uid_t kUser = 1000;
constexpr gid_t kUserGroup = 1000;

inline bool isRoot()
{
    return ::geteuid() == 0;
}

// Forks, drops the child to the user, group and supplementary groups (all
// privileges gone), runs body there and returns its result: 0 for success,
// anything else names the step that failed. -1 when the child did not exit.
inline int runAs(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int result = 100;
        // The user's own state folder (saves keep backups there), made
        // while still root.
        const std::string state = mosaiq::test::tempDir().toStdString() + "/state-" + std::to_string(uid);
        ::mkdir(state.c_str(), 0700);
        if (::chown(state.c_str(), uid, gid) == 0)
            ::setenv("XDG_STATE_HOME", state.c_str(), 1);
        if (::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(gid, gid, gid) == 0
            && ::setresuid(uid, uid, uid) == 0)
            result = body();
        ::_exit(result);
    }
    if (child < 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class ReachableByOthers {
public:
    ReachableByOthers()
    {
        open(mosaiq::test::rootDir());
        open(mosaiq::test::tempDir());
    }
    ~ReachableByOthers()
    {
        for (const auto& [path, mode] : m_modes)
            ::chmod(path.c_str(), mode);
    }
    ReachableByOthers(const ReachableByOthers&) = delete;
    ReachableByOthers& operator=(const ReachableByOthers&) = delete;

    // Opens one more folder of the test's own for passing through.
    void open(const QString& folder)
    {
        const std::string path = folder.toStdString();
        struct stat st;
        if (::stat(path.c_str(), &st) != 0)
            return;
        m_modes.emplace_back(path, st.st_mode & 07777);
        ::chmod(path.c_str(), (st.st_mode & 07777) | 0111);
    }

private:
    std::vector<std::pair<std::string, mode_t>> m_modes;
};

} // namespace othertest
