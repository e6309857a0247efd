#include "Preferences.h"

#include "SettingsFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

const LONG kSaved = 0;
const LONG kNotSaved = 2; // what the lesson libraries take for a failed write

QString organisationName()
{
    const QString name = QCoreApplication::organizationName();
    if (name.isEmpty() || name == QLatin1String("orvanco"))
        return QStringLiteral("Orvan Technologies");
    return name;
}

QString settingsKey(const CAtlString& keyPath, const CAtlString& valueName)
{
    // An empty path gives "/name", which QSettings reads as the bare name.
    return ConvertSeparators(keyPath) + QLatin1Char('/') + QString(valueName);
}

std::unique_ptr<QSettings> settingsFor(int scope)
{
    return std::unique_ptr<QSettings>(CreateQSettingsObject(scope));
}

// Reads at scope 0 go to the system-wide file even when this user cannot
// write it: that is where the administrator's values are. Only writes fall
// back to the user's store.
std::unique_ptr<QSettings> settingsForReading(int scope)
{
    if (scope != 0)
        return settingsFor(scope);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope, organisationName(),
        QCoreApplication::applicationName());
}

// Saves the change to the scope's store at once, so that it survives the
// process ending right after, and so that a file that cannot be written,
// a full disc included, is reported and keeps its old content.
thread_local QString t_saveFailure;

LONG save(int scope, const std::function<void(QSettings&)>& change)
{
    QString file;
    {
        const auto settings = settingsFor(scope);
        file = settings->fileName();
    }
    QString why;
    if (SettingsFileWriter::Change(file, change, &why))
        return kSaved;
    t_saveFailure = why;
    return kNotSaved;
}

} // namespace

QString LastPreferenceSaveFailure()
{
    return t_saveFailure;
}

QString ConvertSeparators(CAtlString keyPath)
{
    QString path = keyPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    int begin = 0;
    int end = path.size();
    while (begin < end && path.at(begin) == QLatin1Char('/'))
        ++begin;
    while (end > begin && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.mid(begin, end - begin);
}

QSettings* CreateQSettingsObject(int scope)
{
    const QString organisation = organisationName();
    const QString application = QCoreApplication::applicationName();
    if (scope == 0) {
        auto* system
            = new QSettings(QSettings::NativeFormat, QSettings::SystemScope, organisation, application);
        if (system->isWritable())
            return system;
        delete system;
    }
    return new QSettings(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
}

CAtlString GetPreferenceString(
    int scope, CAtlString keyPath, CAtlString valueName, CAtlString defaultValue, DWORD* status, CAtlString)
{
    if (status)
        *status = PREFERENCE_PRESENT;
    auto settings = settingsForReading(scope);
    const QString key = settingsKey(keyPath, valueName);
    if (!settings->contains(key) && status)
        *status = PREFERENCE_ABSENT;
    const QString value = settings->value(key, QString(defaultValue)).toString();
    settings.reset();
    return CAtlString(value);
}

int GetPreferenceInt(
    int scope, CAtlString keyPath, CAtlString valueName, int defaultValue, DWORD* status, CAtlString)
{
    if (status)
        *status = PREFERENCE_PRESENT;
    auto settings = settingsForReading(scope);
    const QString key = settingsKey(keyPath, valueName);
    if (!settings->contains(key) && status)
        *status = PREFERENCE_ABSENT;
    const int value = settings->value(key, defaultValue).toInt();
    settings.reset();
    return value;
}

LONG WritePreferenceString(int scope, CAtlString keyPath, CAtlString valueName, CAtlString value, CAtlString)
{
    const QString key = settingsKey(keyPath, valueName);
    const QString text(value);
    return save(scope, [&](QSettings& settings) { settings.setValue(key, text); });
}

LONG WritePreferenceInt(int scope, CAtlString keyPath, CAtlString valueName, int value, CAtlString)
{
    const QString key = settingsKey(keyPath, valueName);
    return save(scope, [&](QSettings& settings) { settings.setValue(key, value); });
}

LONG DeletePreference(int scope, CAtlString keyPath, CAtlString valueName, CAtlString)
{
    const QString key = settingsKey(keyPath, valueName);
    return save(scope, [&](QSettings& settings) { settings.remove(key); });
}

LONG RecursivePreferenceDelete(int scope, CAtlString keyPath, CAtlString)
{
    const QString key = ConvertSeparators(keyPath);
    return save(scope, [&](QSettings& settings) { settings.remove(key); });
}

void ListPreferences(int scope, CAtlString keyPath, CAtlArray<CAtlString>& names, CAtlString)
{
    auto settings = settingsForReading(scope);
    settings->beginGroup(ConvertSeparators(keyPath));
    const QStringList groups = settings->childGroups();
    for (const QString& name : groups)
        names.Add(CAtlString(name));
    const QStringList keys = settings->childKeys();
    for (const QString& name : keys)
        names.Add(CAtlString(name));
    settings->endGroup();
}

bool CanWriteToDefaultSettingsPath(QSettings* settings, QString organisation, QString application)
{
    QString path;
    if (settings) {
        path = settings->fileName();
    } else {
        // The system-wide file as QSettings names it, so that a path set with
        // QSettings::setPath is honoured.
        path = QSettings(QSettings::NativeFormat, QSettings::SystemScope, organisation, application)
                   .fileName();
    }
    const QByteArray encoded = QFile::encodeName(path);
    // Opening is the real test: access() answers for the real user, not for
    // root's overrides, ACLs or read-only mounts.
    const int existing = ::open(encoded.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (existing >= 0) {
        ::close(existing);
        return true;
    }

    const int slash = encoded.lastIndexOf('/');
    QByteArray probe = slash >= 0 ? encoded.left(slash + 1) : encoded;
    const time_t now = ::time(nullptr);
    char stamp[64] = {};
    if (!::ctime_r(&now, stamp))
        return false;
    probe += stamp;
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}
