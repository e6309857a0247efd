/*
 * Puts one CConfiguration behind an interface that can be asked at any time: getters for a set's
 * contents give an empty or default value until a file, folder or stored record has been loaded.
 * Install makes the local copy and saves the record, noting beforehand what already existed so
 * that UndoInstall removes only what was added, while Uninstall removes both. Failures are kept as
 * text for the caller to show. Stored records move once from an old preference key to the new one,
 * before the gallery preferences are read, and the language list is shared by all wrappers.
 */
#include "ConfigurationWrapper.h"
#include "PreferenceScopes.h"

#include "CApplicationData.h"
#include "CConfiguration.h"
#include "CFileManipulator.h"
#include "CGallery.h"
#include "CGalleryData.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryInstallationItem.h"
#include "COrganizationData.h"
#include "COrvanFilePath.h"
#include "CUpdateXmlReader.h"
#include "Defaults.h"
#include "HtmlTranslator.h"
#include "LanguageList.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTextStream>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

// The deepest folder of path that exists, and why this user cannot make or
// change anything in it; a normal user is told how to work without root.
// fallback when nothing on the way refuses.
CAtlString WhyNotWritable(const CAtlString& path, const CAtlString& fallback)
{
    QString folder = QDir::cleanPath(QString(path));
    // Climbs to the nearest existing folder: for /opt/a/b with only /opt present it stops at /opt.
    // The root ends the climb, and a relative path ends at ".", which exists.
    while (!folder.isEmpty() && folder != QLatin1String("/") && !QFileInfo::exists(folder))
        folder = QFileInfo(folder).path();
    if (folder.isEmpty())
        return fallback;
    // A plain file in the way blocks creating folders whatever its permissions are, so it gets its
    // own text.
    if (!QFileInfo(folder).isDir())
        return CAtlString(folder + QStringLiteral(": is not a folder"));
    const QByteArray native = QFile::encodeName(folder);
    // Making an entry in a folder takes both write and search permission, hence the two flags.
    if (::access(native.constData(), W_OK | X_OK) == 0)
        return fallback;
    // Saved at once, because the calls that build the text may change errno.
    const int error = errno;
    QString line
        = folder + QStringLiteral(": cannot be written: ") + QString::fromLocal8Bit(std::strerror(error));
    // The hint appears only for errors that other rights or another folder could cure, and not to
    // root, who already has them.
    if ((error == EACCES || error == EPERM || error == EROFS) && ::geteuid() != 0)
        line
            += QStringLiteral("; this needs root, or %1=<folder> to keep the records below a folder of yours")
                   .arg(QLatin1String(Defaults::SYSTEM_ROOT_VARIABLE));
    return CAtlString(line);
}

// A number stored under the new key; once it is not zero, the old records are not copied again.
const wchar_t* const kMarker = L"deinclified";
const wchar_t* const kOldTeamContentKey = L"Software\\Orvan Technologies Inc.\\Gallery\\TeamContent";
// The preference functions ignore the domain; this names the installer's own.
const wchar_t* const kOrganizationDomain = L"com.orvan.mosaiq";

// InitializeDefaultGalleryPreferences and ToIncOrNotToInc both build the key here; if they
// differed, the marker written by one would not be found by the other.
CAtlString NewTeamContentKey()
{
    return CGallery::PreferencesPath + L"\\" + CGalleryExtensionInfo::TeamContentExtensionType;
}

// Guards the single creation of m_LanguageList in GetLanguageList.
std::once_flag g_languageListOnce;

} // namespace

// One list for all wrappers, null until GetLanguageList is first called.
boost::shared_ptr<LanguageXml::LanguageList> ConfigurationWrapper::m_LanguageList;

// The configuration object exists from the start, so m_configuration can be used without a null
// test; whether it holds a set is what IsLoaded tells.
ConfigurationWrapper::ConfigurationWrapper()
    : m_configuration(new CConfiguration)
{
}

