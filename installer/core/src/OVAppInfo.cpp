/*
 * Answers questions about the running application: its names and folders, the converters and
 * browser it can use, and settings it shares with the board software. The constructor sets the
 * application names first, as they decide which file a default QSettings opens, and then probes
 * the converters. Folder look-ups build on applicationPath and are cached once they give an
 * answer. Changes to the default settings go through saveSettings, while reads open a QSettings
 * directly. A recursive folder walk serves both localizations and findFilesInSubDirectories.
 */
#include "OVAppInfo.h"

#include "BuildInfo.h"
#include "CORVANLanguageSettingsCache.h"
#include "OVAppInfoTestHooks.h"
#include "ScrivletSettings.h"
#include "SettingsFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QSettings>

#include <csignal>
#include <functional>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char ApplicationName[] = "Orvan Scrivlet";
const char OrganizationName[] = "Orvan Technologies";
const char DomainName[] = "orvan.example";
const char DefaultOrganizationName[] = "Orvan Technologies";

const char VideoConverterName[] = "videofileconverter";
const char SoundConverterName[] = "soundfileconverter";
const uint32_t VideoCapabilities = 0xFC00000; // bits 22 to 27
const uint32_t SoundCapabilities = 0x70000; // bits 16 to 18
const int DefaultConverterWait = 30000;
// How long a killed converter may take to go; SIGKILL is not refused.
const int KilledConverterWait = 5000;
const int MaxRecentDirectories = 5;

// These three are filled on first use; while one is still empty, the next call tries again.
QString HomePath;
QString DesktopPath;
QString ApplicationPath;

QString TestApplicationPath;
QString TestSensibleBrowserPath;
int ConverterWait = DefaultConverterWait;

// The converter runs as the leader of its own process group, so that a
// probe that has to give up can stop whatever the converter started too.
class ConverterProcess : public QProcess {
protected:
    // Runs in the child before the converter program starts. The group id then equals the child's
    // pid, which is what lets the probe signal the whole group by the negated pid.
    void setupChildProcess() override { ::setpgid(0, 0); }
};

// Saves a change to the lesson software's settings (the default QSettings
// of the process) at once; QSettings::sync() alone would put a file cut by
// a full disc in place of the old one and say nothing.
bool saveSettings(const std::function<void(QSettings&)>& change)
{
    QString file;
    {
        // Built just to learn the file name, and gone before the file is changed.
        const QSettings settings;
        file = settings.fileName();
    }
    return SettingsFileWriter::Change(file, change);
}

bool isExistingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Lists a folder and goes down into its subfolders. The two flags shape the first level alone:
// deeper levels add plain files by absolute path. The set of canonical paths ends the walk when a
// link leads back to a folder already seen, and a folder that does not exist gives an empty list.
QStringList walk(const QDir& dir, bool fullPath, bool withEntries, QSet<QString>& visited)
{
    QStringList result;
    const QString canonical = dir.canonicalPath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return result;
    visited.insert(canonical);

    const QStringList names = dir.entryList();
    for (const QString& name : names) {
        // Leaves out hidden entries and also "." and "..", the latter of which would take the walk
        // up and out of the folder.
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (!info.isFile() || withEntries) {
            if (withEntries)
                result << (fullPath ? path : name);
            // Copying dir carries its name filters, entry filters and sorting down, so a subfolder
            // has to pass those filters itself to be entered.
            QDir below(dir);
            below.setPath(info.absoluteFilePath());
            result << walk(below, true, false, visited);
        } else {
            result << info.absoluteFilePath();
        }
    }
    return result;
}

} // namespace

namespace OVAppInfoTestHooks {

// The constructor works out the converter paths, so a path set here reaches them if it is set
// before the first applicationInfo() call or if the two Update methods run again. An empty path
// brings back the real one.
void setApplicationPath(const QString& path)
{
    TestApplicationPath = path;
}

void setSensibleBrowserPath(const QString& path)
{
    // Has an effect when neither the stored setting nor BROWSER names a browser, as browserPath
    // asks those first.
    TestSensibleBrowserPath = path;
}

void setConverterWait(int msecs)
{
    // Zero or a negative wait restores the 30000 ms default.
    ConverterWait = msecs > 0 ? msecs : DefaultConverterWait;
}

} // namespace OVAppInfoTestHooks

OVAppInfo* OVAppInfo::applicationInfo()
{
    // Never destroyed: code running at exit may still ask it.
    static OVAppInfo* appInfo = new OVAppInfo;
    return appInfo;
}

// The first applicationInfo() call can block here, because each converter found in the tools
// folder is started and waited for.
OVAppInfo::OVAppInfo()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(OrganizationName));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(DomainName));
    QCoreApplication::setApplicationName(QString::fromLatin1(ApplicationName));
    UpdateVideoCapabilities();
    UpdateSoundCapabilities();
    SetCalligraphicSettings();
}

