// Registering a set on a full disc (a file-size limit, SIGXFSZ ignored):
// the system settings file, which holds every gallery's registration,
// stays whole and the run says it failed.

#include "CWorkFlow.h"

#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "Preferences.h"
#include "WorkFlowTestSupport.h"

#include <QSettings>
#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace workflowtest;

namespace {

class WorkFlowFullDisc : public WorkFlow { };

} // namespace

TEST_F(WorkFlowFullDisc, RegisterKeepsTheSettingsFileWholeAndFails)
{
    // Many sets are registered already, so the settings file is far larger
    // than the limit, while the set's own configuration files fit under it.
    const CAtlString records
        = CGallery::PreferencesPath + L"\\" + CGalleryExtensionInfo::TeamContentExtensionType;
    for (int i = 0; i < 300; ++i) {
        const CAtlString key = records + L"\\" + wide(QString("other-set-%1").arg(i));
        ASSERT_EQ(WritePreferenceString(0, key, CGalleryExtensionInfo::ImsManifestXmlPreference,
                      wide(QString("/srv/galleries/other-set-%1/imsmanifest.xml").arg(i)),
                      CGallery::PreferenceFile),
            0);
    }
    const QString settings = std::unique_ptr<QSettings>(CreateQSettingsObject(0))->fileName();
    const QByteArray before = bytesOf(settings);
    constexpr rlim_t kLimit = 16 * 1024;
    ASSERT_GT(before.size(), int(2 * kLimit));

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { kLimit, RLIM_INFINITY };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CCmdLineContext context = unattended();
        context.remote = true;
        const Console console = run([&] { return CWorkFlow::Register(context, configuration()); });
        const std::string message = std::to_string(console.code) + "\n" + console.err;
        const bool sent = ::write(report[1], message.data(), message.size()) == ssize_t(message.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    std::string message;
    char block[512];
    ssize_t got;
    while ((got = ::read(report[0], block, sizeof block)) > 0)
        message.append(block, size_t(got));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The local copy fits; the preferences do not, and the run says so,
    // naming the settings file and why.
    EXPECT_EQ(message.substr(0, message.find('\n') + 1), "1\n");
    EXPECT_EQ(message.substr(message.find('\n') + 1),
        "Could not save preferences.\n" + settings.toStdString()
            + " could not be copied to a private temporary folder: File too large\n")
        << message;
    EXPECT_TRUE(bytesOf(settings) == before) << bytesOf(settings).size() << " bytes, not " << before.size();
}
