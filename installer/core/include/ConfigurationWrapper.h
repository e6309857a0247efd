#pragma once

// The installer's one view of the gallery-set configuration. While nothing
// is loaded every getter gives a fixed empty answer, so callers may ask
// before or after a load without testing first.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CCategory.h"
#include "COrvanDirectoryPath.h"

#include <QPoint>
#include <QString>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <map>

class CConfiguration;
class QPixmap;

namespace LanguageXml {
class LanguageList;
}

// Moves team-content records once from the key older installers used: only
// records with a manifest path are copied; nothing is deleted.
void CopyTeamContentKey(int scope, const CAtlString& fromKey, const CAtlString& toKey);

class ConfigurationWrapper {
public:
    typedef boost::function<void(const ConfigurationWrapper*)> LoadedCallback;

    ConfigurationWrapper();
    ~ConfigurationWrapper();
    ConfigurationWrapper(const ConfigurationWrapper&) = delete;
    ConfigurationWrapper& operator=(const ConfigurationWrapper&) = delete;

    bool IsLoaded() const;
    CAtlString GetTitle() const;
    CAtlString GetGalleryName() const;
    CAtlString GetGuid() const;
    CAtlString GetDefaultSource() const;
    CAtlString GetSource() const;
    COrvanDirectoryPath GetDefaultDestination() const;
    COrvanDirectoryPath GetDestination() const;
    COrvanDirectoryPath GetDirectory() const;
    QPixmap GetLogo(const QPixmap& defaultPicture) const;
    CAtlStringA GetStyleSheet() const;
    bool GetShowDescriptionText() const;
    bool GetShowAboutText() const;
    QPoint GetSplashScreenTextOffset() const;
    QPoint GetAboutTextOffset() const;
    std::map<CAtlString, CCategory> GetCategories() const;
    QString GetAboutText() const;
    QString GetDescription() const;
    // Read only when the file exists.
    QString GetLicense() const;
    bool IsRemote() const;
    bool IsForcedUser() const;
    const CAtlArray<CAtlString>& GetLocaleList() const;

    bool ReadFromFile(const CAtlString& path);
    bool ReadFromDir(const COrvanDirectoryPath& folder);
    bool ReadFromPreferences(const CAtlString& guid);
    // After a failed read: the file, folder or GUID read and why it is no
    // configuration, as one line; empty when nothing was read or all went well.
    CAtlString LoadFailure() const;
    bool ReadGalleryPreferences();
    bool InitializeDefaultGalleryPreferences();
    // An argument can only switch a stored flag on.
    bool SaveGalleryPreferences(bool remote, bool forceUser);
    // Whether the set's record was set up (by Install, a read from the
    // preferences or InitializeDefaultGalleryPreferences): only such a
    // record is saved.
    bool HasRecord() const;
    // After a failed SaveGalleryPreferences: the settings file and why, as
    // one line; else empty.
    CAtlString SaveFailure() const { return m_saveFailure; }
    // Both steps run even when the first fails.
    bool Install(bool remote, bool forceUser);
    // After a failed Install: the folder that could not be written and why,
    // as one line (with what a normal user can do instead), or, when the
    // copy was made and the preferences were not saved, SaveFailure().
    CAtlString InstallFailure() const { return m_installFailure; }
    // Whether Install failed on the preferences alone.
    bool InstallSavedNoPreferences() const { return m_installSavedNoPreferences; }
    // Takes back what the last Install made when the run it began stops
    // before installing anything: the local copy and the record, each only
    // when it was not there before, so a failed first run leaves no set
    // registered on a gallery it never filled and an update keeps its own.
    void UndoInstall();
    // Calls UndoInstall when it goes out of scope unless Keep was called:
    // a run's every early return takes back its Install.
    class InstallRun {
    public:
        explicit InstallRun(ConfigurationWrapper& configuration)
            : m_configuration(configuration)
        {
        }
        ~InstallRun()
        {
            if (!m_kept)
                m_configuration.UndoInstall();
        }
        InstallRun(const InstallRun&) = delete;
        InstallRun& operator=(const InstallRun&) = delete;
        void Keep() { m_kept = true; }

    private:
        ConfigurationWrapper& m_configuration;
        bool m_kept = false;
    };
    // Removes the local copy, the record and the emptied folders up to the
    // installer's own top folder, never above it.
    void Uninstall();

    void SetDestination(const COrvanDirectoryPath& destination);
    void SetDestination(const CAtlString& destination);
    void SetInstalledPath(const CAtlString& path);
    void SetLocaleList(const CAtlArray<CAtlString>& locales);
    void SetLoadedCallback(LoadedCallback callback);
    void CallbackProxy(const CConfiguration* configuration);

    // Read once per process from "../Languages/languages.xml" beside the
    // program's folder; every caller shares the one list.
    static boost::shared_ptr<LanguageXml::LanguageList> GetLanguageList();
    static void ToIncOrNotToInc();

    const boost::shared_ptr<CConfiguration>& Configuration() const { return m_configuration; }

private:
    QString ReadText(const CAtlString& name, bool mustExist) const;

    boost::shared_ptr<CConfiguration> m_configuration;
    // What the last read was asked to read.
    CAtlString m_readFrom;
    bool m_readFromRecord = false;
    CAtlString m_installFailure;
    CAtlString m_saveFailure;
    bool m_installSavedNoPreferences = false;
    bool m_installRan = false;
    bool m_hadRecordBeforeInstall = false;
    bool m_hadCopyBeforeInstall = false;
    LoadedCallback m_loadedCallback;
    static boost::shared_ptr<LanguageXml::LanguageList> m_LanguageList;
};
