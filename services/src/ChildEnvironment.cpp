/*
 * Builds the environment for child processes from lists of names to keep instead of names to
 * remove, so a variable on neither list, such as LD_PRELOAD, is left out. Both public methods go
 * through kept and differ in the name tests they pass.
 */
#include "ChildEnvironment.h"

#include <QStringList>

const char* const ChildEnvironment::SystemPath
    = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

namespace {

bool isDisplayOrLanguage(const QString& name)
{
    return name == QLatin1String("DISPLAY") || name == QLatin1String("XAUTHORITY")
        || name == QLatin1String("WAYLAND_DISPLAY") || name == QLatin1String("LANG")
        || name == QLatin1String("LANGUAGE") || name.startsWith(QLatin1String("LC_"));
}

bool isUsersOwn(const QString& name)
{
    static const QStringList names { QStringLiteral("HOME"), QStringLiteral("USER"),
        QStringLiteral("LOGNAME"), QStringLiteral("TMPDIR"), QStringLiteral("TZ"),
        QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"), QStringLiteral("XDG_CACHE_HOME"),
        QStringLiteral("XDG_STATE_HOME"), QStringLiteral("XDG_RUNTIME_DIR"),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS") };
    return names.contains(name);
}

QProcessEnvironment kept(bool (*keep)(const QString&), bool (*alsoKeep)(const QString&))
{
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment clean;
    for (const QString& name : own.keys()) {
        if (keep(name) || (alsoKeep && alsoKeep(name)))
            clean.insert(name, own.value(name));
    }
    // Neither test lets the parent's PATH through; the fixed one is set even when the parent has
    // none.
    clean.insert(QStringLiteral("PATH"), QString::fromLatin1(ChildEnvironment::SystemPath));
    return clean;
}

} // namespace

// HOME, TMPDIR and the other personal variables stay out, as the second test is null.
QProcessEnvironment ChildEnvironment::ForElevatedRun()
{
    return kept(isDisplayOrLanguage, nullptr);
}

QProcessEnvironment ChildEnvironment::ForUserProgram()
{
    return kept(isDisplayOrLanguage, isUsersOwn);
}
