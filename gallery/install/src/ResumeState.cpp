#include "ResumeState.h"

#include <QFile>
#include <QSaveFile>

namespace QtDownloader {

namespace {
// Four header values and an address; anything larger is not ours.
constexpr qint64 MaxStateSize = 64 * 1024;
} // namespace

bool ResumeState::read(const QString& path, ResumeState& state)
{
    state = ResumeState();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxStateSize)
        return false;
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(serialize());
    return file.commit();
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

qint64 ResumeState::contentRangeStart(const QByteArray& value)
{
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return -1;
    const int dash = v.indexOf('-', 6);
    const int slash = v.indexOf('/', dash + 1);
    if (dash < 0 || slash < 0)
        return -1;
    qint64 first = 0;
    qint64 last = 0;
    if (!readPosition(v.mid(6, dash - 6), first) || !readPosition(v.mid(dash + 1, slash - dash - 1), last)
        || last < first)
        return -1;
    const QByteArray total = v.mid(slash + 1);
    qint64 length = 0;
    if (total != "*" && (!readPosition(total, length) || length <= last))
        return -1;
    return first;
}

} // namespace QtDownloader