ConfigurationWrapper::~ConfigurationWrapper() = default;

// The getters ask this before they touch the application, gallery or organization parts of the
// configuration.
bool ConfigurationWrapper::IsLoaded() const
{
    return m_configuration->m_loaded;
}

CAtlString ConfigurationWrapper::GetTitle() const
{
    return IsLoaded() ? m_configuration->m_application->m_title : CAtlString();
}

CAtlString ConfigurationWrapper::GetGalleryName() const
{
    return IsLoaded() ? m_configuration->m_gallery->m_name : CAtlString();
}

CAtlString ConfigurationWrapper::GetGuid() const
{
    return IsLoaded() ? m_configuration->m_gallery->m_guid : CAtlString();
}

CAtlString ConfigurationWrapper::GetDefaultSource() const
{
    // A server is not offered when internet access is disabled, even if the set names one.
    // NormalImpl takes the empty answer as a reason to try working offline.
    if (!IsLoaded() || !CUpdateXmlReader::ShouldAccessInternet(1))
        return CAtlString();
    return m_configuration->m_gallery->m_defaultSource;
}

CAtlString ConfigurationWrapper::GetSource() const
{
    return IsLoaded() ? m_configuration->m_sourceFolder : CAtlString();
}

COrvanDirectoryPath ConfigurationWrapper::GetDefaultDestination() const
{
    return IsLoaded() ? m_configuration->GetDefaultDestination() : COrvanDirectoryPath();
}

COrvanDirectoryPath ConfigurationWrapper::GetDestination() const
{
    return IsLoaded() ? m_configuration->m_destination : COrvanDirectoryPath();
}

COrvanDirectoryPath ConfigurationWrapper::GetDirectory() const
{
    return IsLoaded() ? m_configuration->m_configurationFolder : COrvanDirectoryPath();
}

QPixmap ConfigurationWrapper::GetLogo(const QPixmap& defaultPicture) const
{
    // The default picture stands in when no set is loaded or the set names no logo.
    if (!IsLoaded() || m_configuration->m_organization->m_logo.IsEmpty())
        return defaultPicture;
    return QPixmap(QString(
        m_configuration->GetAbsolutePath(m_configuration->m_organization->m_logo).GetFilePathString()));
}

CAtlStringA ConfigurationWrapper::GetStyleSheet() const
{
    CAtlStringA text;
    if (!IsLoaded() || m_configuration->m_application->m_styleSheet.IsEmpty())
        return text;
    // A failed read returns a new empty string, so a partly filled text is not used as a style
    // sheet.
    if (FAILED(CFileManipulator::ReadAsciiFileIntoAsciiString(
            m_configuration->GetAbsolutePath(m_configuration->m_application->m_styleSheet), text, nullptr)))
        return CAtlStringA();
    return text;
}

bool ConfigurationWrapper::GetShowDescriptionText() const
{
    return IsLoaded() && m_configuration->m_application->m_showText;
}

bool ConfigurationWrapper::GetShowAboutText() const
{
    if (!IsLoaded() || m_configuration->m_application->m_aboutFile.IsEmpty())
        return false;
    // The file must exist as well as be named, so no about text is announced for a file that is
    // absent.
    return m_configuration->GetAbsolutePath(m_configuration->m_application->m_aboutFile).FileExists();
}

QPoint ConfigurationWrapper::GetSplashScreenTextOffset() const
{
    if (!IsLoaded())
        return QPoint(0, 0);
    return QPoint(
        m_configuration->m_application->m_textOffsetX, m_configuration->m_application->m_textOffsetY);
}

QPoint ConfigurationWrapper::GetAboutTextOffset() const
{
    return GetSplashScreenTextOffset();
}

std::map<CAtlString, CCategory> ConfigurationWrapper::GetCategories() const
{
    return IsLoaded() ? m_configuration->m_gallery->m_categories : std::map<CAtlString, CCategory>();
}

