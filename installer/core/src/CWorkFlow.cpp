#include "CWorkFlow.h"
#include "PreferenceScopes.h"
#include "WorkFlowParts.h"

#include "CCmdLineContext.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryInstallation.h"
#include "CGalleryManifest.h"
#include "CGalleryOrganizationCollection.h"
#include "CInstallationController.h"
#include "CLIProgress.h"
#include "ConfigurationWrapper.h"
#include "ConsoleWrite.h"
#include "Defaults.h"
#include "FileAssociation.h"
#include "GalleryDownloader.h"
#include "IInstallationObserver.h"
#include "IProgressWindow.h"
#include "InstalledXmlWriter.h"
#include "OVLocale.h"
#include "Output.h"
#include "Preferences.h"
#include "ProxyHandler.h"
#include "StatusCollector.h"
#include "UninstallWindows.h"
#include "WorkFlowWindows.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using NGallerySet::CCmdLineContext;
using NGallerySet::InstalledXmlWriter;

const wchar_t* const CWorkFlow::SharedGroupKey = L"Software/Orvan Technologies/Mosaiq";
const wchar_t* const CWorkFlow::SharedGroupValue = L"SharedGroup";
const char* const CWorkFlow::DefaultSharedGroup = "users";

namespace {

// The parameter errors printed, then whether a configuration is there to
// work on (message 0 otherwise).
bool loadedAfterParameterErrors(
    const NGallerySet::CCmdLineContext& context, const boost::shared_ptr<ConfigurationWrapper>& configuration)
{
    CWorkFlow::PrintUnrecognized(context.errors);
    if (configuration && configuration->IsLoaded())
        return true;
    CWorkFlow::ReportConfigurationNotLoaded(context, configuration.get(), context.ui);
    return false;
}

void out(const std::string& text)
{
    WriteWhole(STDOUT_FILENO, text.data(), text.size());
}

void err(const std::string& text)
{
    WriteWhole(STDERR_FILENO, text.data(), text.size());
}

// One byte per character, as the console lines have always been written.
std::string bytes(const CAtlString& text)
{
    const CAtlStringA narrow(text);
    return std::string(narrow, size_t(narrow.GetLength()));
}

std::string bytes(const COrvanDirectoryPath& folder)
{
    return bytes(folder.GetDirectoryPathString());
}

// Notes whether a read or a run failed, for the exit code.
class RunOutcome : public IInstallationObserver {
public:
    void OnReadStarted(CGalleryInstallation*) override { }
    void OnReadFinished(CGalleryInstallation*) override { }
    void OnReadFailed(CGalleryInstallation*) override { failed = true; }
    void OnRunStarted(CGalleryInstallation*) override { }
    void OnRunFinished(CGalleryInstallation*) override { }
    void OnRunCanceled(CGalleryInstallation*) override { }
    void OnRunFailed(CGalleryInstallation*) override { failed = true; }
    bool failed = false;
    // Some of what was asked for could not even be named: the rest still
    // runs, but the run did not do what it was asked.
    bool unknownAliases = false;
    // Said for a failure that named no item (a gallery that did not read).
    std::string cause;
    // The forced user's group could not be given the gallery (said there).
    bool notShared = false;
};

// The folders above and at path that do not exist yet, deepest first.
std::vector<std::string> missingFolders(const std::string& path)
{
    std::vector<std::string> missing;
    std::string current = path;
    while (current.size() > 1 && current.back() == '/')
        current.pop_back();
    struct stat st;
    while (!current.empty() && current != "/" && ::lstat(current.c_str(), &st) != 0 && errno == ENOENT) {
        missing.push_back(current);
        const size_t slash = current.rfind('/');
        if (slash == std::string::npos)
            break;
        current.erase(slash == 0 ? 1 : slash);
    }
    return missing;
}

// Removes the folders a failed run made, deepest first, each only while it
// is still an empty folder of its own (never through a link).
void removeMadeFolders(const std::vector<std::string>& made)
{
    for (const std::string& folder : made) {
        struct stat st;
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::rmdir(folder.c_str()) != 0)
            return;
    }
}

// The steps both install actions take before their run; 0 when all went
// well, else the exit code. The source is settled before anything is
// written, and a failure after the destination was made removes what this
// run made of it.
int prepareInstall(const CCmdLineContext& context, GallerySet& set)
{
    const boost::shared_ptr<ConfigurationWrapper>& configuration = set.get<Configuration>();
    const boost::shared_ptr<CInstallationController>& controller = set.get<Controller>();
    if (!configuration || !configuration->IsLoaded()) {
        CWorkFlow::ReportConfigurationNotLoaded(context, configuration.get(), context.ui);
        return 1;
    }
    if (!context.allowDownload && !controller->SetSource(context.source)
        && !controller->SetSource(configuration->GetSource())) {
        CWorkFlow::ReportSourceNotFound(context, set, context.ui);
        return 1;
    }
    if (!configuration->ReadGalleryPreferences())
        configuration->InitializeDefaultGalleryPreferences();
    // Settled before anything is written, as the source is.
    const COrvanDirectoryPath wanted = context.destination.IsEmpty()
        ? configuration->GetDestination()
        : COrvanDirectoryPath(context.destination);
    if (CWorkFlow::ReportDestinationConflict(set, wanted, context.ui))
        return 1;
    ConfigurationWrapper::InstallRun run(*configuration);
    if (!configuration->Install(context.remote, context.forceUser)) {
        CWorkFlow::ReportInstallFailure(*configuration, context.ui);
        return 1;
    }
    std::vector<std::string> made;
    if (!context.destination.IsEmpty()) {
        CAtlString text = context.destination;
        const COrvanDirectoryPath folder(text);
        made = missingFolders(bytes(folder));
        if (!CDirectoryManipulator::CreateDirectory(folder)) {
            Output::Error(Output::DestinationNotWritable, CAtlStringA(context.destination), context.ui);
            removeMadeFolders(made);
            return 1;
        }
        configuration->SetDestination(context.destination);
    }
    const COrvanDirectoryPath destination = controller->GetDestination();
    if (!WorkFlowWindows::CheckWritePermissions(destination.GetDirectoryPathString())) {
        Output::Error(
            Output::DestinationNotWritable, CAtlStringA(destination.GetDirectoryPathString()), context.ui);
        removeMadeFolders(made);
        return 1;
    }
    if (context.allowDownload) {
        controller->SetSource(CAtlString());
        if (!controller->IsOnCD()
            && !CWorkFlow::CheckInternetConnection(set, configuration->GetDefaultSource(), context.ui)) {
            removeMadeFolders(made);
            return 1;
        }
    }
    if (context.remote)
        configuration->SetInstalledPath(CAtlString());
    // The record must name the destination before anything goes there, or
    // nothing would find the gallery to uninstall it.
    if (!configuration->SaveGalleryPreferences(context.remote, context.forceUser)) {
        CWorkFlow::ReportPreferencesNotSaved(*configuration, context.ui);
        removeMadeFolders(made);
        return 1;
    }
    run.Keep();
    return 0;
}

