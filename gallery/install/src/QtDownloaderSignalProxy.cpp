/*
 * Carries a request for a login to the thread this object lives on and blocks the asker until the
 * answer is in. Ask queues the question and waits on a shared Pending; the slot shows it through
 * the prompt that was set, or else a dialog, and the answer callback fills Pending and wakes the
 * waiter.
 */
#include "QtDownloaderSignalProxy.h"

#include "OVProxyDialog.h"

#include <QEventLoop>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>
#include <atomic>
#include <memory>

namespace QtDownloader {

namespace {

std::atomic<QtDownloaderSignalProxy*> s_instance { nullptr };

void dialogPrompt(const CredentialsRequest& request, const QtDownloaderSignalProxy::Answer& answer)
{
    auto* dialog = new OVProxyDialog(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SetRequester(request.host, request.port, request.proxy);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        answer(result == QDialog::Accepted, dialog->username(), dialog->password());
    });
    dialog->open();
}

// Shared by Ask and the copies of the answer callback, so a second call after Ask has returned
// still finds it alive; done makes the first answer count.
struct Pending {
    QMutex mutex;
    QWaitCondition answered;
    bool done = false;
    bool ok = false;
    QString user;
    QString password;
};

} // namespace

QtDownloaderSignalProxy::QtDownloaderSignalProxy(QObject* parent)
    : QObject(parent)
{
    s_instance.store(this);
}

QtDownloaderSignalProxy::~QtDownloaderSignalProxy()
{
    // Clears the pointer only while it still names this object, so a newer instance stays
    // registered. The exchange overwrites its first argument on a mismatch, hence the local.
    QtDownloaderSignalProxy* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

QtDownloaderSignalProxy* QtDownloaderSignalProxy::Instance()
{
    return s_instance.load();
}

void QtDownloaderSignalProxy::SetPrompt(Prompt prompt)
{
    m_prompt = std::move(prompt);
}

bool QtDownloaderSignalProxy::Ask(const CredentialsRequest& request, QString& user, QString& password)
{
    auto pending = std::make_shared<Pending>();
    const Answer answer = [pending](bool ok, const QString& u, const QString& p) {
        QMutexLocker lock(&pending->mutex);
        if (pending->done)
            return;
        pending->done = true;
        pending->ok = ok;
        pending->user = u;
        pending->password = p;
        pending->answered.wakeAll();
    };
    // Queued even on this thread, so the question never runs inside the
    // caller's handler.
    QMetaObject::invokeMethod(
        this, [this, request, answer]() { slotPromptForProxyAuthentication(request, answer); },
        Qt::QueuedConnection);

    QMutexLocker lock(&pending->mutex);
    // The queued question needs this thread's event loop, so waiting on the condition here would
    // never end. The mutex is released during each 10 ms turn because the answer callback locks
    // it.
    if (QThread::currentThread() == thread()) {
        while (!pending->done) {
            lock.unlock();
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
            lock.relock();
        }
    } else {
        while (!pending->done)
            pending->answered.wait(&pending->mutex);
    }
    if (!pending->ok)
        return false;
    user = pending->user;
    password = pending->password;
    return true;
}

void QtDownloaderSignalProxy::slotPromptForProxyAuthentication(
    const CredentialsRequest& request, const Answer& answer)
{
    // The answer can come after this object is gone; it must still reach the waiter, but without
    // the signal.
    QPointer<QtDownloaderSignalProxy> self(this);
    const Answer finish = [self, answer](bool ok, const QString& user, const QString& password) {
        answer(ok, user, password);
        if (self)
            Q_EMIT self->finishedProxyAuthentication();
    };
    if (m_prompt)
        m_prompt(request, finish);
    else
        dialogPrompt(request, finish);
}

} // namespace QtDownloader