// Reads a file named relative to the configuration. No set, an empty name, a missing file and one
// that cannot be opened all give an empty string, so callers cannot tell these cases apart.
QString ConfigurationWrapper::ReadText(const CAtlString& name, bool mustExist) const
{
    if (!IsLoaded() || name.IsEmpty())
        return QString();
    const COrvanFilePath path = m_configuration->GetAbsolutePath(name);
    if (mustExist && !path.FileExists())
        return QString();
    QFile file(QString(path.GetFilePathString()));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream stream(&file);
    return stream.readAll();
}

QString ConfigurationWrapper::GetAboutText() const
{
    // The test here is needed although ReadText has its own: the file name is taken from
    // m_application before ReadText is entered.
    return HtmlTranslator::Translate(
        IsLoaded() ? ReadText(m_configuration->m_application->m_aboutFile, false) : QString());
}

QString ConfigurationWrapper::GetDescription() const
{
    return HtmlTranslator::Translate(
        IsLoaded() ? ReadText(m_configuration->m_application->m_descriptionFile, false) : QString());
}

// Returned as it stands in the file, without the HTML translation the about text goes through. An
// empty result means there is no licence to show, and NormalImpl then skips that step.
QString ConfigurationWrapper::GetLicense() const
{
    return IsLoaded() ? ReadText(m_configuration->m_organization->m_license, true) : QString();
}

bool ConfigurationWrapper::IsRemote() const
{
    // This, the forced-user flag and the locale list are read without asking IsLoaded, as they do
    // not go through the gallery, application or organization parts.
    return m_configuration->m_remote;
}

bool ConfigurationWrapper::IsForcedUser() const
{
    return m_configuration->m_forceUser;
}

const CAtlArray<CAtlString>& ConfigurationWrapper::GetLocaleList() const
{
    return m_configuration->m_teamContent.m_locales;
}

bool ConfigurationWrapper::ReadFromFile(const CAtlString& path)
{
    // Noted before the read, so that LoadFailure can name the path when the read fails.
    m_readFrom = path;
    m_readFromRecord = false;
    return m_configuration->ReadFromFile(COrvanFilePath(path));
}

bool ConfigurationWrapper::ReadFromDir(const COrvanDirectoryPath& folder)
{
    m_readFrom = folder.GetDirectoryPathString();
    m_readFromRecord = false;
    return m_configuration->ReadFromDir(folder);
}

// Empty when nothing has been read yet or the last read succeeded. Otherwise it joins subject and
// reason: a file /a/b.xml without an error text gives "/a/b.xml: not a configuration", and a
// record is followed by its folder in parentheses.
CAtlString ConfigurationWrapper::LoadFailure() const
{
    if (m_readFrom.IsEmpty() || IsLoaded())
        return CAtlString();
    const CAtlString why = m_configuration->ErrorText();
    CAtlString subject = m_readFrom;
    // A record names the folder of its local copy: that is where to look.
    const CAtlString folder = m_configuration->m_configurationFolder.GetDirectoryPathString();
    if (m_readFromRecord && !folder.IsEmpty())
        subject += L" (" + folder + L")";
    return subject + L": " + (why.IsEmpty() ? CAtlString(L"not a configuration") : why);
}

bool ConfigurationWrapper::ReadFromPreferences(const CAtlString& guid)
{
    m_readFrom = guid;
    m_readFromRecord = true;
    // The target languages are set on the class, not on one object, so they apply to the whole
    // process. They are set before the read and again after it, because the read can change this
    // configuration's locale list.
    CGalleryInstallationItem::SetTargetLanguageList(GetLocaleList());
    const bool read = m_configuration->ReadFromPreferences(guid);
    CGalleryInstallationItem::SetTargetLanguageList(GetLocaleList());
    return read;
}