// The download actions' preparation up to the source; 0 or the exit code.
int prepareDownload(const CCmdLineContext& context, GallerySet& set, bool localSourceOnStdout)
{
    const boost::shared_ptr<ConfigurationWrapper>& configuration = set.get<Configuration>();
    const boost::shared_ptr<CInstallationController>& controller = set.get<Controller>();
    if (context.destination.IsEmpty()) {
        err("-destination not specified\n");
        return 1;
    }
    if (!CDirectoryManipulator::CreateDirectory(COrvanDirectoryPath(context.destination))) {
        err("Could not create destination directory " + bytes(context.destination) + "\n");
        return 1;
    }
    configuration->SetDestination(context.destination);
    const COrvanDirectoryPath destination = controller->GetDestination();
    if (!WorkFlowWindows::CheckWritePermissions(destination.GetDirectoryPathString())) {
        Output::Error(
            Output::DestinationNotWritable, CAtlStringA(destination.GetDirectoryPathString()), context.ui);
        return 1;
    }
    if (!context.source.IsEmpty() && !CGalleryInstallation::IsBaseUrl(context.source)) {
        if (localSourceOnStdout)
            out("-source is local path\n");
        else
            err("-source is local path\n");
        return 1;
    }
    controller->SetSource(context.source);
    // SetSource settles folders only; a server named on the command line
    // would otherwise give way to the configured default server.
    if (!context.source.IsEmpty())
        controller->m_strSource = context.source;
    if (context.source.IsEmpty() && !controller->IsOnCD()
        && !CWorkFlow::CheckInternetConnection(set, configuration->GetDefaultSource(), false))
        return 1;
    return 0;
}

// Aliases to identifiers; unknown ones are reported, skipped and noted in
// the outcome.
std::vector<CAtlString> resolveAliases(const CCmdLineContext& context,
    const ConfigurationWrapper& configuration, bool forDownload, RunOutcome& outcome)
{
    std::vector<CAtlString> identifiers;
    for (const CAtlString& alias : context.categories) {
        const std::map<CAtlString, CCategory> categories = configuration.GetCategories();
        const auto found = categories.find(alias);
        if (found == categories.end()) {
            if (forDownload)
                out("alias not found: " + bytes(alias) + "\n");
            else
                err("Alias not found: " + bytes(alias) + "\n");
            outcome.unknownAliases = true;
            continue;
        }
        identifiers.push_back(found->second.m_guid);
    }
    return identifiers;
}

// A run counts as done only when nothing in it failed and its record
// reached the disc: unattended callers go by the exit code alone.
// With showBox the failure is shown in a box as well.
int runResult(const StatusCollector& collector, const RunOutcome& outcome, const InstalledXmlWriter& writer,
    bool showBox = false)
{
    int result = 0;
    const std::vector<CAtlString> failures = collector.GetLog();
    if (!failures.empty() || outcome.failed) {
        std::string text = "Failed:\n";
        // A failure may name a path and why: as the file system names it.
        for (const CAtlString& name : failures)
            text += "   " + QString::fromWCharArray(name.GetString(), name.GetLength()).toUtf8().toStdString()
                + "\n";
        if (failures.empty())
            text += "   " + (outcome.cause.empty() ? std::string("the run did not complete") : outcome.cause)
                + "\n";
        if (showBox) {
            text.pop_back();
            Output::Error(QString::fromUtf8(text.c_str()), CAtlStringA(text.c_str()), true);
        } else {
            err(text);
        }
        result = 1;
    }
    if (writer.HasFailed()) {
        err("Could not write the installed-state record: " + bytes(writer.GetRecordPath().GetFilePathString())
            + "\n");
        result = 1;
    }
    // Each unknown alias was named when it was met, and so was the sharing.
    if (outcome.unknownAliases || outcome.notShared)
        result = 1;
    return result;
}

// What the gallery's installed records claim and its files lack after an
// installation: said on standard error, and the run counts as failed.
int checkGalleryWhole(const COrvanDirectoryPath& destination)
{
    CAtlArray<CAtlString> missing;
    const HRESULT hr = CGalleryInstallation::GetMissingItems(destination, missing);
    if (hr == S_OK)
        return 0;
    std::string text = "Missing from the gallery:\n";
    if (FAILED(hr))
        text += "   " + bytes(destination.CreateFilePath(CGallery::ImsManifestXml).GetFilePathString())
            + " does not read\n";
    const size_t shown = std::min<size_t>(missing.GetCount(), 20);
    for (size_t i = 0; i < shown; ++i)
        text += "   " + bytes(missing[i]) + "\n";
    if (missing.GetCount() > shown)
        text += "   and " + std::to_string(missing.GetCount() - shown) + " more\n";
    err(text);
    return 1;
}

