#include "ProxyAuth.h"
#include "ProxyHandlerBase.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QValidator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Answers the next modal dialog from the event loop, so no test blocks. The
// watcher stops when its dialog is answered or when it goes out of scope.
std::unique_ptr<QTimer> answerNextDialog(
    std::function<void(ProxyAuth*)> fill, bool accept, bool* seen = nullptr)
{
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, [raw, fill, accept, seen] {
        auto* dialog = qobject_cast<ProxyAuth*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        raw->stop();
        if (seen)
            *seen = true;
        if (fill)
            fill(dialog);
        accept ? dialog->accept() : dialog->reject();
    });
    timer->start();
    return timer;
}

class ProxyHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from an empty shared store.
        ProxyHandlerBase reset;
        reset.m_host = CAtlString();
        reset.m_port = 8080;
        reset.SavePreferences();
    }
};

TEST_F(ProxyHandlerTest, DefaultsWhenNothingIsStored)
{
    ProxyHandlerBase handler;
    handler.m_port = 1;
    handler.LoadPreferences();
    EXPECT_TRUE(handler.m_host.IsEmpty());
    EXPECT_EQ(handler.m_port, 8080);
}

TEST_F(ProxyHandlerTest, PreferencesKeepHostAndPortButNeverCredentials)
{
    const QString application = QCoreApplication::applicationName();
    ProxyHandlerBase handler;
    handler.m_host = CAtlString(L"proxy.example");
    handler.m_port = 3128;
    handler.m_userName = CAtlString(L"alice");
    handler.m_password = CAtlString(L"s3cret");
    EXPECT_TRUE(handler.SavePreferences());
    EXPECT_EQ(QCoreApplication::applicationName(), application);

    ProxyHandlerBase reread;
    reread.LoadPreferences();
    EXPECT_EQ(QString(reread.m_host), QStringLiteral("proxy.example"));
    EXPECT_EQ(reread.m_port, 3128);
    EXPECT_TRUE(reread.m_userName.IsEmpty());
    EXPECT_TRUE(reread.m_password.IsEmpty());
}

const QString kHostKey
    = QStringLiteral("Software/Orvan Technologies/Orvan Board Software/ProxyInformation/HttpProxyHost");
const QString kPortKey
    = QStringLiteral("Software/Orvan Technologies/Orvan Board Software/ProxyInformation/HttpProxyPort");

// Host and port live in the organisation-wide file, whatever the names of the
// running application; read here straight from the file.
TEST_F(ProxyHandlerTest, HostAndPortGoToTheOrganisationWideFile)
{
    const QString organisationFile
        = mosaiq::test::systemConfigDir() + QStringLiteral("/Orvan Technologies.conf");
    const QString application = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    struct Names {
        const char* organisation;
        const char* application;
    };
    for (const Names& names : { Names { "Orvan Technologies", "Orvan Scrivlet" }, Names { "", "" } }) {
        SCOPED_TRACE(names.application);
        QCoreApplication::setOrganizationName(QString::fromUtf8(names.organisation));
        QCoreApplication::setApplicationName(QString::fromUtf8(names.application));
        const QString applicationNow = QCoreApplication::applicationName();
        QFile::remove(organisationFile);

        ProxyHandlerBase handler;
        handler.m_host = CAtlString(L"proxy.example");
        handler.m_port = 3128;
        EXPECT_TRUE(handler.SavePreferences());
        QSettings file(organisationFile, QSettings::IniFormat);
        EXPECT_EQ(file.value(kHostKey), QVariant(QStringLiteral("proxy.example")));
        EXPECT_EQ(file.value(kPortKey).toInt(), 3128);
        // Nothing went to a file of the application or of the executable,
        // and the names stay as they were.
        QStringList files;
        for (QDirIterator it(mosaiq::test::systemConfigDir(), QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            files << it.next().mid(mosaiq::test::systemConfigDir().size());
        EXPECT_EQ(files, QStringList { QStringLiteral("/Orvan Technologies.conf") });
        EXPECT_EQ(QCoreApplication::organizationName(), QString::fromUtf8(names.organisation));
        EXPECT_EQ(QCoreApplication::applicationName(), applicationNow);
    }
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);

    // A value another product wrote there is what this one reads.
    {
        QSettings file(organisationFile, QSettings::IniFormat);
        file.setValue(kHostKey, QStringLiteral("shared.proxy"));
        file.setValue(kPortKey, 8888);
    }
    ProxyHandlerBase reader;
    reader.LoadPreferences();
    EXPECT_EQ(QString(reader.m_host), QStringLiteral("shared.proxy"));
    EXPECT_EQ(reader.m_port, 8888);
}

TEST_F(ProxyHandlerTest, SaveReportsAFileThatCannotBeWritten)
{
    // Folders below a regular file cannot be made, even by root.
    const QString blocker = mosaiq::test::rootDir() + QStringLiteral("/proxy-blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, blocker + QStringLiteral("/xdg"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker + QStringLiteral("/config"));
    ProxyHandlerBase handler;
    handler.m_host = CAtlString(L"proxy.example");
    EXPECT_FALSE(handler.SavePreferences());
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, mosaiq::test::systemConfigDir());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, mosaiq::test::configDir());
    QFile::remove(blocker);
}

