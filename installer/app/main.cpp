// The mosaiq executable: the gallery-content installer.

#include "CApplicationFactory.h"
#include "CUrlResources.h"
#include "FlashNumericHandwriting.h"
#include "OVAppInfo.h"
#include "PrivateDirectory.h"
#include "Qtfier.h"
#include "Startup.h"
#include "WizardWindows.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace {

// Qt warns on standard error when XDG_RUNTIME_DIR is unset (su, sudo, cron,
// a bare container). A folder in this user's private temporary folder,
// mode 0700 as Qt asks, keeps that warning from the user.
void EnsureRuntimeFolder()
{
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    if (given && *given)
        return;
    const std::string temporary = PrivateTemporaryDirectory();
    if (temporary.empty())
        return; // Qt falls back to its own folder and says so.
    const std::string runtime = EnsurePrivateDirectory(temporary + "/runtime");
    if (!runtime.empty())
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

} // namespace

int main(int argc, char** argv)
{
    // Before any setting is read, even by Qt itself.
    ApplySystemRootOverride(argc, argv);

    // Without any display Qt would abort before a console action could run.
    const bool noDisplay = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (noDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SetNoDisplay(noDisplay);

    EnsureRuntimeFolder();
    QApplication application(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Chosen by the caller ("-platform offscreen" too): nobody would see a
    // window there, so a run that waits on one ends as without a display.
    if (IsPlatformWithoutScreen(QGuiApplication::platformName()))
        SetNoDisplay(true);
    OVAppInfo::applicationInfo();
    WizardWindows::Register();
    // The online resources hand the movies that take numbers to the Flash host.
    CUrlResources::SetFlashNumericHandwritingChecksumsHook(&SetFlashNumericHandwritingChecksums);

    int code = 0;
    {
        CApplicationFactory factory;
        factory.InstallEventFilter(&application);
        // The start-up runs inside the event loop, so that the action may
        // open dialogs; its result leaves through the loop, never ::exit().
        Qtfier start([&] { QCoreApplication::exit(mainImpl(argc, argv, factory)); });
        QTimer::singleShot(0, &start, &Qtfier::Slot);
        code = application.exec();
    }
    return code;
}