// Runs one recipe with its console progress (with floating, the floating
// window of ui mode in its place), then reports the way unattended callers
// read it: "Done." only when nothing failed (and, for an installation, the
// gallery holds everything its records claim).
template <typename Recipe>
int runReported(const CCmdLineContext& context, GallerySet& set, const RunOutcome& outcome, bool floating,
    Recipe recipe, bool installs = false)
{
    CLIProgress progress;
    progress.verbose = context.verbose;
    StatusCollector collector;
    boost::shared_ptr<IProgressWindow> window;
    if (floating && context.ui)
        window = CreateFloatingProgress(set.get<Controller>());
    if (window)
        collector.Attach(window->Observer());
    else
        collector.Attach(&progress);
    recipe(&collector);
    int result = runResult(collector, outcome, *set.get<Writer>());
    if (installs && result == 0)
        result = checkGalleryWhole(set.get<Controller>()->GetDestination());
    if (result == 0)
        out("Done.\n");
    return result;
}

void moveCategoryListUp(const ConfigurationWrapper& configuration)
{
    COrvanDirectoryPath top = configuration.GetDestination();
    COrvanDirectoryPath uninstall = top;
    uninstall.AddDirectoryToPath(L"Uninstall");
    const COrvanFilePath list = uninstall.CreateFilePath(CGalleryInstallation::GalleryCategoriesXml);
    if (!uninstall.DirectoryExists() || !list.FileExists())
        return;
    if (CFileManipulator::MoveFileTo(list, top.CreateFilePath(CGalleryInstallation::GalleryCategoriesXml)))
        CDirectoryManipulator::RemoveDirectory(uninstall);
}

