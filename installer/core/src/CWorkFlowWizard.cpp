/*
 * Runs the installer's interactive paths and its plain-text answers. Normal offers a self-update,
 * repairs, finds a configuration by argument, opened file or chooser, and then hands over to
 * NormalImpl; WaitForCD reaches the same body once a source folder is found. NormalImpl works in a
 * fixed order: preferences, destination, licence, install, source, main window, state, write
 * check. A GallerySet carries the context, configuration, controller and proxy between these
 * steps, and the windows come from WorkFlowWindows as callbacks that may be empty, so they are
 * tested before use.
 */
#include "AfxMessageBox.h"
#include "BuildInfo.h"
#include "CCmdLineContext.h"
#include "CInstallationController.h"
#include "CSelfUpdate.h"
#include "CWorkFlow.h"
#include "ChildEnvironment.h"
#include "ConfigurationWrapper.h"
#include "ConsoleWrite.h"
#include "Defaults.h"
#include "IProgressWindow.h"
#include "IWizardMainWindow.h"
#include "Output.h"
#include "ProxyHandler.h"
#include "WaitWithQtEvents.h"
#include "WorkFlowParts.h"
#include "WorkFlowWindows.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <boost/make_shared.hpp>
#include <string>
#include <unistd.h>

using NGallerySet::CCmdLineContext;

namespace {

// Goes to the descriptor rather than through a C++ stream and adds no newline, so callers put
// their own line ends into the text.
void wizardOut(const std::string& text)
{
    WriteWhole(STDOUT_FILENO, text.data(), text.size());
}

// The length is passed explicitly, so the conversion does not depend on a terminating null.
QString qt(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength());
}

// Both paths are optional: SelfUpdate leaves the updater's own setting alone where one of them is
// empty.
struct SelfUpdateFiles {
    CAtlString description;
    CAtlString publicKey;
};

SelfUpdateFiles& selfUpdateFiles()
{
    // Built on first use and then shared by SetSelfUpdateFiles, which writes it, and SelfUpdate,
    // which reads it. Values set after SelfUpdate has run no longer affect that check.
    static SelfUpdateFiles files;
    return files;
}

// A box of the installer's title with the given buttons; the index of the
// clicked one, or -1.
int showBox(AfxMessageBoxRequest::Icon icon, const QString& text, const QStringList& buttons)
{
    AfxMessageBoxRequest request;
    request.icon = icon;
    request.title = Output::GetTranslatedString(Output::Title);
    request.text = text;
    request.buttons = buttons;
    // Index 0 is the first button. The callers that look at the answer offer a single OK, so 0
    // means agreed and a closed box, -1, means declined.
    request.defaultButton = 0;
    return Output::Show(request);
}

const QString& okButton()
{
    static const QString ok = QStringLiteral("OK");
    return ok;
}

// The request to park for the updated program: the proxy password never
// reaches the preferences, in whatever form the parser read it.
QStringList parkedArguments(const CCmdLineContext& context)
{
    QStringList kept = context.GetArgumentsWithoutPassword();
    // Opened files are held in a list of their own, so they are appended as plain arguments;
    // otherwise the updated program would start without them.
    for (const CAtlString& file : context.openedFiles)
        kept << QString::fromWCharArray(file.GetString(), file.GetLength());
    return kept;
}

// Reads the installed state behind the window's reading dialog, which stays
// up at least minimum milliseconds so that it never just flickers.
bool readBehindDialog(CInstallationController& controller, IWizardMainWindow& window, int minimum)
{
    // Started before the read so that the read counts towards the minimum: with 1000 and a read of
    // 300 ms, about 700 ms remain to wait.
    WaitWithQtEvents least(minimum);
    IGalleryInstallationObserver* observer = window.ShowReadProgress();
    // The result is kept rather than returned at once, so the dialog is hidden after a failed read
    // too.
    const bool read = controller.ReadGalleryState(observer);
    least.Wait();
    window.HideReadProgress();
    return read;
}