bool ConfigurationWrapper::ReadGalleryPreferences()
{
    // Old records must be moved first, or a set known only under the old key would look like a
    // first run.
    ToIncOrNotToInc();
    const bool read = m_configuration->ReadGalleryPreferences();
    CGalleryInstallationItem::SetTargetLanguageList(GetLocaleList());
    return read;
}

// Needs a loaded set. It marks the old key as dealt with, so records still lying there are not
// copied later on.
bool ConfigurationWrapper::InitializeDefaultGalleryPreferences()
{
    if (!IsLoaded())
        return false;
    // A set installed fresh never needs the move from the old key.
    WritePreferenceInt(kSystemScope, NewTeamContentKey(), kMarker, 1, kOrganizationDomain);
    return m_configuration->InitializeDefaultGalleryPreferences();
}

bool ConfigurationWrapper::HasRecord() const
{
    return IsLoaded() && !m_configuration->m_teamContent.m_name.IsEmpty();
}

// Saves the record and, on failure, leaves the reason in m_saveFailure. Without a loaded set it
// returns false with that text empty.
bool ConfigurationWrapper::SaveGalleryPreferences(bool remote, bool forceUser)
{
    m_saveFailure.Empty();
    if (!IsLoaded())
        return false;
    // The flags can only be added here: with m_remote already true, passing remote as false still
    // saves a remote set.
    if (m_configuration->SaveGalleryPreferences(
            remote || m_configuration->m_remote, forceUser || m_configuration->m_forceUser))
        return true;
    // The settings layer names the file and why.
    const QString why = LastPreferenceSaveFailure();
    // When the settings layer gives no reason, the settings path itself is examined, with a
    // general sentence as the last resort.
    m_saveFailure = why.isEmpty() ? WhyNotWritable(
                        Defaults::GetSystemSettingsPath(), CAtlString(L"the set's record could not be saved"))
                                  : CAtlString(why);
    return false;
}

namespace {

// Empty folders go up to the installer's top folder, never above it
// (QDir::rmpath alone would climb to "/").
void removeEmptiedFolders(const QString& folder)
{
    const QString top = QDir::cleanPath(QString(Defaults::GetOrvanPath()));
    // The slash belongs to the test: with /opt/m as the top folder, /opt/m2/a is not taken to lie
    // below it.
    if (folder.isEmpty() || top.isEmpty() || !folder.startsWith(top + QLatin1Char('/')))
        return;
    QString current = folder;
    // For /opt/m/a/b below /opt/m this tries b, then a, and stops because /opt/m itself lacks the
    // trailing slash.
    while (current.startsWith(top + QLatin1Char('/'))) {
        const QFileInfo info(current);
        // rmdir refuses a folder that still has entries, which ends the climb; a symbolic link
        // ends it too, so the link stays.
        if (info.isSymLink() || !QDir().rmdir(current))
            break;
        current = info.path();
    }
}

} // namespace

// Makes the local copy and saves the record, and succeeds only if both do. The save is tried even
// after a failed copy, but then the reason reported is the copy's. What existed beforehand is
// noted first, for UndoInstall.
bool ConfigurationWrapper::Install(bool remote, bool forceUser)
{
    m_installFailure.Empty();
    m_installSavedNoPreferences = false;
    m_installRan = false;
    if (!IsLoaded())
        return false;
    const CConfiguration& configuration = *m_configuration;
    const CAtlString guid = configuration.m_gallery->m_guid;
    CGalleryExtensionInfo stored;
    // GetPreferences gives zero or false when the record is found, hence the negation. Without a
    // guid there is nothing to look up, and that counts as no record.
    m_hadRecordBeforeInstall
        = !guid.IsEmpty() && !stored.GetPreferences(CGalleryExtensionInfo::TeamContentExtensionType, guid);
    const QString copyFolder = QString(configuration.m_localCopyFolder.GetDirectoryPathString());
    // Counts as an existing copy whenever removing the folder would take something this run did
    // not make: the configuration is itself the local copy, it lies in the copy folder, or that
    // folder is already there. With no copy folder there is nothing to remove.
    m_hadCopyBeforeInstall = configuration.m_isLocalCopy || copyFolder.isEmpty()
        || configuration.m_configurationFolder.GetDirectoryPathString()
            == configuration.m_localCopyFolder.GetDirectoryPathString()
        || QFileInfo::exists(copyFolder);
    // Set before the copying starts, so that a copy that breaks off half-way can be undone too.
    m_installRan = true;
    const bool copied = m_configuration->MakeLocalCopy();
    const bool saved = SaveGalleryPreferences(remote, forceUser);
    if (!copied) {
        m_installFailure = WhyNotWritable(
            m_configuration->m_localCopyFolder.GetDirectoryPathString(), m_configuration->ErrorText());
    } else if (!saved) {
        m_installFailure = m_saveFailure;
        // Tells a record that could not be saved from a copy that failed; it stays false when the
        // copy is what failed.
        m_installSavedNoPreferences = true;
    }
    return copied && saved;
}

