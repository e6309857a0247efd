// The mosaiq executable: the gallery-content installer.

#include "CApplicationFactory.h"
#include "OVAppInfo.h"
#include "Qtfier.h"
#include "Startup.h"
#include "WizardWindows.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Qt warns on standard error when XDG_RUNTIME_DIR is unset (su, sudo, cron,
// a bare container). A private folder for this run, made with mode 0700 as
// Qt asks and removed at the end, keeps that warning from the user.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
    {
        const char* given = std::getenv("XDG_RUNTIME_DIR");
        if (given && *given)
            return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/mosaiq-runtime-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return; // Qt falls back to its own folder and says so.
        m_path = pattern;
        setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
    }
    ~PrivateRuntimeFolder()
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

private:
    std::string m_path;
};

} // namespace

int main(int argc, char** argv)
{
    // Before any setting is read, even by Qt itself.
    ApplySystemRootOverride(argc, argv);

    // Without any display Qt would abort before a console action could run.
    const bool noDisplay = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (noDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    SetNoDisplay(noDisplay);

    const PrivateRuntimeFolder runtimeFolder;
    QApplication application(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    OVAppInfo::applicationInfo();
    WizardWindows::Register();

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
