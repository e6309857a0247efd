/*
 * Turns the command line into one chosen action and runs it. The parameter objects are tied to the
 * context, the action and a few flags, so parsing fills these directly; a configuration named
 * there is loaded through bound callbacks, and loading brings in its translation and style rules.
 * ParseArguments has to come first: the elevation and window questions are answered from what it
 * wrote, and Run performs the action it chose. An elevated re-run gets the caller's words without
 * the password, plus the mark that keeps it from elevating again.
 */
#include "CApplicationFactory.h"

#include "CAuthentication.h"
#include "CWorkFlow.h"
#include "ConfigurationWrapper.h"
#include "Defaults.h"
#include "OVLocale.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <algorithm>
#include <boost/bind/bind.hpp>

#include <unistd.h>

using NGallerySet::CCmdLineContext;

const QString CApplicationFactory::DEFAULT_STYLE_SHEET = QStringLiteral(
    "#labelGalleryName {font: bold 12pt}#labelCategories {font: bold 10pt}#labelUpdates {font: bold 10pt}"
    "#labelActions {font: bold 10pt}QTreeWidget {font-size: 10pt}QListWidget {font-size: 10pt}");

CApplicationFactory::CApplicationFactory()
    : styleSheet(DEFAULT_STYLE_SHEET)
    , localeParameter(context.locale)
    , proxyParameter(context.proxy)
    , userNameParameter(context.userName)
    , passwordParameter(context.password)
    , uParameter(context.u)
    , gParameter(context.g)
    , sourceParameter(context.source)
    , destinationParameter(context.destination)
    , guidParameter(configurationGiven)
    , configurationParameter(configurationGiven)
    , categoryParameter(context.categories)
    , languageParameter(context.languages)
    , remoteParameter(context.remote)
    , allowDownloadParameter(context.allowDownload)
    , verboseParameter(context.verbose)
    , authorizedParameter(context.authorized)
    , overrideProxyParameter(context.overrideProxy)
    , forceDestParameter(context.forceDest)
    , defaultLangParameter(context.defaultLang)
    , allowCleanupParameter(context.allowCleanup)
    , forceUserParameter(context.forceUser)
    , keepConfigsParameter(context.keepConfigs)
    , uiParameter(context.ui)
    , waitForCdParameter(action, actionChosen, context.guiMode)
    , teamContentParameter(action, actionChosen, context.guiMode)
    , myContentParameter(action, actionChosen, context.guiMode)
    , uninstallParameter(action, actionChosen, context.guiMode)
    , uninstallAllParameter(action, actionChosen, context.guiMode)
    , installAllParameter(action, actionChosen, context.guiMode)
    , installSomeParameter(action, actionChosen, context.guiMode)
    , registerParameter(action, actionChosen, context.guiMode)
    , downloadAllParameter(action, actionChosen, context.guiMode)
    , downloadSomeParameter(action, actionChosen, context.guiMode)
    , justUpdatedParameter(action, actionChosen, context.guiMode)
    , repairParameter(action, actionChosen, context.guiMode)
    , helpParameter(action, actionChosen, context.guiMode)
    , versionParameter(action, actionChosen, context.guiMode)
    , defaultParameter(context.files)
    , errorParameter(action, errorChosen, context.guiMode, context.errors)
    , configuration(new ConfigurationWrapper)
    , noUiParameter(noUi)
{
    // The callback holds a bare this, and the wrapper is shared with the actions: one kept past
    // the factory's life must not load again.
    configuration->SetLoadedCallback(
        boost::bind(&CApplicationFactory::OnConfigurationLoaded, this, boost::placeholders::_1));
    // Stands when no action word is given. Being set directly, it leaves actionChosen alone, so
    // the first action word can still replace it.
    action = WorkFlowAction(&CWorkFlow::Normal);

    parser.PutValueCommand(L"locale", &localeParameter);
    parser.PutValueCommand(L"AppleLanguages", &localeParameter);
    parser.PutValueCommand(L"proxy", &proxyParameter);
    parser.PutValueCommand(L"username", &userNameParameter);
    parser.PutValueCommand(L"password", &passwordParameter);
    parser.PutValueCommand(L"u", &uParameter);
    parser.PutValueCommand(L"g", &gParameter);
    parser.PutValueCommand(L"source", &sourceParameter);
    parser.PutValueCommand(L"destination", &destinationParameter);
    guidParameter.Initialize(
        boost::bind(&CApplicationFactory::LoadConfigurationGuid, this, boost::placeholders::_1));
    parser.PutValueCommand(L"guid", &guidParameter);
    configurationParameter.Initialize(
        boost::bind(&CApplicationFactory::LoadConfigurationPath, this, boost::placeholders::_1));
    parser.PutValueCommand(L"configuration", &configurationParameter);
    parser.PutValueCommand(L"c", &categoryParameter);
    parser.PutValueCommand(L"l", &languageParameter);

    parser.PutEmptyCommand(L"noui", &noUiParameter);
    parser.PutEmptyCommand(L"remote", &remoteParameter);
    parser.PutEmptyCommand(L"allowdownload", &allowDownloadParameter);
    parser.PutEmptyCommand(L"verbose", &verboseParameter);
    parser.PutEmptyCommand(L"authorized", &authorizedParameter);
    parser.PutEmptyCommand(L"overrideproxy", &overrideProxyParameter);
    parser.PutEmptyCommand(L"forcedest", &forceDestParameter);
    parser.PutEmptyCommand(L"defaultlang", &defaultLangParameter);
    parser.PutEmptyCommand(L"allowcleanup", &allowCleanupParameter);
    parser.PutEmptyCommand(L"forceuser", &forceUserParameter);
    parser.PutEmptyCommand(L"keepconfigs", &keepConfigsParameter);
    parser.PutEmptyCommand(L"ui", &uiParameter);

    PutAction(waitForCdParameter, L"waitforcd", WorkFlowAction(&CWorkFlow::WaitForCD), true);
    PutAction(teamContentParameter, L"teamcontent", WorkFlowAction(&CWorkFlow::TeamContent), false);
    PutAction(myContentParameter, L"mycontent", WorkFlowAction(&CWorkFlow::MyContent), false);
    PutAction(uninstallParameter, L"uninstall", WorkFlowAction(&CWorkFlow::Uninstall), false);
    PutAction(uninstallAllParameter, L"uninstallall", WorkFlowAction(&CWorkFlow::UninstallAll), true);
    PutAction(installAllParameter, L"installall", WorkFlowAction(&CWorkFlow::InstallAll), false);
    PutAction(installSomeParameter, L"installsome", WorkFlowAction(&CWorkFlow::InstallSome), false);
    PutAction(registerParameter, L"register", WorkFlowAction(&CWorkFlow::Register), false);
    PutAction(downloadAllParameter, L"downloadall", WorkFlowAction(&CWorkFlow::DownloadAll), false);
    PutAction(downloadSomeParameter, L"downloadsome", WorkFlowAction(&CWorkFlow::DownloadSome), false);
    PutAction(
        justUpdatedParameter, L"justupdated",
        [this](const CCmdLineContext&, boost::shared_ptr<ConfigurationWrapper>) { return JustUpdated(); },
        true);
    PutAction(repairParameter, L"repair", WorkFlowAction(&CWorkFlow::Repair), true);
    PutAction(helpParameter, L"help", WorkFlowAction(&CWorkFlow::Usage), false);
    // Three spellings share one parameter, so "--help -h" counts as two action words and the
    // second one is a conflict.
    parser.PutEmptyCommand(L"?", &helpParameter);
    parser.PutEmptyCommand(L"h", &helpParameter);
    PutAction(versionParameter, L"version", WorkFlowAction(&CWorkFlow::Version), false);

    // Errors are counted in errorChosen, not actionChosen, so a bad word does not pass for a
    // chosen action. Without exclusivity a second bad word is no conflict with the first.
    errorParameter.CActionParameter::Initialize(WorkFlowAction(&CWorkFlow::Usage), false);
    errorParameter.SetExclusive(false);
    parser.SetErrorCommand(&errorParameter);
    parser.SetDefaultCommand(&defaultParameter);
}