void ConfigurationWrapper::Uninstall()
{
    if (!IsLoaded())
        return;
    // The path is fetched first, since it is still needed after the configuration has been reset.
    const QString folder
        = QDir::cleanPath(QString(m_configuration->m_localCopyFolder.GetDirectoryPathString()));
    m_configuration->RemoveLocalCopy();
    m_configuration->ClearGalleryPreferences();
    m_configuration->Reset();
    // Nothing of the install is left, so a later UndoInstall has nothing to do.
    m_installRan = false;
    removeEmptiedFolders(folder);
}

// Takes back what the last Install added, and does nothing if none ran or no set is loaded. A copy
// or record that was there before stays in place.
void ConfigurationWrapper::UndoInstall()
{
    if (!m_installRan || !IsLoaded())
        return;
    // Cleared first, so a second call does not remove anything again.
    m_installRan = false;
    if (!m_hadCopyBeforeInstall) {
        const QString folder
            = QDir::cleanPath(QString(m_configuration->m_localCopyFolder.GetDirectoryPathString()));
        m_configuration->RemoveLocalCopy();
        removeEmptiedFolders(folder);
    }
    if (!m_hadRecordBeforeInstall)
        m_configuration->ClearGalleryPreferences();
}

void ConfigurationWrapper::SetDestination(const COrvanDirectoryPath& destination)
{
    m_configuration->m_destination = destination;
}

// Brings a typed or chosen path into one form: /data/set/ becomes /data/set, and backslashes
// become slashes.
void ConfigurationWrapper::SetDestination(const CAtlString& destination)
{
    CAtlString path = destination;
    path.Replace(L'\\', L'/');
    // The length test keeps a lone "/", which would otherwise become an empty path.
    if (path.GetLength() > 1 && path[path.GetLength() - 1] == L'/')
        path = path.Left(path.GetLength() - 1);
    SetDestination(COrvanDirectoryPath(path));
}

void ConfigurationWrapper::SetInstalledPath(const CAtlString& path)
{
    m_configuration->m_installedPath = path;
}

void ConfigurationWrapper::SetLocaleList(const CAtlArray<CAtlString>& locales)
{
    m_configuration->SetLocaleList(locales);
}

void ConfigurationWrapper::SetLoadedCallback(LoadedCallback callback)
{
    m_loadedCallback = callback;
    // The lambda holds this wrapper's address, so the configuration may call it only while the
    // wrapper exists and stays where it is.
    m_configuration->SetLoadedCallback(
        [this](const CConfiguration* configuration) { CallbackProxy(configuration); });
}

// Turns the configuration's notice into one about the wrapper, which is what outside callers know.
// Notices about another configuration object are dropped.
void ConfigurationWrapper::CallbackProxy(const CConfiguration* configuration)
{
    if (configuration == m_configuration.get() && m_loadedCallback)
        m_loadedCallback(this);
}