TEST_F(ProxyHandlerTest, CredentialsInTheHostTextAreNeverStored)
{
    const struct {
        const wchar_t* host;
        const char* stored;
    } cases[] = {
        { L"http://alice:s3cret@proxy:3128", "http://proxy:3128" },
        { L"alice:s3cret@proxy:3128", "proxy:3128" },
        { L"https://alice@proxy", "https://proxy" },
        { L"http://alice:s3c@ret@proxy:1", "http://proxy:1" },
        { L"proxy.example:8080", "proxy.example:8080" },
        { L"http://proxy", "http://proxy" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ProxyHandlerBase handler;
        handler.m_host = CAtlString(c.host);
        ASSERT_TRUE(handler.SavePreferences());
        QFile file(mosaiq::test::systemConfigDir() + QStringLiteral("/Orvan Technologies.conf"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_FALSE(text.contains("s3c")) << text.constData();
        EXPECT_FALSE(text.contains("alice")) << text.constData();
        ProxyHandlerBase reread;
        reread.LoadPreferences();
        EXPECT_EQ(QString(reread.m_host), QString::fromUtf8(c.stored));
    }
}

struct Request {
    bool promptAllowed;
    bool dialogAnswer; // when a dialog appears
    bool expectDialog;
    bool expectResult;
};

TEST_F(ProxyHandlerTest, CredentialRequestsFollowTheStateMachine)
{
    struct Case {
        const char* name;
        const wchar_t* heldUser;
        std::vector<Request> requests;
    } cases[] = {
        { "held credentials answer first, then prompt", L"bob",
            { { true, true, false, true }, { true, true, true, true }, { true, true, true, true } } },
        { "held credentials answer first, no prompt allowed", L"bob",
            { { false, true, false, true }, { false, true, false, false } } },
        { "nothing held, no prompt", L"", { { false, true, false, false } } },
        { "cancel silences every later request", L"",
            { { true, false, true, false }, { true, true, false, false }, { true, true, false, false } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyHandlerBase handler;
        handler.m_userName = CAtlString(c.heldUser);
        handler.m_password = CAtlString(L"pw");
        int step = 0;
        for (const Request& r : c.requests) {
            SCOPED_TRACE(step++);
            handler.m_promptAllowed = r.promptAllowed;
            bool seen = false;
            std::unique_ptr<QTimer> watcher;
            if (r.expectDialog || r.promptAllowed) {
                watcher = answerNextDialog(
                    [](ProxyAuth* dialog) {
                        dialog->SetUserName(QStringLiteral("typed"));
                        dialog->SetPassword(QStringLiteral("typedpw"));
                    },
                    r.dialogAnswer, &seen);
            }
            CAtlString user, password;
            const bool result = handler.OnAuthorizationRequired(CAtlString(L"proxy"), 8080, user, password);
            EXPECT_EQ(result, r.expectResult);
            EXPECT_EQ(seen, r.expectDialog);
            if (result) {
                EXPECT_FALSE(user.IsEmpty());
            }
        }
    }
}

TEST_F(ProxyHandlerTest, AcceptedSettingsDialogClearsCancel)
{
    ProxyHandlerBase handler;
    handler.m_promptAllowed = true;
    handler.OnAuthorizationCanceled();
    CAtlString user, password;
    EXPECT_FALSE(handler.OnAuthorizationRequired(CAtlString(L"p"), 1, user, password));

    auto watcher = answerNextDialog([](ProxyAuth* d) { d->SetUserName(QStringLiteral("carol")); }, true);
    EXPECT_TRUE(handler.ShowDialog(nullptr));
    EXPECT_FALSE(handler.m_cancelled);
    EXPECT_EQ(QString(handler.m_userName), QStringLiteral("carol"));
    EXPECT_TRUE(handler.OnAuthorizationRequired(CAtlString(L"p"), 1, user, password));
    EXPECT_EQ(QString(user), QStringLiteral("carol"));
}

TEST_F(ProxyHandlerTest, OnlyAHostChangeWritesThePreferences)
{
    ProxyHandlerBase handler;
    handler.m_host = CAtlString(L"old.proxy");
    handler.m_port = 8080;
    ASSERT_TRUE(handler.SavePreferences());

    auto watcher = answerNextDialog([](ProxyAuth* d) { d->SetPort(9999); }, true);
    ASSERT_TRUE(handler.ShowDialog(nullptr));
    EXPECT_EQ(handler.m_port, 9999);
    ProxyHandlerBase stored;
    stored.LoadPreferences();
    EXPECT_EQ(stored.m_port, 8080);

    watcher = answerNextDialog([](ProxyAuth* d) { d->SetHost(QStringLiteral("new.proxy")); }, true);
    ASSERT_TRUE(handler.ShowDialog(nullptr));
    stored.LoadPreferences();
    EXPECT_EQ(QString(stored.m_host), QStringLiteral("new.proxy"));
    EXPECT_EQ(stored.m_port, 9999);

    watcher = answerNextDialog([](ProxyAuth* d) { d->SetHost(QStringLiteral("ignored")); }, false);
    EXPECT_FALSE(handler.ShowDialog(nullptr));
    EXPECT_EQ(QString(handler.m_host), QStringLiteral("new.proxy"));
}

TEST(ProxyAuth, PortValidatorAndRequestForm)
{
    ProxyAuth dialog;
    const QValidator* validator = dialog.form()->proxyPortEdit->validator();
    ASSERT_NE(validator, nullptr);
    const struct {
        const char* text;
        bool acceptable;
    } cases[] = { { "0", false }, { "1", true }, { "65534", true }, { "65535", false }, { "x", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(validator->validate(text, pos) == QValidator::Acceptable, c.acceptable);
    }

    dialog.SetPort(70000); // set from outside the range: shown as it is
    EXPECT_EQ(dialog.GetPort(), 70000);
    dialog.form()->proxyPortEdit->setText(QStringLiteral("abc"));
    EXPECT_EQ(dialog.GetPort(), 0);

    dialog.SetPasswordRequestMode();
    EXPECT_TRUE(dialog.form()->proxyHostEdit->isReadOnly());
    EXPECT_TRUE(dialog.form()->proxyPortEdit->isReadOnly());
    EXPECT_FALSE(dialog.form()->proxyUserNameEdit->isReadOnly());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Proxy Authentication Required"));
}

} // namespace
