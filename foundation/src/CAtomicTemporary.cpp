#include "CAtomicTemporary.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Room left in a 255-byte name for the dot, the number and ".tmp".
constexpr size_t AtomicTemporaryStemLimit = 200;
constexpr size_t AtomicTemporaryDigits = 8;
constexpr char AtomicTemporarySuffix[] = ".tmp";
constexpr int AtomicTemporaryAttempts = 100;

bool atomicTemporaryHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string CAtomicTemporary::Stem(const std::string& name)
{
    return "." + name.substr(0, AtomicTemporaryStemLimit);
}

bool CAtomicTemporary::IsTemporaryName(const std::string& entry, std::string stem)
{
    const size_t suffix = sizeof AtomicTemporarySuffix - 1;
    if (stem.empty()) {
        if (entry.size() < 2 + 1 + AtomicTemporaryDigits + suffix || entry[0] != '.')
            return false;
        stem = entry.substr(0, entry.size() - (1 + AtomicTemporaryDigits + suffix));
    }
    if (entry.size() != stem.size() + 1 + AtomicTemporaryDigits + suffix
        || entry.compare(0, stem.size(), stem) != 0 || entry[stem.size()] != '.')
        return false;
    for (size_t i = stem.size() + 1; i < stem.size() + 1 + AtomicTemporaryDigits; ++i) {
        if (!atomicTemporaryHexDigit(entry[i]))
            return false;
    }
    return entry.compare(entry.size() - suffix, suffix, AtomicTemporarySuffix) == 0;
}

int CAtomicTemporary::Create(
    int folderFd, const std::string& name, int access, std::string& created, int mode)
{
    static thread_local std::mt19937 random { std::random_device {}() };
    const std::string stem = Stem(name);
    for (int attempt = 0; attempt < AtomicTemporaryAttempts; ++attempt) {
        char number[16];
        std::snprintf(number, sizeof number, ".%08x", static_cast<unsigned>(random()));
        std::string candidate = stem + number + AtomicTemporarySuffix;
        const int fd = ::openat(folderFd, candidate.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Nobody else has the new file open, so the lock is free. A file
        // system without locks still saves; its files are then told from
        // a live writer's by their age alone.
        ::flock(fd, LOCK_EX | LOCK_NB);
        // Swapped, not copied: nothing may fail between the file's making
        // and its name reaching the caller, who removes it.
        created.swap(candidate);
        return fd;
    }
    errno = EEXIST;
    return -1;
}
