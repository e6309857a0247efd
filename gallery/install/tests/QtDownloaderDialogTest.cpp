/*
 * Checks the login dialog in two ways: built directly, to see what it says and how it starts, and
 * opened by the signal proxy for a worker thread that asks for credentials. In the second case Ask
 * holds the worker while the dialog runs on the test's thread, where a timer fills it in and
 * closes it. The answer and the texts come back in variables that are checked only after the
 * worker has ended.
 */
#include "OVProxyDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(OVProxyDialogTest, NamesWhoAsksAndStartsEmpty)
{
    struct Case {
        bool proxy;
        const char* who;
    };
    for (const Case& c : { Case { true, "proxy" }, Case { false, "server" } }) {
        OVProxyDialog dialog;
        // The host contains markup that must show up literally; the label's plain text format
        // keeps a host name from styling the message.
        dialog.SetRequester(QStringLiteral("cache.example <b>x</b>"), 3128, c.proxy);
        const QString message = dialog.form()->MessageLabel->text();
        EXPECT_TRUE(message.contains(QStringLiteral("cache.example <b>x</b>")));
        EXPECT_TRUE(message.contains(QStringLiteral("3128")));
        EXPECT_TRUE(message.contains(QLatin1String(c.who)));
        EXPECT_EQ(dialog.form()->MessageLabel->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Password Required"));
        EXPECT_TRUE(dialog.username().isEmpty());
        EXPECT_TRUE(dialog.password().isEmpty());
        EXPECT_EQ(dialog.form()->PasswordLineEdit->echoMode(), QLineEdit::Password);
    }
}

#include "QtDownloaderSignalProxy.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>

// Without a replacement prompt the dialog itself asks, on the signal proxy's
// thread, while the asking worker waits; Cancel hands over nothing.
TEST(OVProxyDialogTest, TheSignalProxyShowsTheDialogForAWaitingWorker)
{
    QtDownloader::QtDownloaderSignalProxy signalProxy;
    for (const bool accept : { true, false }) {
        SCOPED_TRACE(accept);
        std::atomic<bool> answered { false };
        QString user = "unchanged";
        QString password = "unchanged";
        QThread* worker = QThread::create([&] {
            answered = signalProxy.Ask({ QStringLiteral("proxy.example"), 3128, true }, user, password);
        });
        QEventLoop loop;
        QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
        QTimer answerer;
        // The dialog appears at an unknown moment and runs its own nested event loop, so a
        // repeating timer looks for it. Ticks that find no such modal dialog do nothing.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<OVProxyDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            EXPECT_TRUE(dialog->form()->MessageLabel->text().contains("proxy.example"));
            // Both fields are filled even when the dialog is then rejected, so the unchanged
            // strings below show that Cancel drops typed text.
            dialog->form()->UsernameLineEdit->setText("pat");
            dialog->form()->PasswordLineEdit->setText("pw");
            accept ? dialog->accept() : dialog->reject();
        });
        answerer.start(10);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        worker->wait();
        delete worker;
        EXPECT_EQ(answered.load(), accept);
        EXPECT_EQ(user, accept ? QStringLiteral("pat") : QStringLiteral("unchanged"));
        EXPECT_EQ(password, accept ? QStringLiteral("pw") : QStringLiteral("unchanged"));
    }
}