// A configuration folder or a collection file.
bool readConfiguration(ConfigurationWrapper& configuration, const CAtlString& path)
{
    const COrvanDirectoryPath folder(path);
    // A path that does not exist also falls through to ReadFromFile, which then fails and leaves
    // the reason for LoadFailure.
    if (folder.DirectoryExists())
        return configuration.ReadFromDir(folder);
    return configuration.ReadFromFile(path);
}

} // namespace

void CWorkFlow::SetSelfUpdateFiles(const CAtlString& description, const CAtlString& publicKey)
{
    // Both values are replaced together; passing an empty string drops an earlier one.
    selfUpdateFiles().description = description;
    selfUpdateFiles().publicKey = publicKey;
}

// Turns the build identifier into one printable line. An identifier of "[:7.1]" loses the bracket
// at the end, then the two leading characters, and gives "Mosaiq. Version: 7.1"; one with nothing
// left gives just the label. The line end is part of the result.
CAtlStringA CWorkFlow::GetVersionInformation()
{
    std::string id = buildVersion();
    // The empty test comes first because back() must not be called on an empty string, which an
    // identifier made only of these characters would become.
    while (!id.empty() && (id.back() == ':' || id.back() == ']'))
        id.pop_back();
    size_t start = 0;
    while (start < id.size() && (id[start] == '[' || id[start] == ':'))
        ++start;
    id.erase(0, start);
    const std::string maker = "Orvan Technologies";
    // The search resumes one character further on, just past the blank that replaced the name, so
    // it moves forward with each replacement.
    for (size_t at = id.find(maker); at != std::string::npos; at = id.find(maker, at + 1))
        id.replace(at, maker.size(), " ");
    // One blank between the label and the number, however the identifier
    // spaced the maker's name.
    const size_t number = id.find_first_not_of(' ');
    id = number == std::string::npos ? std::string() : " " + id.substr(number);
    return CAtlStringA(("Mosaiq. Version:" + id + "\n").c_str());
}

void CWorkFlow::PrintUsage()
{
    static const char* const lines[] = {
        "Usage:",
        "Common options:",
        "\t[<-overrideproxy> [-proxy proxyhost:port]] [-username name] [-password pass] [-verbose]",
        "GUI:",
        "\t[-source path] {common options} [-authorized]",
        "Install everything:",
        "\t--installall [-destination path] <-source path | -allowdownload> <-configuration path | -guid "
        "gallery_id> [-remote] {common options}",
        "Install selected:",
        "\t--installsome [-destination path] <-source path | -allowdownload> [-remote] <-configuration path "
        "| "
        "-guid gallery_id> <-c alias1 [-c alias2 ...]> {common options}",
        "Create full local source:",
        "\t--downloadall <-destination path> <-configuration path | -guid gallery_id> [-source url] {common "
        "options}",
        "Create partial local source:",
        "\t--downloadsome <-destination path> <-configuration path | -guid gallery_id> [-source url] <-c "
        "alias1 "
        "[-c alias2 ...]> {common options}",
        "Uninstall:",
        "\t--uninstall <-configuration path | -guid gallery_id>]",
        "Register with Scrivlet:",
        "\t--register [-destination path] [-configuration path] [-remote]",
        "Attempt repairing corrupted gallery:",
        "\t--repair",
    };
    // The usage is joined into one string and written with a single call, starting with an empty
    // line that sets it off from what was printed before.
    std::string text = "\n";
    for (const char* line : lines)
        text += std::string(line) + "\n";
    wizardOut(text);
}

int CWorkFlow::Version(const CCmdLineContext&, boost::shared_ptr<ConfigurationWrapper>)
{
    // GetVersionInformation already ends its line, so the newline added here leaves an empty line
    // after it.
    wizardOut(std::string(GetVersionInformation().GetString()) + "\n");
    return 0;
}