void OVAppInfo::SetCalligraphicSettings()
{
    // The permission comes from the lesson application on this platform.
}

QString OVAppInfo::applicationName() const
{
    return QString::fromLatin1(ApplicationName);
}

QString OVAppInfo::applicationVersion() const
{
    return QString::fromLatin1(::applicationVersion());
}

QString OVAppInfo::buildDate() const
{
    return QString::fromLatin1(::buildDate());
}

QString OVAppInfo::buildVersion() const
{
    return removeBuildMarkers(QString::fromLatin1(::buildVersion()));
}

// Takes out the marker pairs and keeps what they enclose: "[:1.2:]" becomes "1.2".
QString OVAppInfo::removeBuildMarkers(const QString& text)
{
    QString result = text;
    result.remove(QLatin1String("[:"), Qt::CaseSensitive);
    result.remove(QLatin1String(":]"), Qt::CaseSensitive);
    return result;
}

QString OVAppInfo::homePath() const
{
    if (HomePath.isEmpty())
        HomePath = QString::fromUtf8(qgetenv("HOME"));
    return HomePath;
}

QString OVAppInfo::desktopPath() const
{
    if (DesktopPath.isEmpty()) {
        const QString home = homePath();
        // With HOME unset the path stays empty rather than becoming "/Desktop".
        if (!home.isEmpty())
            DesktopPath = home + QLatin1String("/Desktop");
    }
    return DesktopPath;
}

// The test path wins and is never cached, so clearing it brings back the real folder. That one
// comes from the link of the running process, so it depends on neither the working folder nor the
// command line.
QString OVAppInfo::applicationPath() const
{
    if (!TestApplicationPath.isEmpty())
        return TestApplicationPath;
    if (ApplicationPath.isEmpty()) {
        const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        if (!executable.isEmpty())
            ApplicationPath = QFileInfo(executable).absoluteDir().canonicalPath();
    }
    return ApplicationPath;
}

QString OVAppInfo::libraryPath() const
{
    return QString();
}

QString OVAppInfo::applicationPluginsPath() const
{
    return applicationPath() + QLatin1String("/plugins");
}

QString OVAppInfo::applicationLibraryPath() const
{
    return applicationPath() + QLatin1String("/supportlibs");
}

QString OVAppInfo::applicationResourcesPath() const
{
    return applicationPath() + QLatin1String("/resources");
}

QString OVAppInfo::applicationDocumentationPath() const
{
    return applicationPath() + QLatin1String("/documentation");
}

QString OVAppInfo::applicationToolsPath() const
{
    return applicationPath() + QLatin1String("/tools");
}

QString OVAppInfo::applicationLanguagePath(const QString& product)
{
    // One answer per product; an empty one is looked up again.
    static QHash<QString, QString> found;
    // Inserts an empty entry for a new product; the reference stays good because nothing else is
    // added to the hash before path is set.
    QString& path = found[product];
    if (!path.isEmpty())
        return path;

    QSettings settings(QSettings::SystemScope, QString::fromLatin1(DefaultOrganizationName),
        QStringLiteral("Language Setup"));
    settings.beginGroup(product);
    const QString folder = settings.value(QStringLiteral("LanguagesFolder")).toString();
    const QString folder1 = settings.value(QStringLiteral("LanguagesFolder1")).toString();
    const QString folder2 = settings.value(QStringLiteral("LanguagesFolder2")).toString();

    QString chosen = !folder.isEmpty() ? folder : !folder1.isEmpty() ? folder1 : folder2;
    // The first non-empty value was chosen; if that folder does not exist, the second and third
    // get a chance. With "/a" missing, no second value and "/b" existing, the answer is "/b". If
    // "/b" is missing too, "/a" is still returned and cached.
    if (!isExistingFolder(chosen)) {
        if (isExistingFolder(folder1))
            chosen = folder1;
        else if (isExistingFolder(folder2))
            chosen = folder2;
    }
    path = chosen;
    return path;
}

// Looks in the resources built into the program, choosing the top folder by the suffix: "x.png" in
// "icons" gives ":/resources/icons/x.png". An unknown suffix or an entry that does not exist gives
// an empty string.
QString OVAppInfo::pathForResource(const QString& name, const QString& folder) const
{
    // The suffix is what follows the first dot, so "a.b.png" counts as "b.png" and matches none of
    // the kinds below.
    const QString suffix = QFileInfo(name).completeSuffix();
    QString top;
    if (suffix == QLatin1String("wav") || QImageReader::supportedImageFormats().contains(suffix.toUtf8()))
        top = QStringLiteral("resources");
    else if (suffix == QLatin1String("html"))
        top = QStringLiteral("documentation");
    else
        return QString();

    const QString candidate = QLatin1String(":/") + top + QLatin1Char('/') + folder + QLatin1Char('/') + name;
    return QFileInfo(candidate).isFile() ? candidate : QString();
}

