#include "SettingsFileWriter.h"

#include "CAtomicFile.h"
#include "FileAge.h"
#include "PrivateDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStringList>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char kSettingsStageStem[] = "settings-";
// A save takes moments: a staging folder this old was left by a process
// killed mid-save.
constexpr long long kSettingsStageAge = 3600;

bool settingsReadAll(int fd, std::string& bytes)
{
    char block[16384];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(block, size_t(got));
    }
}

// Reads the whole regular file; exists false (and true returned) when
// there is none.
bool settingsReadFile(const std::string& path, std::string& bytes, bool& exists, struct stat& st)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        exists = false;
        return errno == ENOENT;
    }
    exists = true;
    const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && settingsReadAll(fd, bytes);
    ::close(fd);
    return read;
}

bool settingsWriteFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        done += size_t(written);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

// Staging folders of saves that were killed, in the private folder.
void settingsRemoveLeftStages(const std::string& temporary)
{
    DIR* list = ::opendir(temporary.c_str());
    if (!list)
        return;
    std::vector<std::string> left;
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(list)) {
        const std::string name = entry->d_name;
        if (name.size() != sizeof kSettingsStageStem - 1 + 6
            || name.compare(0, sizeof kSettingsStageStem - 1, kSettingsStageStem) != 0)
            continue;
        struct stat st;
        const std::string path = temporary + "/" + name;
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && FileAgeSeconds(st.st_mtime, now) >= kSettingsStageAge)
            left.push_back(path);
    }
    ::closedir(list);
    for (const std::string& path : left)
        QDir(QFile::decodeName(path.c_str())).removeRecursively();
}

// A private folder for one save, removed with everything in it however the
// save ends.
class SettingsStage {
public:
    SettingsStage()
    {
        const std::string temporary = PrivateTemporaryDirectory();
        if (temporary.empty())
            return;
        settingsRemoveLeftStages(temporary);
        std::string pattern = temporary + "/" + kSettingsStageStem + "XXXXXX";
        if (::mkdtemp(&pattern[0]))
            m_path = pattern;
    }
    ~SettingsStage()
    {
        if (!m_path.empty())
            QDir(QFile::decodeName(m_path.c_str())).removeRecursively();
    }
    SettingsStage(const SettingsStage&) = delete;
    SettingsStage& operator=(const SettingsStage&) = delete;

    bool IsValid() const { return !m_path.empty(); }
    std::string File(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The system's reason in English, as every line of the installer's log.
QString settingsReason(int error)
{
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    return QString::fromLocal8Bit(english ? ::strerror_l(error, english) : std::strerror(error));
}

// Why a file that QSettings wrote came out cut: one more byte written at its
// end meets the same full disc or size limit. Empty when the byte goes.
QString settingsCutReason(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QString();
    const ssize_t written = ::write(fd, "\n", 1);
    const int error = errno;
    ::close(fd);
    return written == 1 ? QString() : settingsReason(error);
}

long long settingsMilliseconds(const struct timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

} // namespace

bool SettingsFileWriter::Change(
    const QString& fileName, const std::function<void(QSettings&)>& change, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (why)
        why->clear();
    if (fileName.isEmpty())
        return fail(QStringLiteral("no settings file is known"));
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath())) {
        const int error = errno;
        return fail(info.absolutePath() + QStringLiteral(": cannot be made: ") + settingsReason(error));
    }
    QLockFile lock(fileName + QStringLiteral(".lock"));
    if (!lock.lock()) {
        const int error = errno;
        const QString reason = lock.error() == QLockFile::PermissionError ? settingsReason(EACCES)
            : error != 0                                                  ? settingsReason(error)
                         : QStringLiteral("it could not be made");
        return fail(fileName + QStringLiteral(".lock: cannot be taken: ") + reason);
    }