// Shows the version, then the arguments that were not understood, then the usage. The result is
// non-zero even when the user asked for help; used as a process exit status, POSIX would keep its
// low eight bits, 666 - 512 = 154.
int CWorkFlow::Usage(const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper>)
{
    wizardOut(std::string(GetVersionInformation().GetString()) + "\n");
    PrintUnrecognized(context.errors);
    PrintUsage();
    return 666;
}

// True means the updated program has been started and the caller must stop; any other outcome is
// false, and the installer carries on as it is. The tests run from cheap to costly: the policy,
// the local description, the remote one, the user's consent and only then the download.
bool CWorkFlow::SelfUpdate(GallerySet set)
{
    if (!CUpdateXmlReader::ShouldAccessInternet(1))
        return false;
    CSelfUpdate updater(CAtlString(L"Mosaiq.xml"));
    const SelfUpdateFiles& files = selfUpdateFiles();
    if (!files.description.IsEmpty())
        updater.m_localXmlPath = files.description;
    if (!files.publicKey.IsEmpty())
        updater.SetPublicKeyPath(files.publicKey);
    // The check and the download go through the set's own downloader instead of a second one.
    updater.m_downloader = set.get<Downloader>();

    // The local description is read before the network is touched, as its m_noUpdates can end the
    // check here.
    if (!updater.ReadLocalXml() || updater.m_noUpdates)
        return false;
    // The check must never keep the installer from starting: it goes on
    // without the update, and says why.
    if (!updater.ReadRemoteXml()) {
        const QByteArray reason = updater.ErrorString().toUtf8();
        Output::Error(QString(),
            CAtlStringA("The update check failed; going on without it: ") + reason.constData(), false);
        return false;
    }
    if (!updater.IsUpdateAvailable())
        return false;
    if (showBox(AfxMessageBoxRequest::Question, Output::GetTranslatedString(Output::UpdateAvailable),
            QStringList { okButton() })
        != 0)
        return false;
    // Only a download whose signature verified against the installed key
    // comes back as true.
    if (!updater.DownloadUpdate()) {
        Output::ErrorWithDetail(Output::UpdateDownloadFailed, CAtlString(updater.ErrorString()), false);
        showBox(AfxMessageBoxRequest::Warning, Output::GetTranslatedString(Output::UpdateDownloadFailed),
            QStringList { okButton() });
        return false;
    }

    // An empty path means there is nothing to start, so this returns before any request is parked.
    const QString program = qt(updater.m_downloadedFile);
    if (program.isEmpty())
        return false;
    // Parked before the start, because the new program may look for its request as soon as it
    // runs. If the start fails, the request is taken back below.
    CCmdLineContext::PushArguments(parkedArguments(set.get<Context>()));
    // The argument the update was signed with, never the description's own.
    QStringList arguments;
    const QString given = updater.GetVerifiedArgument();
    if (!given.isEmpty())
        arguments << given;
    // The program itself, no shell in between, with none of this process's
    // environment that could load code into it or pick its files; the
    // system root goes on, as the update runs for the same user.
    QProcessEnvironment environment = ChildEnvironment::ForUserProgram();
    // qgetenv gives an empty array for an unset variable as well as for an empty one; neither is
    // passed on.
    const QByteArray systemRoot = qgetenv(Defaults::SYSTEM_ROOT_VARIABLE);
    if (!systemRoot.isEmpty())
        environment.insert(
            QString::fromLatin1(Defaults::SYSTEM_ROOT_VARIABLE), QFile::decodeName(systemRoot));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    // Detached, so that the update outlives this process, which is about to end.
    if (!process.startDetached()) {
        // Nobody will take the parked request: it must not surprise a later start.
        QStringList dropped;
        CCmdLineContext::PopArguments(dropped);
        return false;
    }
    // exit only tells a running event loop to stop and then returns here, so it is the true result
    // that makes Normal leave without opening the wizard.
    QCoreApplication::exit(0);
    return true;
}