QStringList OVAppInfo::localizations() const
{
    QStringList names;
    for (const QString& path : { applicationDocumentationPath(), applicationResourcesPath() }) {
        QDir dir(path, QStringLiteral("*.lproj"), QDir::Name, QDir::Dirs | QDir::CaseSensitive);
        // Asks for bare names of the first level. Below it the "*.lproj" filter still holds and
        // folders are no longer listed, so the files inside a language folder do not turn up. An
        // "en.lproj" in both places ends as a single "en".
        names << findFilesInSubDirectories(dir, false, true);
    }
    names.sort(Qt::CaseSensitive);
    names.removeDuplicates();
    for (QString& name : names)
        name.remove(QLatin1String(".lproj"), Qt::CaseSensitive);
    return names;
}

bool OVAppInfo::isRunningUnderKDE() const
{
    return !qEnvironmentVariableIsEmpty("KDE_FULL_SESSION");
}

bool OVAppInfo::isRunningUnderGnome() const
{
    return !qEnvironmentVariableIsEmpty("GNOME_DESKTOP_SESSION_ID");
}

bool OVAppInfo::userHasRootPrivileges() const
{
    // Tests the real user id, not the effective one, so a set-user-id start by an ordinary user
    // does not count.
    return ::getuid() == 0;
}

QString OVAppInfo::currentLocale() const
{
    CORVANLanguageSettingsCache* cache = CORVANLanguageSettingsCache::GetInstance(CAtlString());
    return cache ? QString(cache->GetCurrentUserLanguageLocaleCode()) : QString();
}

bool OVAppInfo::canLaunchScreenCapture()
{
    // A null path means not searched yet; an empty one means searched and not found. Setting it to
    // "" first keeps a failed search from being repeated on later calls.
    if (m_strScreenCapturePath.isNull()) {
        m_strScreenCapturePath = QLatin1String("");
        for (const QString& candidate : { applicationToolsPath() + QLatin1String("/Screen Capture"),
                 applicationPath() + QLatin1String("/../Screen Capture") }) {
            if (QFileInfo::exists(candidate)) {
                m_strScreenCapturePath = candidate;
                break;
            }
        }
    }
    return !m_strScreenCapturePath.isEmpty();
}

QString OVAppInfo::getScreenCapturePath() const
{
    // Does no search itself: the path is null until canLaunchScreenCapture has run.
    return m_strScreenCapturePath;
}

// Runs the program with "-c" and the codec number and takes a normal exit with code 0 as yes. A
// failed start, a crash, a timeout or another exit code is a no.
bool OVAppInfo::DoesConverterSupportCodec(const QString& program, long codec) const
{
    ConverterProcess process;
    process.start(program, { QStringLiteral("-c"), QString::number(codec) }, QIODevice::ReadWrite);
    bool supported = false;
    if (process.waitForStarted(ConverterWait) && process.waitForFinished(ConverterWait))
        supported = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;

    if (process.state() != QProcess::NotRunning) {
        // Given up: the converter and whatever it started go, and the
        // converter is reaped before the process object is.
        const qint64 pid = process.processId();
        // The test matters: a pid of 0 would send the signal to this program's own process group.
        if (pid > 0)
            ::kill(static_cast<pid_t>(-pid), SIGKILL);
        // Reaches the converter directly as well, should its own group not exist yet.
        process.kill();
        process.waitForFinished(KilledConverterWait);
    }
    return supported;
}

// One probe with codec 0 decides for the whole set: the result is either the full mask or 0, and 0
// as well when the converter is absent. The path is stored in each case.
void OVAppInfo::UpdateVideoCapabilities()
{
    m_strVideoConverterPath = applicationToolsPath() + QLatin1Char('/') + QLatin1String(VideoConverterName);
    m_nVideoCapabilities
        = QFileInfo::exists(m_strVideoConverterPath) && DoesConverterSupportCodec(m_strVideoConverterPath, 0)
        ? VideoCapabilities
        : 0;
}

void OVAppInfo::UpdateSoundCapabilities()
{
    m_strSoundConverterPath = applicationToolsPath() + QLatin1Char('/') + QLatin1String(SoundConverterName);
    m_nSoundCapabilities
        = QFileInfo::exists(m_strSoundConverterPath) && DoesConverterSupportCodec(m_strSoundConverterPath, 0)
        ? SoundCapabilities
        : 0;
}

