#include "Startup.h"

#include "CApplicationFactory.h"
#include "CAuthentication.h"
#include "CGallery.h"
#include "CGalleryHooks.h"
#include "CGalleryInitializeThread.h"
#include "CLIProgress.h"
#include "CLanguageTools.h"
#include "Defaults.h"
#include "GalleryInstallHooks.h"
#include "OVAppInfo.h"
#include "OVLocale.h"
#include "Output.h"
#include "SingleInstance.h"
#include "SystemLocale.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool s_noDisplay = false;

const char* const GUISTYLE = "plastique";
const char SINGLE_INSTANCE_ID = 'q';

bool IsAuthorizedWord(const char* word)
{
    if (std::strncmp(word, "--", 2) == 0)
        word += 2;
    else if (*word == '-' || *word == '\\')
        ++word;
    else
        return false;
    return std::strcmp(word, "authorized") == 0;
}

// Without the lesson software's language list (its "Language Setup"
// settings name none), the one shipped with the installer, in "Languages"
// beside the program's folder, maps the user's locale to a language; else a
// German desktop would install no German texts.
void StartupUseOwnLanguageList()
{
    QDir folder(QCoreApplication::applicationDirPath());
    if (!folder.cdUp() || !folder.cd(QStringLiteral("Languages"))
        || !QFileInfo(folder.filePath(QStringLiteral("languages.xml"))).isFile())
        return;
    const CAtlString path(folder.absolutePath());
    if (CLanguageTools::GetMasterLanguagesXMLFile().IsEmpty())
        CLanguageTools::OverrideLanguagesXMLPath(path);
    if (GetMasterLanguagesXMLFile().IsEmpty())
        OVLocale::OverrideLanguagesXMLPath(path);
}

// The word as the terminal can show it: bytes outside printable ASCII as
// "\xHH".
std::string StartupShownBytes(const char* word)
{
    std::string shown;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(word); p && *p; ++p) {
        if (*p >= 0x20 && *p < 0x7F && *p != '\\') {
            shown += char(*p);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", *p);
            shown += escaped;
        }
    }
    return shown;
}

} // namespace

bool IsElevatedChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (IsAuthorizedWord(argv[i]))
            return true;
    }
    return ::geteuid() == 0 && ::getuid() != 0;
}

void ApplySystemRootOverride(int argc, char** argv)
{
    if (IsElevatedChild(argc, argv)) {
        ::unsetenv(Defaults::SYSTEM_ROOT_VARIABLE);
        return;
    }
    const CAtlString root = Defaults::GetSystemRoot();
    if (root.IsEmpty())
        return;
    const QString settings = QString(Defaults::GetSystemSettingsPath());
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, settings);
}

void Initialize()
{
    CGalleryHooks::SetApplicationFolder(
        [] { return CAtlString(OVAppInfo::applicationInfo()->applicationPath()); });
    RegisterGalleryInstallHooks();
    const HRESULT code = CGallery::Initialize(false);
    if (code != 0)
        QCoreApplication::exit(int(code));
    if (CGallery::InitializeThread)
        CGallery::InitializeThread->Join();
}

void Uninitialize()
{
    CGallery::Uninitialize();
}

void SetNoDisplay(bool noDisplay)
{
    s_noDisplay = noDisplay;
}

bool IsPlatformWithoutScreen(const QString& platform)
{
    const QString name = platform.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal")
        || name == QLatin1String("minimalegl");
}

int ElevatedRunResult(int code)
{
    if (code != CAuthentication::kNoElevationTool)
        return code;
    // The line on standard error is for a terminal; whoever started the
    // wizard from a menu sees only windows.
    AfxMessageBoxRequest request;
    request.icon = AfxMessageBoxRequest::Critical;
    request.title = Output::GetTranslatedString(Output::Title);
    request.text = QCoreApplication::translate("QObject",
        "This runs as root, and no tool to ask for the root password (kdesu, gksudo or sudo) was found. "
        "Start it as root, or install one of these tools.");
    request.buttons = QStringList { QStringLiteral("OK") };
    request.defaultButton = 0;
    Output::Show(request);
    return 1;
}

int mainImpl(int argc, char** argv, CApplicationFactory& factory)
{
    // Before anything asks for the user's language: the answer is kept.
    StartupUseOwnLanguageList();
    factory.ParseArguments(argc, argv);
    // A name read lossily would install, download or remove somewhere else.
    const int notUtf8 = factory.ArgumentNotUtf8();
    if (notUtf8 > 0) {
        std::fprintf(stderr,
            "Argument %d is not valid UTF-8 text: \"%s\". File and folder names must be given in UTF-8; "
            "nothing was done.\n",
            notUtf8, StartupShownBytes(argv[notUtf8]).c_str());
        return 2;
    }
    // A mistyped option must not leave the run to its defaults (as root, an
    // install where nobody asked): the usage text, before anything is done.
    if (factory.HasParameterErrors())
        return factory.RunUsage();
    if (s_noDisplay && factory.ShowsWindows()) {
        std::fputs("No display was found: this action shows windows. The actions without \"ui\" "
                   "(installall, installsome, downloadall, uninstall, ...) run without one.\n",
            stderr);
        return 1;
    }
    // Every elevation tool asks for the password in a window, which nobody
    // could see or close.
    if (s_noDisplay && factory.NeedsElevation()) {
        std::fputs("No display was found: this action runs as root and would ask for the password in a "
                   "window. Run it as root instead.\n",
            stderr);
        return 1;
    }
    if (factory.NeedsElevation())
        return ElevatedRunResult(factory.RunElevated());

    CLIProgress::InitializeConsole();

    QString locale = QString(factory.GetLocale());
    if (locale.isEmpty())
        locale = OVLocale::GetCurrentLocaleDirName(true);
    OVLocale::OverrideLocale(locale);

    QApplication* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (application)
        OVLocale::LoadDefaultTranslator(QStringLiteral("Mosaiq"), *application, true);
    factory.InstallAdditionalTranslator(application);

    Output::Initialize();

    if (factory.UsesWindows() && application) {
        if (QStyle* style = QStyleFactory::create(QLatin1String(GUISTYLE)))
            QApplication::setStyle(style);
        factory.SetStylesheet(application);
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/mosaiq.png")));
    }

    // UTF-8, so that two installs in folders with non-Latin names differ.
    const CAtlStringA path(QCoreApplication::applicationFilePath());
    SingleInstance guard(path, SINGLE_INSTANCE_ID);
    if (!guard.IsHeld()) {
        Output::Error(Output::AnotherInstance, false);
        return 1;
    }
    Initialize();
    const int result = factory.Run();
    Uninitialize();
    return result;
}
