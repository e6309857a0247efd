#pragma once

#include "CAtlString.h"
#include "CAtlStringA.h"
#include "COrvanDirectoryPath.h"
#include "GallerySet.h"

#include <QString>
#include <vector>

class IProgressWindow;
class IWizardMainWindow;
class IGalleryInstallationObserver;
class ProxyHandlerBase;
class QWidget;
class UninstallWindows;

// The installer's unattended operations. Each takes the parsed command
// line and the shared configuration and returns the process exit code.
class CWorkFlow {
public:
    CWorkFlow() = delete;

    static int InstallAll(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int InstallSome(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int DownloadAll(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int DownloadSome(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int Uninstall(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int UninstallAll(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int Register(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int TeamContent(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int MyContent(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int Repair(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);

    // Removes one set: its content (kept for a remote set unless the
    // context says `remote`), then, unless `keepconfigs`, its configuration
    // copy and records. Deletes only inside the destination as the file
    // system sees it; a failed uninstall run keeps everything else, so that
    // it can be tried again. A progress window passes its own observer.
    static bool UninstallImpl(GallerySet set, IGalleryInstallationObserver* observer, bool showBox);

    // The windows of `uninstallall --ui`; without them the installer asks
    // through its message box and shows its floating progress windows.
    static void SetUninstallWindows(const UninstallWindows& windows);

    // The uninstall step behind an indeterminate progress window over
    // parent, without Cancel; the gallery chooser's uninstall operation.
    static bool UninstallWrapper(const NGallerySet::CCmdLineContext& context,
        boost::shared_ptr<ConfigurationWrapper> configuration, bool showBox, QWidget* parent);

    // The wizard: 0 after the main window closed, the chooser was cancelled,
    // the licence was declined or an update of the installer was started.
    static int Normal(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    // The wizard once the disc's source is there; 0 when the wait is cancelled.
    static int WaitForCD(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    // The version and usage texts; 666.
    static int Usage(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    // The version text and an empty line; 0.
    static int Version(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);

    // The wizard's body on a set whose configuration is loaded.
    static int NormalImpl(GallerySet set);
    // True when an update of the installer was started and the event loop
    // told to quit.
    static bool SelfUpdate(GallerySet set);
    // True when the destination is writable or another one was chosen.
    static bool EnsureWritableDestination(GallerySet set, IWizardMainWindow& window);
    static bool EmergencySelectGalleryLocation(GallerySet set, IWizardMainWindow& window);
    static void PrintUsage();
    static CAtlStringA GetVersionInformation();

    // Where the self-update finds its local description and the public key
    // of update signatures; empty texts give the installed ones.
    static void SetSelfUpdateFiles(const CAtlString& description, const CAtlString& publicKey);

    // True when the gallery server at url answers; with showBox and a proxy
    // address, a failure offers the proxy settings and tries again.
    static bool CheckInternetConnection(GallerySet set, CAtlString url, bool showBox);

    static GallerySet GallerySetFactory(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static void PrintUnrecognized(const std::vector<CAtlString>& errors);
    // Message 0, then one line: which configuration was read and why it is
    // none, or that none was given.
    static void ReportConfigurationNotLoaded(
        const NGallerySet::CCmdLineContext& context, const ConfigurationWrapper* configuration, bool showBox);
    // Message 9, then one line: which source folder was tried and why it is none.
    static void ReportSourceNotFound(
        const NGallerySet::CCmdLineContext& context, GallerySet set, bool showBox);
    // After a failed ConfigurationWrapper::Install: "Could not copy the
    // configuration files." and the line naming the folder that refused and
    // why, or, when the copy was made, ReportPreferencesNotSaved.
    static void ReportInstallFailure(const ConfigurationWrapper& configuration, bool showBox);
    // "Could not save preferences." and the line naming the settings file
    // and why (ConfigurationWrapper::SaveFailure).
    static void ReportPreferencesNotSaved(const ConfigurationWrapper& configuration, bool showBox);
    // When the set may not keep its gallery in destination
    // (CInstallationController::DestinationConflict): a fixed line, then one
    // naming the folders and why, and true.
    static bool ReportDestinationConflict(
        GallerySet set, const COrvanDirectoryPath& destination, bool showBox);
    // Lets the forced user's group work in the destination; see the source.
    // False, said on standard error, when that failed.
    static bool FixUpPermissionsForForcedUser(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    // Nothing to repair on this platform.
    static int RepairPermissions(const NGallerySet::CCmdLineContext& context);
    static int AutomaticRepair(const NGallerySet::CCmdLineContext& context);

    // Makes the handler's proxy and credentials Qt's application proxy, so
    // that every download goes through it. No address: left as it is.
    static void ApplyApplicationProxy(const ProxyHandlerBase& handler);

    // The preference value naming the group that shares a forced-user
    // destination, and its default.
    static const wchar_t* const SharedGroupKey;
    static const wchar_t* const SharedGroupValue;
    static const char* const DefaultSharedGroup;
};

// A progress window for a run of ui mode, near the screen's top-left corner;
// null when no windows are registered.
boost::shared_ptr<IProgressWindow> CreateFloatingProgress(
    boost::shared_ptr<CInstallationController> controller);
// Announces, or with remove deletes, the files of folder (not of its
// sub-folders) whose names match pattern; links go as links. Nothing is
// deleted unless folder lies inside within as the file system sees both.
bool Cleanup(const COrvanDirectoryPath& folder, const CAtlString& pattern, bool remove,
    const COrvanDirectoryPath& within);

// Nothing to fix on this platform.
int FixPermissions(const QString&, const QString&, const QString&, QString);