// Makes a progress window without a parent. The result is null when no window factory is
// registered or the factory makes none, so callers have to test it.
boost::shared_ptr<IProgressWindow> CreateFloatingProgress(
    boost::shared_ptr<CInstallationController> controller)
{
    const WorkFlowWindows windows = WorkFlowWindows::Get();
    if (!windows.progressWindow)
        return boost::shared_ptr<IProgressWindow>();
    boost::shared_ptr<IProgressWindow> window = windows.progressWindow(controller, nullptr);
    if (!window)
        return window;
    // The offset counts from the primary screen's own corner: with a screen that begins at (1920,
    // 0) the window opens at (1970, 50).
    QPoint corner(50, 50);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        corner += screen->geometry().topLeft();
    window->ShowNormalAt(corner);
    return window;
}

// Returns 0 when an update takes over or no set is chosen, and otherwise what NormalImpl returns.
// A configuration that cannot be read is reported but does not end the run; the chooser is offered
// next.
int CWorkFlow::Normal(const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    PrintUnrecognized(context.errors);
    if (!configuration)
        configuration = boost::make_shared<ConfigurationWrapper>();
    // The set is built before anything is loaded. The reading and the chooser below fill this same
    // configuration object, which NormalImpl then takes from the set.
    GallerySet set = GallerySetFactory(context, configuration);
    if (SelfUpdate(set))
        return 0;
    AutomaticRepair(context);

    if (!configuration->IsLoaded()) {
        if (!context.configurationPath.IsEmpty())
            ReportConfigurationNotLoaded(context, configuration.get(), true);
        // One file is tried at most: the first named on the command line, or else the first opened
        // one.
        CAtlString file;
        if (!context.files.empty())
            file = context.files.front();
        else if (!context.openedFiles.empty())
            file = context.openedFiles.front();
        if (!file.IsEmpty() && !readConfiguration(*configuration, file))
            ReportConfigurationNotLoaded(context, configuration.get(), true);
    }
    if (!configuration->IsLoaded()) {
        const WorkFlowWindows windows = WorkFlowWindows::Get();
        // The lambda holds context by reference, so the chooser may call it only while this method
        // is running.
        const WorkFlowWindows::UninstallOperation uninstall
            = [&context](boost::shared_ptr<ConfigurationWrapper> chosen, bool showBox, QWidget* parent) {
                  return UninstallWrapper(context, chosen, showBox, parent);
              };
        // Having no chooser counts like a cancelled one: the run ends with 0 and nothing is
        // installed.
        if (!windows.chooseGallery || windows.chooseGallery(configuration, uninstall) == 0)
            return 0;
    }
    return NormalImpl(set);
}