// Reads the list on the first call and returns the same object from then on; threads that arrive
// during the read wait for it to end. The application object must exist by then, as the path
// starts from the program's folder.
boost::shared_ptr<LanguageXml::LanguageList> ConfigurationWrapper::GetLanguageList()
{
    // The wizard and the controller may ask first from two threads.
    std::call_once(g_languageListOnce, [] {
        m_LanguageList.reset(new LanguageXml::LanguageList);
        QDir folder(QCoreApplication::applicationDirPath());
        // The list lies beside the program's folder, not in it: a program in /app/bin reads
        // /app/Languages/languages.xml.
        folder.cdUp();
        m_LanguageList->Read(
            COrvanFilePath(CAtlString(folder.filePath(QStringLiteral("./Languages/languages.xml")))));
    });
    return m_LanguageList;
}

void ConfigurationWrapper::ToIncOrNotToInc()
{
    const CAtlString newKey = NewTeamContentKey();
    // A missing marker reads as 0, so the copy runs the first time and is skipped afterwards.
    if (GetPreferenceInt(kSystemScope, newKey, kMarker, 0, nullptr, kOrganizationDomain) != 0)
        return;
    CopyTeamContentKey(kSystemScope, kOldTeamContentKey, newKey);
    // Written after the copy, so a copy that was interrupted is repeated at the next call.
    WritePreferenceInt(kSystemScope, newKey, kMarker, 1, kOrganizationDomain);
}

// Copies the records one by one and leaves the old ones where they are. Values already under the
// same name at the new key are overwritten.
void CopyTeamContentKey(int scope, const CAtlString& fromKey, const CAtlString& toKey)
{
    CAtlArray<CAtlString> names;
    ListPreferences(scope, fromKey, names, CGallery::PreferenceFile);
    for (size_t i = 0; i < names.GetCount(); ++i) {
        const CAtlString source = fromKey + L"\\" + names[i];
        const CAtlString target = toKey + L"\\" + names[i];
        const CAtlString empty(CGallery::EmptyString);
        const CAtlString manifest
            = GetPreferenceString(scope, source, L"ImsManifestXml", empty, nullptr, CGallery::PreferenceFile);
        const CAtlString metadata
            = GetPreferenceString(scope, source, L"MetadataXml", empty, nullptr, CGallery::PreferenceFile);
        const CAtlString appPath
            = GetPreferenceString(scope, source, L"AppPath", empty, nullptr, CGallery::PreferenceFile);
        const CAtlString args
            = GetPreferenceString(scope, source, L"Args", empty, nullptr, CGallery::PreferenceFile);
        const int enabled = GetPreferenceInt(scope, source, L"Enabled", 0, nullptr, CGallery::PreferenceFile);
        CAtlArray<CAtlString> locales;
        ListPreferences(scope, source + L"\\Locale", locales, CGallery::PreferenceFile);
        // A record without a manifest is passed over before anything is written, so no partial
        // entry appears under the new key.
        if (CGallery::IsEmptyString(manifest))
            continue;
        WritePreferenceString(scope, target, L"ImsManifestXml", manifest, CGallery::PreferenceFile);
        WritePreferenceString(scope, target, L"MetadataXml", metadata, CGallery::PreferenceFile);
        WritePreferenceString(scope, target, L"AppPath", appPath, CGallery::PreferenceFile);
        WritePreferenceString(scope, target, L"Args", args, CGallery::PreferenceFile);
        // Stored as 0 or 1 whatever the old number was: 5 becomes 1.
        WritePreferenceInt(scope, target, L"Enabled", enabled != 0 ? 1 : 0, CGallery::PreferenceFile);
        // A locale is recorded by its key's presence alone, so an empty value under an empty name
        // is enough to create it.
        for (size_t j = 0; j < locales.GetCount(); ++j)
            WritePreferenceString(
                scope, target + L"\\Locale\\" + locales[j], L"", L"", CGallery::PreferenceFile);
    }
}