// The application keeps only a pointer to the translator, so it is taken out before the member
// dies. instance() is null when the application went first.
CApplicationFactory::~CApplicationFactory()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeTranslator(&translator);
}

// The context handed to the returned action is ignored in favour of the factory's own, so the
// action must not run after the factory is gone.
CmdLineAction CApplicationFactory::WorkFlowAction(
    int (*operation)(const CCmdLineContext&, boost::shared_ptr<ConfigurationWrapper>))
{
    // The context is bound by reference: the action sees what parsing wrote.
    const CCmdLineContext* bound = &context;
    return [operation, bound](const CCmdLineContext&, boost::shared_ptr<ConfigurationWrapper> wrapper) {
        return operation(*bound, wrapper);
    };
}

void CApplicationFactory::PutAction(
    CActionParameter& parameter, const wchar_t* word, CmdLineAction chosen, bool guiValue)
{
    parameter.Initialize(chosen, guiValue);
    parameter.SetExclusive(true);
    parser.PutEmptyCommand(word, &parameter);
}

// Needs a living QCoreApplication, which supplies the executable's path. The steps build on each
// other: SetArguments fills the list that NotePasswordWords indexes, and RefuseStrayWords needs
// those marks to hide a password. The result is the parser's alone; a stray word is reported
// through errorParameter and does not turn it to false.
bool CApplicationFactory::ParseArguments(int argc, char** argv)
{
    context.exePath = CAtlString(QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromUtf8(argv[i]);
    context.SetArguments(words);
    const bool parsed = parser.ParseArguments(argc, argv);
    NotePasswordWords();
    RefuseStrayWords();
    return parsed;
}

// Words without a prefix mean something only on the wizard's road, where
// the first may name a configuration file or folder to open. Any other is
// taken for a mistyped option ("installall" for "--installall"), which must
// not leave the run to its defaults: it is refused as an unknown option is.
void CApplicationFactory::RefuseStrayWords()
{
    // A word that may be a password (after "password" typed without its
    // dash) is refused unseen, as the parser hides it.
    std::vector<QString> secret;
    for (const int index : context.passwordArguments)
        if (index >= 0 && index < context.arguments.size())
            secret.push_back(context.arguments[index]);
    for (size_t i = 0; i < context.files.size(); ++i) {
        const CAtlString& word = context.files[i];
        // With no action word, "/media/disc extra" keeps the first word if that path exists and
        // refuses "extra". After "--installall" even an existing path is refused.
        if (i == 0 && !actionChosen && !word.IsEmpty() && QFileInfo::exists(QString(word)))
            continue;
        // The comparison is by text, as the words in files carry no positions: a stray word equal
        // to a secret one is masked wherever it stood. The word "password" itself stays readable,
        // so the hint below can name it.
        const bool hidden = word.CompareNoCase(L"password") != 0
            && std::find(secret.begin(), secret.end(), QString(word)) != secret.end();
        errorParameter.Parse(CAtlString(L"__UNKNOWN_PARAM"), hidden ? CAtlString(L"***") : word);
        if (!hidden && parser.IsOptionWord(word))
            context.errors.push_back(L"an option is written with \"-\" or \"--\" before it: --" + word);
    }
}

void CApplicationFactory::NotePasswordWords()
{
    // Holds indices into context.arguments, which lacks the program name: the parser's word 2 is
    // marked as 1. It is rebuilt from empty because JustUpdated calls this again for another
    // argument list.
    std::vector<int>& marked = context.passwordArguments;
    marked.clear();
    if (parser.WordNotUtf8() >= 0) {
        // Nothing was read, so no word is known to be free of a password.
        for (int i = 0; i < context.arguments.size(); ++i)
            marked.push_back(i);
        return;
    }
    // The parser counts the program name as word 0.
    for (const size_t word : parser.PasswordWords())
        marked.push_back(int(word) - 1);
}

bool CApplicationFactory::NeedsElevation() const
{
    // The authorized mark ends the chain: GetAuthorizedArguments adds it, so a re-run that still
    // lacks root goes on as it is instead of starting another.
    if (context.forceUser || context.authorized)
        return false;
    // The system places moved below a folder of the caller's: root would
    // drop the move and work on the real ones.
    if (!Defaults::GetSystemRoot().IsEmpty())
        return false;
    // Unattended actions keep the caller's rights: "--installall" sets guiMode to false and can
    // need elevation only together with "--ui".
    if (!context.ui && !context.guiMode)
        return false;
    return ::geteuid() != 0;
}

QStringList CApplicationFactory::GetAuthorizedArguments() const
{
    QStringList result = context.GetArgumentsWithoutPassword();
    // Without a locale on the command line the one in use here is sent along, since root's own
    // environment may name another.
    const QString locale
        = context.locale.IsEmpty() ? OVLocale::GetCurrentLocaleDirName(true) : QString(context.locale);
    result << QStringLiteral("--authorized") << QStringLiteral("--locale") << locale;
    return result;
}

int CApplicationFactory::RunElevated()
{
    return ::RunElevated(GetFullExePath(), GetAuthorizedArguments());
}

CAtlString CApplicationFactory::GetFullExePath() const
{
    return context.exePath;
}

CAtlString CApplicationFactory::GetLocale() const
{
    return context.locale;
}

bool CApplicationFactory::UsesWindows() const
{
    return context.ui || context.guiMode;
}

// Not the same as UsesWindows: "--uninstallall" and "--repair" set guiMode but count here only
// with "--ui", while a run without an action word counts in any case.
bool CApplicationFactory::ShowsWindows() const
{
    return context.ui || !actionChosen || waitForCdParameter.IsChosen() || justUpdatedParameter.IsChosen();
}

void CApplicationFactory::SetStylesheet(QApplication* application)
{
    if (application)
        application->setStyleSheet(styleSheet);
}

void CApplicationFactory::InstallAdditionalTranslator(QCoreApplication* application)
{
    // Qt asks the translator installed last first, so the place of this call among other
    // installations decides whose text wins. The translator may still be empty here; a later load
    // fills the same object.
    if (application)
        application->installTranslator(&translator);
}

void CApplicationFactory::InstallEventFilter(QCoreApplication*) { }

bool CApplicationFactory::OnOpenFileOSX(QObject*, QEvent* event)
{
    if (event && event->type() == QEvent::FileOpen)
        context.openedFiles.push_back(CAtlString(static_cast<QFileOpenEvent*>(event)->file()));
    return false;
}

bool CApplicationFactory::LoadConfigurationGuid(CAtlString id)
{
    return configuration->ReadFromPreferences(id);
}

bool CApplicationFactory::LoadConfigurationPath(CAtlString path)
{
    // Braces, because with parentheses this line would declare a function named info.
    const QFileInfo info { QString(path) };
    const QString absolute = info.absoluteFilePath();
    // Recorded before the read, so the absolute path is known even when reading fails. A relative
    // word is resolved against the current folder.
    context.configurationPath = CAtlString(absolute);
    if (info.isFile())
        return configuration->ReadFromFile(CAtlString(absolute));
    // Also what is not there: the read then says so.
    return configuration->ReadFromDir(COrvanDirectoryPath(CAtlString(absolute)));
}

void CApplicationFactory::OnConfigurationLoaded(ConfigurationWrapper const* wrapper)
{
    if (!wrapper)
        return;
    const QString folder = QString(wrapper->GetDirectory().GetDirectoryPathString());
    if (!folder.isEmpty()) {
        const QString languages
            = folder + QStringLiteral("/Languages/") + OVLocale::GetCurrentLocaleDirName(true);
        // The null strings choose Qt's defaults, so the suffix is ".qm". load drops the previous
        // translation first; when the file is missing the translator is left empty.
        translator.load(QStringLiteral("Mosaiq"), languages, QString(), QString());
    }
    const CAtlStringA own = wrapper->GetStyleSheet();
    // Built from the default each time, so a second configuration replaces the first one's rules
    // instead of adding to them. Its own rules come last and win over default ones of equal
    // specificity.
    styleSheet = DEFAULT_STYLE_SHEET + QString::fromUtf8(own.GetString(), own.GetLength());
    if (UsesWindows() && !noUi)
        SetStylesheet(qobject_cast<QApplication*>(QCoreApplication::instance()));
}

int CApplicationFactory::JustUpdated()
{
    // Replaces "justupdated" itself first; Run() below would otherwise come back here without end.
    action = WorkFlowAction(&CWorkFlow::Normal);
    QStringList parked;
    if (CCmdLineContext::PopArguments(parked)) {
        context.SetArguments(parked);
        std::vector<CAtlString> words;
        // Takes the place of word 0, the program name. Without it the positions of the parked
        // words, and so the password marks, would be off by one.
        words.push_back(context.exePath);
        for (const QString& word : parked)
            words.push_back(CAtlString(word));
        parser.Parse(words);
        NotePasswordWords();
    }
    return Run();
}

int CApplicationFactory::RunUsage()
{
    // Called directly, so the usage text appears whatever action parsing has chosen.
    return CWorkFlow::Usage(context, configuration);
}

int CApplicationFactory::Run()
{
    return action(context, configuration);
}