// The wizard body shared by Normal and WaitForCD. It needs a loaded configuration and returns 1
// when a step fails, 0 when the licence is declined or the window has been closed.
int CWorkFlow::NormalImpl(GallerySet set)
{
    const CCmdLineContext& context = set.get<Context>();
    const boost::shared_ptr<ConfigurationWrapper> configuration = set.get<Configuration>();
    const boost::shared_ptr<CInstallationController> controller = set.get<Controller>();
    const boost::shared_ptr<ProxyHandler> proxy = set.get<Proxy>();
    // In the wizard somebody is there to type proxy credentials.
    proxy->m_promptAllowed = true;
    if (!configuration || !configuration->IsLoaded())
        return 1;

    // The stored record keeps the destination of earlier runs; without one
    // this is the set's first run, which shows its licence.
    const bool firstRun = !configuration->ReadGalleryPreferences();
    // Without a record the defaults supply the destination and the rest, and must do so before the
    // command line overrides them.
    if (firstRun)
        configuration->InitializeDefaultGalleryPreferences();
    // Comes after the preferences, so that the command line wins over the recorded destination,
    // and before Install, which saves the record.
    if (!context.destination.IsEmpty()) {
        if (ReportDestinationConflict(set, COrvanDirectoryPath(context.destination), true))
            return 1;
        configuration->SetDestination(context.destination);
    }
    const WorkFlowWindows windows = WorkFlowWindows::Get();
    // A licence of nothing but white space counts as none. The question comes before Install, so
    // declining leaves no local copy or record behind.
    if (firstRun && !configuration->GetLicense().trimmed().isEmpty()) {
        // Nothing is installed without an accepted licence.
        if (!windows.showLicense || windows.showLicense(configuration) == 0)
            return 0;
    }

    // Created before Install and kept only after the state has been read and the destination found
    // writable; the early returns in between leave the run unkept.
    ConfigurationWrapper::InstallRun run(*configuration);
    if (!configuration->Install(context.remote, context.forceUser)) {
        ReportInstallFailure(*configuration, true);
        return 1;
    }

    bool available = true;
    // A source given on the command line is binding: if it cannot be used, the run ends instead of
    // trying the recorded or the default one.
    if (!context.source.IsEmpty()) {
        if (!controller->SetSource(context.source)) {
            ReportSourceNotFound(context, set, true);
            return 1;
        }
    } else if (!controller->SetSource(configuration->GetSource())) {
        if (!CUpdateXmlReader::ShouldAccessInternet(1))
            showBox(AfxMessageBoxRequest::Warning,
                QCoreApplication::translate("QObject", "Internet access is disabled by administrator."),
                QStringList { okButton() });
        // GetDefaultSource is empty when internet access is disabled, so that case skips the
        // connection check and goes straight to the offline question.
        const CAtlString server = configuration->GetDefaultSource();
        if (!server.IsEmpty() && CheckInternetConnection(set, server, true)) {
            // The controller fell back to the server already.
        } else if (controller->CanWorkOffline()) {
            // Working offline goes on with no source at all; available tells the window about it
            // below.
            controller->m_strSource.Empty();
            available = false;
        } else {
            ReportSourceNotFound(context, set, true);
            return 1;
        }
    }

    if (!windows.mainWindow)
        return 1;
    // The window gets a plain pointer to the proxy handler. The local proxy keeps that object
    // alive, and the window, declared later, is destroyed before it.
    std::unique_ptr<IWizardMainWindow> window = windows.mainWindow(controller, configuration, proxy.get());
    if (!window)
        return 1;
    window->SetSourceAvailable(available);
    controller->AddInstallationObserver(window->InstallationObserver());

    if (!readBehindDialog(*controller, *window, 1000))
        return 1;
    // Must follow the read, because the check asks the controller whether the gallery is empty.
    if (!EnsureWritableDestination(set, *window))
        return 1;
    // From here on the installation stays, whatever the user does in the window.
    run.Keep();
    window->Exec();
    controller->SaveKnownLanguages();
    FixUpPermissionsForForcedUser(context, configuration);
    return 0;
}

// True means the wizard may go on. Only an empty gallery can be moved to another folder; one with
// content has its files at the old place, so the user is told and the run ends.
bool CWorkFlow::EnsureWritableDestination(GallerySet set, IWizardMainWindow& window)
{
    const boost::shared_ptr<CInstallationController> controller = set.get<Controller>();
    const COrvanDirectoryPath destination = controller->GetDestination();
    if (WorkFlowWindows::CheckWritePermissions(destination.GetDirectoryPathString()))
        return true;
    const bool empty = controller->IsGalleryEmpty();
    QString text = Output::GetTranslatedString(
        Output::DestinationNotWritable, destination.GetDirectoryPathStringA_UTF8());
    if (!empty) {
        showBox(AfxMessageBoxRequest::Critical, text, QStringList { okButton() });
        return false;
    }
    text += QLatin1Char('\n') + Output::GetTranslatedString(Output::SelectAnotherDirectory);
    if (showBox(AfxMessageBoxRequest::Question, text, QStringList { okButton() }) != 0)
        return false;
    return EmergencySelectGalleryLocation(set, window);
}

