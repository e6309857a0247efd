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

} // namespace QtDownloader