    const std::string target = QFile::encodeName(fileName).toStdString();
    std::string old;
    bool exists = false;
    struct stat oldStat { };
    if (!settingsReadFile(target, old, exists, oldStat)) {
        const int error = errno;
        if (oldStat.st_mode != 0 && !S_ISREG(oldStat.st_mode))
            return fail(fileName + QStringLiteral(": is not a file"));
        return fail(fileName + QStringLiteral(": cannot be read: ") + settingsReason(error));
    }

    SettingsStage stage;
    if (!stage.IsValid())
        return fail(QStringLiteral("no private temporary folder to change %1 in").arg(fileName));
    if (!settingsWriteFile(stage.File("staged.conf"), old)) {
        const int error = errno;
        return fail(QStringLiteral("%1 could not be copied to a private temporary folder: %2")
                        .arg(fileName, settingsReason(error)));
    }
    const QString cut = fileName + QStringLiteral(": the changed settings could not be written whole");
    int keys = 0;
    {
        QSettings staged(QFile::decodeName(stage.File("staged.conf").c_str()), QSettings::NativeFormat);
        change(staged);
        staged.sync();
        if (staged.status() != QSettings::NoError) {
            const QString reason = settingsCutReason(stage.File("staged.conf"));
            return fail(reason.isEmpty() ? cut : fileName + QStringLiteral(": cannot be written: ") + reason);
        }
        keys = staged.allKeys().size();
    }

    // QSettings does not notice a write that fails at its last flush: what
    // it wrote is read back under a name it has never seen (so from the
    // disc, not its cache). A file cut anywhere lacks a key, or the line
    // end its last line always has.
    const std::string written = stage.File("written.conf");
    if (::rename(stage.File("staged.conf").c_str(), written.c_str()) != 0) {
        const int error = errno;
        return fail(cut + QStringLiteral(": ") + settingsReason(error));
    }
    const auto cutFile = [&] {
        const QString reason = settingsCutReason(written);
        return fail(reason.isEmpty() ? cut : fileName + QStringLiteral(": cannot be written: ") + reason);
    };
    std::string bytes;
    bool readBack = false;
    struct stat writtenStat { };
    if (!settingsReadFile(written, bytes, readBack, writtenStat) || !readBack)
        return cutFile();
    {
        const QSettings check(QFile::decodeName(written.c_str()), QSettings::NativeFormat);
        if (check.status() != QSettings::NoError || check.allKeys().size() != keys)
            return cutFile();
    }
    // Nothing changed (QSettings leaves a file it need not rewrite as it was),
    // or nothing to keep where there was no file: no empty file is made,
    // as QSettings makes none.
    if ((exists && bytes == old) || (!exists && keys == 0))
        return true;
    if (!bytes.empty() && bytes.back() != '\n')
        return cutFile();

    const auto notWritten = [&](int error) {
        return fail(fileName + QStringLiteral(": cannot be written: ")
            + (error ? settingsReason(error) : QStringLiteral("the new file could not be put in place")));
    };
    CAtomicFile file;
    errno = 0;
    if (!file.Open(target))
        return notWritten(errno);
    if (!file.Write(bytes.data(), bytes.size()) || std::fflush(file.File()) != 0)
        return notWritten(errno);
    // Readers in this process keep what they read while the file keeps its
    // size and modification time to the millisecond (QSettings' test of a
    // change): a new content never takes the old one's time.
    struct stat now { };
    if (exists && ::fstat(::fileno(file.File()), &now) == 0
        && settingsMilliseconds(now.st_mtim) <= settingsMilliseconds(oldStat.st_mtim)) {
        const long long later = settingsMilliseconds(oldStat.st_mtim) + 1;
        const struct timespec times[2]
            = { { 0, UTIME_OMIT }, { time_t(later / 1000), long(later % 1000) * 1000000 } };
        ::futimens(::fileno(file.File()), times);
    }
    errno = 0;
    if (!file.Commit())
        return notWritten(errno);
    return true;
}