// Adds the forced-user sharing to one entry met through fd (opened with
// O_PATH | O_NOFOLLOW); links are left alone. False on any failure.
bool shareEntry(int fd, gid_t group, bool& isDirectory)
{
    struct stat st;
    isDirectory = false;
    if (::fstat(fd, &st) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return true;
    isDirectory = S_ISDIR(st.st_mode);
    if (!isDirectory && !S_ISREG(st.st_mode))
        return true;
    mode_t mode = st.st_mode & 07777;
    mode |= S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH;
    if (isDirectory || (mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
        mode |= S_IXUSR | S_IXGRP | S_IXOTH;
    // Never writable by others: a tree root later walks must not take
    // anyone's links.
    mode &= ~mode_t(S_IWOTH);
    if (isDirectory)
        mode |= S_ISGID;
    else
        mode &= ~mode_t(S_ISUID | S_ISGID);
    bool ok = true;
    if (st.st_gid != group && ::fchownat(fd, "", uid_t(-1), group, AT_EMPTY_PATH) != 0)
        ok = false;
    // chown may clear the set-id bits: the mode goes last.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::chmod(self.c_str(), mode) != 0)
        ok = false;
    return ok;
}

bool shareTree(int folderFd, gid_t group)
{
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return false;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const int fd = ::openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            ok = false;
            continue;
        }
        bool isDirectory = false;
        ok = shareEntry(fd, group, isDirectory) && ok;
        ::close(fd);
        if (isDirectory) {
            const int sub = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                ok = false;
                continue;
            }
            ok = shareTree(sub, group) && ok;
            ::close(sub);
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

GallerySet CWorkFlow::GallerySetFactory(
    const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    const auto proxy = boost::make_shared<ProxyHandler>();
    const boost::shared_ptr<IDownloader> downloader
        = boost::make_shared<NGallerySet::GalleryDownloader>(static_cast<IProxyObserver*>(proxy.get()));
    const auto writer = boost::make_shared<InstalledXmlWriter>();
    const auto controller = boost::make_shared<CInstallationController>();

    if (context.overrideProxy)
        proxy->SetProxy(context.proxy);
    else
        proxy->LoadPreferences();
    proxy->m_userName = context.userName;
    proxy->m_password = context.password;
    ApplyApplicationProxy(*proxy);

    if (configuration) {
        configuration->SetInstalledPath(
            CAtlString(QCoreApplication::applicationFilePath().toStdWString().c_str()));
        writer->SetConfiguration(configuration);
    }
    controller->AddInstallationObserver(writer.get());
    controller->m_pProxyObserver = proxy.get();
    controller->m_pConfiguration = configuration;
    if (configuration)
        configuration->SetDestination(context.destination);
    controller->AllowAuthorizationDialog(context.guiMode || context.ui);

    std::vector<CAtlString> languages = context.languages;
    if (context.defaultLang)
        languages.push_back(CAtlString(OVLocale::GetCurrentLocaleDirName(true).toStdWString().c_str()));
    if (!languages.empty() && configuration)
        controller->ForceAddedLanguages(languages);
    return GallerySet(context, configuration, controller, writer, downloader, proxy);
}

void CWorkFlow::ApplyApplicationProxy(const ProxyHandlerBase& handler)
{
    QString host = QString::fromWCharArray(handler.m_host.GetString(), handler.m_host.GetLength()).trimmed();
    if (host.isEmpty())
        return;
    const int scheme = host.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        host = host.mid(scheme + 3);
    while (host.endsWith('/'))
        host.chop(1);
    int port = handler.m_port;
    const int colon = host.lastIndexOf(':');
    if (colon > 0 && !host.endsWith(']')) {
        bool ok = false;
        const int given = host.mid(colon + 1).toInt(&ok);
        if (ok && given > 0 && given < 65536)
            port = given;
        host.truncate(colon);
    }
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, host, quint16(port),
        QString::fromWCharArray(handler.m_userName.GetString(), handler.m_userName.GetLength()),
        QString::fromWCharArray(handler.m_password.GetString(), handler.m_password.GetLength()));
    QNetworkProxy::setApplicationProxy(proxy);
}

void CWorkFlow::ReportConfigurationNotLoaded(
    const CCmdLineContext& context, const ConfigurationWrapper* configuration, bool showBox)
{
    CAtlString detail = configuration ? configuration->LoadFailure() : CAtlString();
    if (detail.IsEmpty() && configuration && configuration->IsLoaded())
        detail = configuration->GetGuid()
            + L": the gallery is not installed on this computer (it has no record)";
    if (detail.IsEmpty() && context.configurationPath.IsEmpty())
        detail = L"no -configuration path or -guid gallery_id was given";
    Output::ErrorWithDetail(Output::ConfigurationNotLoaded, detail, showBox);
}

void CWorkFlow::ReportSourceNotFound(const CCmdLineContext& context, GallerySet set, bool showBox)
{
    const CAtlString given
        = context.source.IsEmpty() ? set.get<Configuration>()->GetSource() : context.source;
    Output::ErrorWithDetail(Output::SourceNotFound, set.get<Controller>()->SourceProblem(given), showBox);
}

void CWorkFlow::ReportInstallFailure(const ConfigurationWrapper& configuration, bool showBox)
{
    if (configuration.InstallSavedNoPreferences())
        ReportPreferencesNotSaved(configuration, showBox);
    else
        Output::ErrorWithDetail(Output::ConfigurationNotCopied, configuration.InstallFailure(), showBox);
}

void CWorkFlow::ReportPreferencesNotSaved(const ConfigurationWrapper& configuration, bool showBox)
{
    Output::ErrorWithDetail(Output::PreferencesNotSaved, configuration.SaveFailure(), showBox);
}

bool CWorkFlow::ReportDestinationConflict(
    GallerySet set, const COrvanDirectoryPath& destination, bool showBox)
{
    const CAtlString conflict = set.get<Controller>()->DestinationConflict(destination);
    if (conflict.IsEmpty())
        return false;
    static const char first[] = "The destination cannot be used for this gallery.";
    const QString reason = QString::fromWCharArray(conflict.GetString(), conflict.GetLength());
    Output::Error(QCoreApplication::translate("QObject", first) + QLatin1Char('\n') + reason,
        CAtlStringA((std::string(first) + "\n" + reason.toUtf8().toStdString()).c_str()), showBox);
    return true;
}

void CWorkFlow::PrintUnrecognized(const std::vector<CAtlString>& errors)
{
    if (errors.empty())
        return;
    std::string text = "Errors in parameters:\n";
    for (const CAtlString& error : errors)
        text += "   " + bytes(error) + "\n";
    text += "\n";
    err(text);
}

int CWorkFlow::RepairPermissions(const CCmdLineContext&)
{
    return 0;
}

int CWorkFlow::AutomaticRepair(const CCmdLineContext& context)
{
    return RepairPermissions(context);
}

int FixPermissions(const QString&, const QString&, const QString&, QString)
{
    return 0;
}

bool CWorkFlow::FixUpPermissionsForForcedUser(
    const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    if (!configuration || (!configuration->IsForcedUser() && !context.forceUser))
        return true;
    const COrvanDirectoryPath destination = configuration->GetDestination();
    const std::string path = bytes(destination);
    bool ok = !path.empty();
    DWORD status = 0;
    const CAtlString groupName = GetPreferenceString(
        0, SharedGroupKey, SharedGroupValue, CAtlString(DefaultSharedGroup), &status, CAtlString());
    const CAtlStringA groupText(groupName.GetString());
    const group* found = ok ? ::getgrnam(groupText) : nullptr;
    ok = ok && found;
    if (ok) {
        const gid_t gid = found->gr_gid;
        const CAtlStringA native(destination.GetDirectoryPathString().GetString());
        const int top = ::open(native, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        bool isDirectory = false;
        ok = top >= 0 && shareEntry(top, gid, isDirectory) && isDirectory;
        if (top >= 0)
            ::close(top);
        if (ok) {
            const int folder = ::open(native, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = folder >= 0 && shareTree(folder, gid);
            if (folder >= 0)
                ::close(folder);
        }
    }
    if (!ok)
        err("Failed to modify permissions\n" + path + "\n");
    return ok;
}

bool CWorkFlow::CheckInternetConnection(GallerySet set, CAtlString url, bool showBox)
{
    const boost::shared_ptr<CInstallationController> controller = set.get<Controller>();
    const boost::shared_ptr<ProxyHandler> proxy = set.get<Proxy>();
    for (;;) {
        out("Checking connection to: " + bytes(url) + "\n");
        if (controller->CheckRemoteGalleryProvider(url)) {
            proxy->SavePreferences();
            out("Check succeeded.\n");
            return true;
        }
        controller->AllowAuthorizationDialog(false);
        Output::Error(Output::DownloadFailed, CAtlStringA(url), showBox);
        if (!showBox || proxy->m_host.IsEmpty())
            return false;
        if (!proxy->ShowDialog(nullptr))
            return false;
        ApplyApplicationProxy(*proxy);
    }
}

int CWorkFlow::InstallAll(
    const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    PrintUnrecognized(context.errors);
    RunOutcome outcome;
    GallerySet set = GallerySetFactory(context, configuration);
    set.get<Controller>()->AddInstallationObserver(&outcome);
    if (const int failed = prepareInstall(context, set))
        return failed;
    return runReported(
        context, set, outcome, true,
        [&](StatusCollector* collector) {
            set.get<Writer>()->ClearFailure();
            set.get<Controller>()->RunInstallAll(collector);
            outcome.notShared = !FixUpPermissionsForForcedUser(context, configuration);
        },
        true);
}

int CWorkFlow::InstallSome(
    const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    PrintUnrecognized(context.errors);
    RunOutcome outcome;
    GallerySet set = GallerySetFactory(context, configuration);
    set.get<Controller>()->AddInstallationObserver(&outcome);
    if (const int failed = prepareInstall(context, set))
        return failed;
    std::vector<CAtlString> identifiers;
    if (context.categories.empty()) {
        if (set.get<Controller>()->GetAddedLanguages().empty()) {
            out("Nothing to install\n");
            return 0;
        }
    } else {
        identifiers = resolveAliases(context, *configuration, false, outcome);
    }
    return runReported(
        context, set, outcome, true,
        [&](StatusCollector* collector) {
            set.get<Writer>()->ClearFailure();
            set.get<Controller>()->RunInstallSome(identifiers, collector);
            outcome.notShared = !FixUpPermissionsForForcedUser(context, configuration);
        },
        true);
}

int CWorkFlow::DownloadAll(
    const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    if (!loadedAfterParameterErrors(context, configuration))
        return 1;
    RunOutcome outcome;
    GallerySet set = GallerySetFactory(context, configuration);
    set.get<Controller>()->AddInstallationObserver(&outcome);
    if (const int failed = prepareDownload(context, set, false))
        return failed;
    set.get<Controller>()->ForceAllLanguages();
    return runReported(context, set, outcome, false, [&](StatusCollector* collector) {
        set.get<Controller>()->RunDownloadAll(collector);
        moveCategoryListUp(*configuration);
    });
}

int CWorkFlow::DownloadSome(
    const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    if (!loadedAfterParameterErrors(context, configuration))
        return 1;
    RunOutcome outcome;
    GallerySet set = GallerySetFactory(context, configuration);
    set.get<Controller>()->AddInstallationObserver(&outcome);
    if (const int failed = prepareDownload(context, set, true))
        return failed;
    if (context.categories.empty()) {
        out("nothing to download\n");
        return 1;
    }
    const std::vector<CAtlString> identifiers = resolveAliases(context, *configuration, true, outcome);
    return runReported(context, set, outcome, false, [&](StatusCollector* collector) {
        set.get<Controller>()->RunDownloadSome(identifiers, collector);
        moveCategoryListUp(*configuration);
    });
}

namespace {

const wchar_t* const kUninstallFolder = L"Uninstall";
// Follows the fixed line: the option as the usage text writes it.
const char* const kDestinationHint = "Give the folder with -destination <path>.\n";

UninstallWindows& registeredWindows()
{
    static UninstallWindows windows;
    return windows;
}

// The windows of `uninstallall --ui`: the registered ones, else the
// installer's own question box and its floating progress windows, each
// replacing the one before.
UninstallWindows uninstallWindowsInUse()
{
    UninstallWindows windows = registeredWindows();
    if (windows.IsComplete())
        return windows;
    const auto shown = boost::make_shared<boost::shared_ptr<IProgressWindow>>();
    windows.confirmRemoveAll = [] {
        AfxMessageBoxRequest request;
        request.icon = AfxMessageBoxRequest::Question;
        request.title = Output::GetTranslatedString(Output::Title);
        request.text
            = QCoreApplication::translate("QObject", "Do you want to remove all the installed Galleries?");
        request.buttons = QStringList { QStringLiteral("Yes"), QStringLiteral("No") };
        request.defaultButton = 0;
        return Output::Show(request) == 0;
    };
    windows.showProgress = [shown](const GallerySet& set) -> IGalleryInstallationObserver* {
        *shown = CreateFloatingProgress(set.get<Controller>());
        if (!*shown)
            return nullptr;
        (*shown)->HideCancel();
        return (*shown)->Observer();
    };
    windows.closeProgress = [shown] { shown->reset(); };
    return windows;
}

std::string text(const CAtlStringA& narrow)
{
    return std::string(narrow, size_t(narrow.GetLength()));
}

std::string utf8(const CAtlString& wide)
{
    return QString::fromWCharArray(wide.GetString(), wide.GetLength()).toUtf8().toStdString();
}

// The bytes the path names on disk.
std::string native(const COrvanDirectoryPath& folder)
{
    return text(folder.GetDirectoryPathStringA_UTF8());
}

COrvanDirectoryPath uninstallFolderOf(const COrvanDirectoryPath& folder)
{
    COrvanDirectoryPath uninstall = folder;
    uninstall.AddDirectoryToPath(CAtlString(kUninstallFolder));
    return uninstall;
}

// The folder's own name with every link resolved; empty when it has none.
std::string realFolder(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// Deletes one entry whose folder lies inside root as the file system sees
// both. A link goes as a link; a real folder never goes here.
bool removeInside(const COrvanDirectoryPath& root, const COrvanFilePath& file)
{
    if (!root.ContainsRealPath(file.GetDirectoryPath()))
        return false;
    const CAtlStringA path = file.GetFilePathStringA_UTF8();
    struct stat st;
    if (::lstat(path, &st) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode))
        return false;
    return ::unlink(path) == 0 || errno == ENOENT;
}

// Whether the manifest names nothing any more; one that does not read is
// not taken for empty.
bool namesNothing(const COrvanFilePath& manifest)
{
    CGalleryManifest* gallery = nullptr;
    if (FAILED(CGalleryManifest::CreateInstance(&gallery)))
        return false;
    const HRESULT hr = gallery->Open(manifest.GetFilePathString().GetString(), nullptr, false);
    const bool empty
        = SUCCEEDED(hr) && (!gallery->GetOrganizations() || gallery->GetOrganizations()->GetCount() == 0);
    gallery->Dispose();
    CGalleryManifest::DeleteInstance(&gallery);
    return empty;
}

// What the engine's uninstall run leaves of a gallery: its manifest, once it
// names nothing (a folder that held a gallery before keeps it, saved
// without the set's entries), and the set's leftovers in its "Uninstall"
// folder; the records of collections still there stay.
void removeManifestAndLeftovers(const COrvanDirectoryPath& folder)
{
    const COrvanFilePath manifest = folder.CreateFilePath(CAtlString(CGallery::ImsManifestXml));
    if (namesNothing(manifest)) {
        removeInside(folder, manifest);
        removeInside(folder, COrvanFilePath(manifest.GetFilePathString() + L".gz"));
    }
    const COrvanDirectoryPath uninstall = uninstallFolderOf(folder);
    if (!folder.ContainsRealPath(uninstall))
        return;
    CAtlArray<COrvanFilePath> copies;
    uninstall.FindFilesInDirectory(CAtlString(L"imsmanifest*.xml.gz"), copies);
    for (size_t i = 0; i < copies.GetCount(); ++i) {
        const CAtlString gz = copies[i].GetFilePathString();
        const COrvanFilePath xml(gz.Left(gz.GetLength() - 3));
        struct stat st;
        if (::lstat(xml.GetFilePathStringA_UTF8(), &st) != 0)
            removeInside(folder, copies[i]);
    }
    removeInside(folder, uninstall.CreateFilePath(CAtlString(CGalleryInstallation::GalleryCategoriesXml)));
    removeInside(folder, uninstall.CreateFilePath(Defaults::KNOWN_LANGUAGES_FILE));
}

// Removes the folders below fd that hold nothing or only such folders, as
// the engine leaves its category folders behind; true when fd's folder is
// left empty. Links and files stay, and no link is followed.
bool pruneEmptyFolders(int fd)
{
    const int listFd = ::dup(fd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return false;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    bool empty = true;
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const bool subEmpty = sub >= 0 && pruneEmptyFolders(sub);
            if (sub >= 0)
                ::close(sub);
            if (subEmpty && ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0)
                continue;
        }
        empty = false;
    }
    return empty;
}

// Removes the emptied "Uninstall" folder and destination, then the emptied
// parents strictly below the installer's top folder as the file system
// names them; a destination elsewhere loses no parent, and no link below
// the destination is taken for a folder.
void removeEmptiedFolders(const COrvanDirectoryPath& destination)
{
    struct stat st;
    const std::string uninstall = native(uninstallFolderOf(destination));
    if (::lstat(uninstall.c_str(), &st) == 0 && (!S_ISDIR(st.st_mode) || ::rmdir(uninstall.c_str()) != 0))
        return;
    const std::string folder = native(destination);
    if (folder.empty() || ::lstat(folder.c_str(), &st) != 0)
        return;
    // A destination the user named through a link to its folder is pruned
    // in that folder; links inside it are still never followed, and the
    // link and its folder stay.
    const bool throughLink = S_ISLNK(st.st_mode);
    if (!throughLink && !S_ISDIR(st.st_mode))
        return;
    const int fd
        = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW));
    const bool empty = fd >= 0 && pruneEmptyFolders(fd);
    if (fd >= 0)
        ::close(fd);
    if (!empty || throughLink)
        return;
    std::string current = realFolder(folder);
    if (current.empty() || ::rmdir(folder.c_str()) != 0)
        return;
    const std::string top = realFolder(native(COrvanDirectoryPath(Defaults::GetOrvanPath())));
    if (top.empty() || top == "/")
        return;
    for (;;) {
        const size_t slash = current.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return;
        current.erase(slash);
        if (current.size() <= top.size() || current.compare(0, top.size(), top) != 0
            || current[top.size()] != '/')
            return;
        if (::rmdir(current.c_str()) != 0)
            return;
    }
}

// Whether folder holds nothing an uninstall could remove: no manifest and
// no records, as a set registered on an empty folder leaves it.
bool holdsNoGallery(const COrvanDirectoryPath& folder)
{
    const COrvanFilePath manifest = folder.CreateFilePath(CAtlString(CGallery::ImsManifestXml));
    struct stat st;
    if (::lstat(manifest.GetFilePathStringA_UTF8(), &st) == 0
        || ::lstat(CAtlStringA(manifest.GetFilePathStringA_UTF8() + ".gz"), &st) == 0)
        return false;
    const std::string records = native(uninstallFolderOf(folder));
    DIR* dir = ::opendir(records.c_str());
    if (!dir)
        return errno == ENOENT;
    bool empty = true;
    while (empty) {
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        empty = name == "." || name == "..";
    }
    ::closedir(dir);
    return empty;
}

bool isPlainFile(const COrvanFilePath& file)
{
    struct stat st;
    return ::lstat(file.GetFilePathStringA_UTF8(), &st) == 0 && S_ISREG(st.st_mode);
}

// Why an uninstall whose run named no item failed: the gallery's records
// did not read.
std::string unreadGallery(const COrvanDirectoryPath& folder)
{
    const COrvanFilePath list
        = uninstallFolderOf(folder).CreateFilePath(CAtlString(CGalleryInstallation::GalleryCategoriesXml));
    if (!isPlainFile(list))
        return text(list.GetFilePathStringA_UTF8()) + " is missing: what the set installed is not known";
    return text(list.GetFilePathStringA_UTF8()) + " or "
        + text(folder.CreateFilePath(CAtlString(CGallery::ImsManifestXml)).GetFilePathStringA_UTF8())
        + " does not read";
}

// The clean-up of a broken set; deletes only with allowCleanup, and only in
// a folder that is proven to be the set's. True only when the set's data
// files are gone, so that it can be installed again: a set left broken (not
// asked to clean, a folder not its own, a file that stayed) is false.
bool cleanUpBrokenSet(const ConfigurationWrapper& configuration, bool remove)
{
    const COrvanDirectoryPath destination = configuration.GetDestination();
    if (!CInstallationController::HoldsGalleryOf(destination, configuration.GetGuid())) {
        err("\tFolder not recognised as this gallery's, nothing removed.\n");
        return false;
    }
    const bool inUninstall
        = Cleanup(uninstallFolderOf(destination), CAtlString(L"*.xml"), remove, destination);
    const bool xml = Cleanup(destination, CAtlString(L"*.xml"), remove, destination);
    const bool items = Cleanup(destination, CAtlString(L"*.galleryitem"), remove, destination);
    if (inUninstall && xml && items) {
        out(remove ? "\tCleanup complete. Try installing the gallery again.\n"
                   : "\tRun with --allowcleanup to fix, or remove data files manually.\n");
    } else if (remove) {
        err("\tCleanup failed. Try again or remove data files manually.\n");
        return false;
    } else {
        out("\tRun with --allowcleanup to fix, or remove data files manually.\n");
    }
    return remove;
}

} // namespace

bool Cleanup(const COrvanDirectoryPath& folder, const CAtlString& pattern, bool remove,
    const COrvanDirectoryPath& within)
{
    out(std::string("\t") + (remove ? "Removing " : "Will remove ") + "\"" + utf8(pattern) + "\" from \""
        + native(folder) + "\"\n");
    if (!remove)
        return true;
    if (within.ContainsRealPath(folder) && CDirectoryManipulator::RemoveFilesFromDirectory(folder, pattern))
        return true;
    err("\tFailed. Please remove it manually.\n");
    return false;
}

void CWorkFlow::SetUninstallWindows(const UninstallWindows& windows)
{
    registeredWindows() = windows;
}

bool CWorkFlow::UninstallImpl(GallerySet set, IGalleryInstallationObserver* observer, bool showBox)
{
    const CCmdLineContext context = set.get<Context>();
    const boost::shared_ptr<ConfigurationWrapper> configuration = set.get<Configuration>();
    const boost::shared_ptr<CInstallationController> controller = set.get<Controller>();
    if (!configuration || !configuration->ReadGalleryPreferences()) {
        ReportConfigurationNotLoaded(context, configuration.get(), showBox);
        return false;
    }
    if (!configuration->IsRemote() || context.remote) {
        const COrvanDirectoryPath destination = controller->GetDestination();
        // A folder that is gone holds nothing to remove; it is not made
        // again only to be tested.
        // Nor does one the set was only registered on.
        if (destination.DirectoryExists() && !holdsNoGallery(destination)) {
            if (!destination.CanDirectoryBeWrittenTo()) {
                Output::Error(Output::DestinationNotWritable,
                    CAtlStringA(destination.GetDirectoryPathString()), showBox);
                return false;
            }
            // A folder another set's install took over: its list names that
            // set's categories, which this uninstall would remove.
            CAtlString refusal
                = CInstallationController::ForeignCategoryList(destination, configuration->GetGuid());
            // A record that does not read would leave its collection's items
            // where nothing removes them once the set is forgotten: nothing
            // goes, and the set stays for a run after a new install.
            if (refusal.IsEmpty())
                refusal = CInstallationController::UnreadableRecord(destination, configuration->GetGuid());
            if (!refusal.IsEmpty()) {
                const std::string text = "Failed:\n   " + utf8(refusal) + "; nothing was removed";
                Output::Error(QString::fromStdString(text), CAtlStringA(text.c_str()), showBox);
                return false;
            }
            StatusCollector collector;
            collector.Attach(observer);
            set.get<Writer>()->ClearFailure();
            RunOutcome outcome;
            bool succeeded = false;
            const COrvanDirectoryPath folder = controller->RunUninstall(&collector, succeeded);
            outcome.failed = !succeeded;
            if (!succeeded)
                outcome.cause = unreadGallery(folder);
            // Content that is still there keeps its manifest, records and
            // configuration, so that the uninstall can be tried again.
            if (runResult(collector, outcome, *set.get<Writer>(), showBox) != 0)
                return false;
            removeManifestAndLeftovers(folder);
            removeEmptiedFolders(folder);
        }
    }
    if (!context.keepConfigs)
        configuration->Uninstall();
    out(text(Output::GetString(Output::UninstallComplete)) + "\n");
    return true;
}

int CWorkFlow::Uninstall(
    const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    if (!loadedAfterParameterErrors(context, configuration))
        return 1;
    GallerySet set = GallerySetFactory(context, configuration);
    CLIProgress progress;
    progress.verbose = context.verbose;
    return UninstallImpl(set, &progress, false) ? 0 : 1;
}

int CWorkFlow::UninstallAll(const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper>)
{
    PrintUnrecognized(context.errors);
    CAtlArray<CGalleryExtensionInfo> records;
    CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::TeamContentExtensionType, records);
    // The exit code says whether every set went, as callers read it.
    bool everySet = true;
    if (records.GetCount() > 0) {
        const UninstallWindows windows = uninstallWindowsInUse();
        const bool confirmed = !context.ui || windows.confirmRemoveAll();
        if (confirmed) {
            bool ok = true;
            for (size_t i = 0; i < records.GetCount(); ++i) {
                const auto configuration = boost::make_shared<ConfigurationWrapper>();
                if (!configuration->ReadFromPreferences(records[i].m_name))
                    continue;
                GallerySet set = GallerySetFactory(context, configuration);
                // Every set is tried, also after one failed.
                if (context.ui) {
                    ok = UninstallImpl(set, windows.showProgress(set), true) && ok;
                } else {
                    CLIProgress progress;
                    progress.verbose = context.verbose;
                    ok = UninstallImpl(set, &progress, false) && ok;
                }
            }
            if (context.ui && windows.closeProgress)
                windows.closeProgress();
            if (ok)
                CDirectoryManipulator::RemoveDirectoryAndContents(
                    COrvanDirectoryPath(Defaults::GetConfigurationPath()));
            everySet = ok;
        }
    }
    DeletePreference(kSystemScope,
        CGallery::PreferencesPath + L"\\" + CGalleryExtensionInfo::TeamContentExtensionType,
        CAtlString(L"deinclified"), CGallery::PreferenceFile);
    DeletePreference(
        kSystemScope, CGallery::PreferencesPath, CAtlString(L"OnlineMarketplace"), CGallery::PreferenceFile);
    const bool associations = FileAssociation().Remove();
    return associations && everySet ? 0 : 1;
}

