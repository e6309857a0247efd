/*
 * Keeps and checks what a later request needs to continue a partial download. write puts the four
 * fields into a temporary file and renames it into place; read accepts only a regular file owned
 * by the effective user and hands its text to parse, which takes it whole or not at all.
 * isValidFor then tells whether the state fits an address, and contentRange takes apart the header
 * of a partial answer.
 */
#include "ResumeState.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QtDownloader {

namespace {
// Four header values and an address; anything larger is not ours.
constexpr qint64 MaxStateSize = 64 * 1024;
} // namespace

bool ResumeState::read(const QString& path, ResumeState& state)
{
    state = ResumeState();
    // Only this user's plain file: a link or a file planted by another user
    // says nothing about this download.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info { };
    if (fd < 0)
        return false;
    // fstat looks at the descriptor already open, so the checks hold for the very file that is
    // read, even if the name changes meanwhile. O_NONBLOCK above keeps the open from hanging on a
    // FIFO.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    if (file.size() > MaxStateSize)
        return false;
    // One byte more than allowed is read, so a file that grew after the size test is still refused
    // by parse.
    return parse(file.read(MaxStateSize + 1), state);
}

bool ResumeState::parse(const QByteArray& text, ResumeState& state)
{
    state = ResumeState();
    if (text.size() > MaxStateSize || !text.endsWith('\n'))
        return false;
    const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
    if (lines.size() != 4)
        return false;
    ResumeState parsed;
    parsed.etag = lines[0];
    parsed.url = lines[1];
    parsed.lastModified = lines[3];
    if (!QUrl::fromEncoded(parsed.url, QUrl::StrictMode).isValid())
        return false;
    bool ok = false;
    parsed.length = lines[2].toLongLong(&ok);
    if (!ok || parsed.length < 0)
        return false;
    state = parsed;
    return true;
}

QByteArray ResumeState::serialize() const
{
    return etag + '\n' + url + '\n' + QByteArray::number(length) + '\n' + lastModified + '\n';
}

bool ResumeState::write(const QString& path) const
{
    // Written beside and renamed over the name: a link standing there is
    // replaced, never written through.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray text = serialize();
    bool ok = true;
    for (qint64 done = 0; ok && done < text.size();) {
        const ssize_t wrote = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        done += wrote > 0 ? wrote : 0;
    }
    // close comes first in the expression so that the descriptor is closed after a failed write as
    // well.
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

QByteArray ResumeState::encodedUrl(const QUrl& url)
{
    return url.toEncoded(QUrl::RemovePassword);
}

bool ResumeState::isValidFor(const QUrl& requestUrl) const
{
    return (!etag.isEmpty() || !lastModified.isEmpty()) && url == encodedUrl(requestUrl);
}

namespace {

// Digits only: toLongLong would also take signs and spaces.
bool readPosition(const QByteArray& text, qint64& value)
{
    // Eighteen digits at most stay below the largest qint64, which has nineteen, so the sum cannot
    // overflow.
    if (text.isEmpty() || text.size() > 18)
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

ResumeState::ContentRange ResumeState::contentRange(const QByteArray& value)
{
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return {};
    // In "bytes 100-199/200" the dash is at 9 and the slash at 13, so the positions are cut from 6
    // and 10, three characters each. A total of 199 would be refused, since last must lie below
    // it.
    const int dash = v.indexOf('-', 6);
    const int slash = v.indexOf('/', dash + 1);
    if (dash < 0 || slash < 0)
        return {};
    ContentRange range;
    if (!readPosition(v.mid(6, dash - 6), range.first)
        || !readPosition(v.mid(dash + 1, slash - dash - 1), range.last) || range.last < range.first)
        return {};
    const QByteArray total = v.mid(slash + 1);
    if (total == "*")
        range.total = -1;
    else if (!readPosition(total, range.total) || range.total <= range.last)
        return {};
    return range;
}

} // namespace QtDownloader
