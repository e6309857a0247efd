#include "ProxyHandler.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

QString str(const CAtlString& s)
{
    return QString::fromWCharArray(s.GetString());
}

// Every Qt message while alive, to check that no secret reaches a log.
class MessageLog {
public:
    MessageLog()
    {
        s_messages = &m_messages;
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_messages->append(text); });
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_messages = nullptr;
    }
    QString all() const { return m_messages.join('\n'); }

private:
    static QStringList* s_messages;
    QStringList m_messages;
    QtMessageHandler m_previous;
};
QStringList* MessageLog::s_messages = nullptr;

// Handles the prompt if one comes up, so that no test waits on a modal
// dialog: counts it and lets `act` fill it in and close it.
class PromptWatch {
public:
    explicit PromptWatch(std::function<void(QDialog*)> act)
        : m_act(std::move(act))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++prompts;
                m_act(dialog);
            }
        });
        m_timer.start();
    }
    int prompts = 0;

private:
    std::function<void(QDialog*)> m_act;
    QTimer m_timer;
};

// What the download side receives: strings that show whether they were
// touched.
struct Asked {
    bool answer = false;
    QString user;
    QString password;
};

Asked ask(IProxyObserver& observer)
{
    CAtlString user(L"untouched-user");
    CAtlString password(L"untouched-password");
    Asked asked;
    asked.answer = observer.AuthorizationRequred(CAtlString(L"proxy.example"), 3128, user, password);
    asked.user = str(user);
    asked.password = str(password);
    return asked;
}

} // namespace

TEST(ProxyHandler, SettingsBeforeAndAfterTheyAreGiven)
{
    ProxyHandler handler;
    IProxyObserver& observer = handler;
    CAtlString host(L"x"), user(L"x"), password(L"x");
    int port = -1;
    observer.QuerySettings(host, port, user, password);
    EXPECT_EQ(str(host), "");
    EXPECT_EQ(port, 0);
    EXPECT_EQ(str(user), "");
    EXPECT_EQ(str(password), "");

    handler.SetProxy(CAtlString(L"proxy.example:3128"));
    handler.m_port = 3128;
    handler.m_userName = L"alice";
    handler.m_password = L"s3cret";
    observer.QuerySettings(host, port, user, password);
    EXPECT_EQ(str(host), "proxy.example:3128");
    EXPECT_EQ(port, 3128);
    EXPECT_EQ(str(user), "alice");
    EXPECT_EQ(str(password), "s3cret");
    // Progress changes nothing the download side can see.
    observer.DataReadProgress(10, 100);
    observer.QuerySettings(host, port, user, password);
    EXPECT_EQ(str(host), "proxy.example:3128");
}

TEST(ProxyHandler, CredentialRequests)
{
    struct Case {
        const char* name;
        const wchar_t* storedUser;
        bool promptAllowed;
        bool cancelFirst;
        bool acceptPrompt; // when a prompt comes up
        std::vector<Asked> answers; // one per request, in order
        int prompts;
    } cases[] = {
        // Stored credentials go out once; then, without prompting, nothing.
        { "stored once", L"alice", false, false, false,
            { { true, "alice", "s3cret" }, { false, "untouched-user", "untouched-password" } }, 0 },
        // After the download side cancelled, nothing is offered: neither the
        // stored credentials nor a prompt.
        { "cancel silences", L"alice", true, true, true,
            { { false, "untouched-user", "untouched-password" },
                { false, "untouched-user", "untouched-password" } },
            0 },
        // A prompt the user cancels silences every later request.
        { "prompt cancelled", L"", true, false, false,
            { { false, "untouched-user", "untouched-password" },
                { false, "untouched-user", "untouched-password" } },
            1 },
        // Typed credentials are handed out; the next request asks again.
        { "prompt accepted", L"", true, false, true, { { true, "bob", "typed" }, { true, "bob", "typed" } },
            2 },
        // Stored first, the prompt only after they failed.
        { "stored then prompt", L"alice", true, false, true,
            { { true, "alice", "s3cret" }, { true, "bob", "typed" } }, 1 },
        { "nothing stored, no prompt", L"", false, false, false,
            { { false, "untouched-user", "untouched-password" } }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog log;
        ProxyHandler handler;
        handler.m_userName = c.storedUser;
        handler.m_password = L"s3cret";
        handler.m_promptAllowed = c.promptAllowed;
        IProxyObserver& observer = handler;
        if (c.cancelFirst)
            observer.AuthorizationCanceled();
        PromptWatch watch([&](QDialog* dialog) {
            if (!c.acceptPrompt) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit*>("proxyUserNameEdit")->setText("bob");
            dialog->findChild<QLineEdit*>("proxyPasswordEdit")->setText("typed");
            dialog->accept();
        });
        for (size_t i = 0; i < c.answers.size(); ++i) {
            const Asked asked = ask(observer);
            EXPECT_EQ(asked.answer, c.answers[i].answer) << "request " << i;
            EXPECT_EQ(asked.user, c.answers[i].user) << "request " << i;
            EXPECT_EQ(asked.password, c.answers[i].password) << "request " << i;
        }
        EXPECT_EQ(watch.prompts, c.prompts);
        EXPECT_FALSE(log.all().contains("s3cret"));
        EXPECT_FALSE(log.all().contains("typed"));
    }
}

// Accepting the settings dialog makes the new proxy the one downloads use
// at once; clearing its address leaves downloads without a proxy; a
// cancelled dialog changes nothing.
TEST(ProxyHandler, AcceptedDialogSetsTheApplicationProxy)
{
    const QNetworkProxy saved = QNetworkProxy::applicationProxy();
    struct Case {
        const char* name;
        QString host; // typed into the dialog
        bool accept;
        bool result;
        QNetworkProxy::ProxyType type;
        QString proxyHost;
    } cases[] = {
        { "new proxy", "proxy.example", true, true, QNetworkProxy::HttpProxy, "proxy.example" },
        { "address cleared", "", true, true, QNetworkProxy::NoProxy, "" },
        { "cancelled", "other.example", false, false, QNetworkProxy::HttpProxy, "old.example" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "old.example", 8080));
        ProxyHandler handler;
        handler.SetProxy(CAtlString(L"old.example"));
        handler.m_port = 8080;
        PromptWatch watch([&](QDialog* dialog) {
            if (!c.accept) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit*>("proxyHostEdit")->setText(c.host);
            dialog->findChild<QLineEdit*>("proxyUserNameEdit")->setText("carol");
            dialog->findChild<QLineEdit*>("proxyPasswordEdit")->setText("pw");
            dialog->accept();
        });
        EXPECT_EQ(handler.ShowDialog(nullptr), c.result);
        EXPECT_EQ(watch.prompts, 1);
        const QNetworkProxy now = QNetworkProxy::applicationProxy();
        EXPECT_EQ(now.type(), c.type);
        EXPECT_EQ(now.hostName(), c.proxyHost);
        if (c.type == QNetworkProxy::HttpProxy && c.accept) {
            EXPECT_EQ(now.user(), "carol");
        }
    }
    QNetworkProxy::setApplicationProxy(saved);
}