int CWorkFlow::Register(const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    PrintUnrecognized(context.errors);
    AutomaticRepair(context);
    GallerySet set = GallerySetFactory(context, configuration);
    if (context.remote) {
        if (configuration)
            configuration->SetInstalledPath(CAtlString());
    } else {
        const CAtlString program(QCoreApplication::applicationFilePath().toStdWString().c_str());
        if (!FileAssociation().Register(L"\"" + program + L"\"")) {
            Output::Error(Output::AssociationsNotRegistered, context.ui);
            return 1;
        }
    }
    if (!configuration || !configuration->IsLoaded()) {
        if (context.configurationPath.IsEmpty())
            return 0;
        ReportConfigurationNotLoaded(context, configuration.get(), context.ui);
        return 1;
    }
    if (!configuration->ReadGalleryPreferences())
        configuration->InitializeDefaultGalleryPreferences();
    if (context.forceDest && !context.destination.IsEmpty()) {
        if (ReportDestinationConflict(set, COrvanDirectoryPath(context.destination), context.ui))
            return 1;
        configuration->SetDestination(context.destination);
    }
    ConfigurationWrapper::InstallRun run(*configuration);
    if (!configuration->Install(context.remote, context.forceUser)) {
        ReportInstallFailure(*configuration, context.ui);
        return 1;
    }
    if (!configuration->SaveGalleryPreferences(context.remote, context.forceUser)) {
        ReportPreferencesNotSaved(*configuration, context.ui);
        return 1;
    }
    run.Keep();
    CDirectoryManipulator::CreateDirectory(configuration->GetDestination());
    return FixUpPermissionsForForcedUser(context, configuration) ? 0 : 1;
}