// Asks the stored setting, then BROWSER, and searches the system last. A value from BROWSER is
// returned without being stored, so it can change from run to run; a search result is stored and
// from then on comes before BROWSER.
QString OVAppInfo::browserPath() const
{
    QSettings settings;
    QString path = settings.value(QLatin1String(ScrivletSettings::BrowserPathKey)).toString();
    if (!path.isEmpty())
        return path;
    path = qEnvironmentVariable("BROWSER");
    if (!path.isEmpty())
        return path;

    const QString sensibleBrowser = TestSensibleBrowserPath.isEmpty()
        ? QStringLiteral("/usr/bin/sensible-browser")
        : TestSensibleBrowserPath;
    if (QFileInfo::exists(sensibleBrowser)) {
        path = sensibleBrowser;
    } else if (isRunningUnderKDE()) {
        // This is a command with an argument, not the path of a file.
        path = QStringLiteral("kfmclient exec");
    } else {
        // Only absolute PATH folders: a stored relative path would depend on
        // whatever folder the program later runs in.
        const QStringList folders = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& folder : folders) {
            const QFileInfo candidate(folder + QLatin1String("/firefox"));
            if (QDir::isAbsolutePath(folder) && candidate.isFile() && candidate.isExecutable()) {
                path = candidate.filePath();
                break;
            }
        }
    }
    // Only a cache of the search: the path is the answer whether or not
    // it could be kept.
    saveSettings([&path](QSettings& stored) {
        // When the search found nothing an empty value is stored, which the next call reads as not
        // set and searches again.
        stored.setValue(QLatin1String(ScrivletSettings::BrowserPathKey), path);
    });
    return path;
}

// Storing an empty path makes browserPath look for a browser again. The result tells whether the
// save worked.
bool OVAppInfo::setBrowserPath(const QString& path) const
{
    return saveSettings([&path](QSettings& stored) {
        stored.setValue(QLatin1String(ScrivletSettings::BrowserPathKey), path);
    });
}

// Turns a registry-style key into a QSettings one in the organization-wide settings: key
// "Software\A" with value "B" is read as "Software/A/B". Leading or doubled backslashes make no
// difference, as empty parts are dropped.
QVariant OVAppInfo::getBoardPreference(
    const QString& keyPath, const QString& valueName, const QVariant& defaultValue) const
{
    QSettings settings(QString::fromLatin1(DefaultOrganizationName));
    QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    parts << valueName;
    return settings.value(parts.join(QLatin1Char('/')), defaultValue);
}

QString OVAppInfo::orvanboardInstallLocation() const
{
    return getBoardPreference(
        QStringLiteral("Software\\Orvan Technologies\\Orvan Board Drivers\\Install Information"),
        QStringLiteral("Drivers Directory"), QString())
        .toString();
}

bool OVAppInfo::shouldLaunchStarthub() const
{
    // A missing value counts as 1 and so as yes; 0, a negative number or text that is no number
    // means no.
    return getBoardPreference(QStringLiteral("Software\\Orvan Technologies\\Scrivlet Software"),
               QStringLiteral("StartStarthubOnStart"), 1)
               .toInt()
        > 0;
}

bool OVAppInfo::updateLastBrowsedDirectory(const QString& dir) const
{
    // Read and written in one save, so that another writer's list is not lost.
    return saveSettings([&dir](QSettings& settings) {
        settings.setValue(QLatin1String(ScrivletSettings::LastBrowsedDirKey), dir);
        QStringList recent
            = settings.value(QLatin1String(ScrivletSettings::RecentDirectoryListKey)).toStringList();
        // Removing before prepending moves a known folder to the front instead of listing it
        // twice: a, b, c, d, e with c gives c, a, b, d, e, and with a new f gives f, a, b, c, d.
        recent.removeAll(dir);
        recent.prepend(dir);
        // A list made longer elsewhere is cut back to the five newest too.
        while (recent.size() > MaxRecentDirectories)
            recent.removeLast();
        settings.setValue(QLatin1String(ScrivletSettings::RecentDirectoryListKey), recent);
    });
}

QString OVAppInfo::getLastBrowsedDirectory() const
{
    QSettings settings;
    return settings.value(QLatin1String(ScrivletSettings::LastBrowsedDirKey), QDir::homePath()).toString();
}

QStringList OVAppInfo::getRecentDirectoryList() const
{
    QSettings settings;
    return settings
        .value(QLatin1String(ScrivletSettings::RecentDirectoryListKey), QStringList { QDir::homePath() })
        .toStringList();
}

QStringList findFilesInSubDirectories(const QDir& dir, bool fullPath, bool withEntries)
{
    // A new set per call, so separate calls do not hide folders from each other.
    QSet<QString> visited;
    return walk(dir, fullPath, withEntries, visited);
}
