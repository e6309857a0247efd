#pragma once

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "GallerySet.h"

#include <QString>
#include <vector>

class IGalleryInstallationObserver;
class ProxyHandlerBase;
class UninstallWindows;

// The installer's unattended operations. Each takes the parsed command
// line and the shared configuration and returns the process exit code.
class CWorkFlow {
public:
    CWorkFlow() = delete;

    static int InstallAll(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int InstallSome(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int DownloadAll(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int DownloadSome(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int Uninstall(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int UninstallAll(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int Register(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int TeamContent(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int MyContent(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static int Repair(const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);

    // Removes one set: its content (kept for a remote set unless the
    // context says `remote`), then, unless `keepconfigs`, its configuration
    // copy and records. Deletes only inside the destination as the file
    // system sees it; a failed uninstall run keeps everything else, so that
    // it can be tried again. A progress window passes its own observer.
    static bool UninstallImpl(GallerySet set, IGalleryInstallationObserver* observer, bool showBox);

    // The windows of `uninstallall --ui`; without them that form removes
    // nothing but the two machine-wide values, as no question can be asked.
    static void SetUninstallWindows(const UninstallWindows& windows);

    // True when the gallery server at url answers; with showBox and a proxy
    // address, a failure offers the proxy settings and tries again.
    static bool CheckInternetConnection(GallerySet set, CAtlString url, bool showBox);

    static GallerySet GallerySetFactory(
        const NGallerySet::CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration);
    static void PrintUnrecognized(const std::vector<CAtlString>& errors);
    // Lets the forced user's group work in the destination; see the source.
    static void FixUpPermissionsForForcedUser(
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

// Announces, or with remove deletes, the files of folder (not of its
// sub-folders) whose names match pattern; links go as links. Nothing is
// deleted unless folder lies inside within as the file system sees both.
bool Cleanup(const COrvanDirectoryPath& folder, const CAtlString& pattern, bool remove,
    const COrvanDirectoryPath& within);

// Nothing to fix on this platform.
int FixPermissions(const QString&, const QString&, const QString&, QString);