int CWorkFlow::TeamContent(const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper>)
{
    PrintUnrecognized(context.errors);
    if (context.destination.IsEmpty()) {
        err("--destination is not provided\n" + std::string(kDestinationHint));
        return 1;
    }
    const CAtlString manifest = CGallery::StandardizePath(
        COrvanDirectoryPath(context.destination).CreateFilePath(CAtlString(CGallery::ImsManifestXml)), true);
    CAtlArray<CGalleryExtensionInfo> records;
    CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::TeamContentExtensionType, records);
    for (size_t i = 0; i < records.GetCount(); ++i)
        if (records[i].m_manifestPath == manifest)
            return 0;
    CGalleryExtensionInfo record;
    record.m_type = CGalleryExtensionInfo::TeamContentExtensionType;
    record.m_name = CGallery::NewGuid();
    record.m_manifestPath = manifest;
    if (record.SetPreferences() != S_OK) {
        Output::ErrorWithDetail(
            Output::PreferencesNotSaved, CAtlString(LastPreferenceSaveFailure()), context.ui);
        return 1;
    }
    return 0;
}

int CWorkFlow::MyContent(const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper>)
{
    PrintUnrecognized(context.errors);
    if (context.destination.IsEmpty()) {
        err("--destination is not provided\n" + std::string(kDestinationHint));
        return 1;
    }
    // Joined as this system names files, as --teamcontent joins it: a
    // backslash would be part of the file's name here.
    const CAtlString manifest = CGallery::StandardizePath(
        COrvanDirectoryPath(context.destination).CreateFilePath(CAtlString(CGallery::ImsManifestXml)), true);
    const LONG written = WritePreferenceString(kSystemScope, CGallery::PreferencesPath,
        CAtlString(L"DefaultManifest"), manifest, CGallery::PreferenceFile);
    if (written != 0)
        Output::ErrorWithDetail(
            Output::PreferencesNotSaved, CAtlString(LastPreferenceSaveFailure()), context.ui);
    return int(written);
}