// Lets the user pick a new folder for an empty gallery. False when no folder is chosen or the
// record cannot be saved, and NormalImpl then ends with 1.
bool CWorkFlow::EmergencySelectGalleryLocation(GallerySet set, IWizardMainWindow& window)
{
    const CCmdLineContext& context = set.get<Context>();
    const boost::shared_ptr<ConfigurationWrapper> configuration = set.get<Configuration>();
    const boost::shared_ptr<CInstallationController> controller = set.get<Controller>();
    const WorkFlowWindows windows = WorkFlowWindows::Get();
    CAtlString chosen;
    const QString title = QCoreApplication::translate("QObject", "Select a folder for new gallery location");
    if (!windows.selectFolder
        || !windows.selectFolder(
            controller->GetDestination().GetDirectoryPathString(), CAtlString(title), chosen))
        return false;
    // SetDestination tidies the chosen path first, so the record saved next holds the tidied form.
    configuration->SetDestination(chosen);
    // The set's record names the new place, so the next start finds it;
    // a record left naming the old one would lose this gallery.
    if (!configuration->SaveGalleryPreferences(context.remote, context.forceUser)) {
        ReportPreferencesNotSaved(*configuration, true);
        return false;
    }
    // The state read earlier belongs to the old folder and has to be read again for the new one.
    IGalleryInstallationObserver* observer = window.ShowReadProgress();
    controller->ReadGalleryState(observer);
    window.HideReadProgress();
    return true;
}

// Opens the wizard on a source that may not be there yet. Both a source argument and a loaded
// configuration are required, otherwise the result is 1; giving up the wait returns 0.
int CWorkFlow::WaitForCD(
    const CCmdLineContext& context, boost::shared_ptr<ConfigurationWrapper> configuration)
{
    PrintUnrecognized(context.errors);
    if (context.source.IsEmpty()) {
        showBox(
            AfxMessageBoxRequest::Critical, QStringLiteral("Invalid argument."), QStringList { okButton() });
        return 1;
    }
    if (!configuration || !configuration->IsLoaded()) {
        ReportConfigurationNotLoaded(context, configuration.get(), true);
        return 1;
    }
    // The wizard body reads the found folder as its source.
    CCmdLineContext found = context;
    // The copy goes into the set, since context is const and the source is replaced further down.
    GallerySet set = GallerySetFactory(found, configuration);
    const COrvanDirectoryPath folder(context.source);
    COrvanDirectoryPath source
        = CInstallationController::FindSourcePath(folder, configuration->GetGalleryName());
    if (source.IsEmptyPath()) {
        // An empty path means the set was not found below the folder. The wait window fills in
        // source once it is, and answers 0 when the user gives up.
        const WorkFlowWindows windows = WorkFlowWindows::Get();
        if (!windows.waitForDisc || windows.waitForDisc(configuration, folder, source) == 0)
            return 0;
    }
    found.source = source.GetDirectoryPathString();
    return NormalImpl(set);
}

// Runs UninstallImpl behind a modal progress window if one can be made. In this method the name
// showBox is the flag, which hides the helper function of that name.
bool CWorkFlow::UninstallWrapper(const CCmdLineContext& context,
    boost::shared_ptr<ConfigurationWrapper> configuration, bool showBox, QWidget* parent)
{
    PrintUnrecognized(context.errors);
    GallerySet set = GallerySetFactory(context, configuration);
    const WorkFlowWindows windows = WorkFlowWindows::Get();
    boost::shared_ptr<IProgressWindow> window;
    if (windows.progressWindow)
        window = windows.progressWindow(set.get<Controller>(), parent);
    // Stays null when there is no window, so the uninstall then runs without a progress observer.
    IGalleryInstallationObserver* observer = nullptr;
    if (window) {
        // An uninstall cannot be cancelled half-way.
        window->HideCancel();
        window->SetIndeterminate();
        // The uninstall starts after this call, so it relies on ShowModal returning while the
        // window is still up.
        window->ShowModal();
        observer = window->Observer();
    }
    const bool answer = UninstallImpl(set, observer, showBox);
    if (window)
        window->Hide();
    return answer;
}