int CWorkFlow::Repair(const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper>)
{
    // Parameter errors are not printed here.
    int result = AutomaticRepair(context);
    out("Detecting corrupted galleries...\n\n");
    CAtlArray<CGalleryExtensionInfo> records;
    CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::TeamContentExtensionType, records);
    for (size_t i = 0; i < records.GetCount(); ++i) {
        const CGalleryExtensionInfo record = records[i];
        out("Verifying integrity: " + utf8(record.m_name) + "\n");
        const auto configuration = boost::make_shared<ConfigurationWrapper>();
        if (!configuration->ReadFromPreferences(record.m_name)) {
            err("\tCan't read configuration, skipping.\n\n");
            continue;
        }
        if (configuration->IsRemote()) {
            out("\tRegistered as remote, skipping.\n\n");
            continue;
        }
        out("\tData: " + native(configuration->GetDestination())
            + "\n\tConfiguration: " + native(configuration->GetDirectory()) + "\n");
        const bool exists = COrvanFilePath(record.m_manifestPath).FileExists();
        CInstallationController controller;
        controller.m_pConfiguration = configuration;
        // What reads is not yet whole: text that is no manifest, a cut one or
        // another gallery's lacks what the set's records name.
        CAtlArray<CAtlString> missing;
        if (exists && controller.ReadGalleryState(nullptr)
            && CGalleryInstallation::GetMissingItems(configuration->GetDestination(), missing) == S_OK
            && CInstallationController::UnreadableRecord(
                configuration->GetDestination(), configuration->GetGuid())
                   .IsEmpty()) {
            out("\tVerified.\n");
        } else {
            err("\tFailed to read gallery.\n");
            // A set left broken fails the run: callers go by the exit code.
            if (!cleanUpBrokenSet(*configuration, context.allowCleanup))
                result = 1;
        }
        out("\n");
    }
    return result;
}
