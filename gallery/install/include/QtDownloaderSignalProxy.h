#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace QtDownloader {

// Who asks a download for credentials.
struct CredentialsRequest {
    QString host;
    quint16 port = 0;
    bool proxy = false;
};

// Asks the user for download credentials on the thread it lives on (the
// thread that initialised the gallery, the GUI thread). The question is
// shown without a nested modal loop and the asking download waits for the
// answer (a worker blocked, the GUI thread with its events flowing), so a
// GUI-thread download that needs credentials while a worker's question is
// up never waits for a dialog that sits below it on its own stack.
// The gallery creates one per process through its hook; the latest one
// alive is Instance().
class QtDownloaderSignalProxy : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(bool answered, const QString& user, const QString& password)>;
    // Shows the question and calls answer exactly once, on this object's
    // thread, now or later; answered is false for Cancel.
    using Prompt = std::function<void(const CredentialsRequest& request, const Answer& answer)>;

    explicit QtDownloaderSignalProxy(QObject* parent = nullptr);
    ~QtDownloaderSignalProxy() override;

    static QtDownloaderSignalProxy* Instance();

    // Replaces the credentials dialog (tests, hosts with their own form); an
    // empty prompt brings the dialog back. Set on this object's thread.
    void SetPrompt(Prompt prompt);

    // From any thread: asks on this object's thread and waits for the answer.
    // False, with user and password untouched, for Cancel.
    bool Ask(const CredentialsRequest& request, QString& user, QString& password);

    // Starts the question; on this object's thread.
    void slotPromptForProxyAuthentication(const CredentialsRequest& request, const Answer& answer);

Q_SIGNALS:
    void finishedProxyAuthentication();

private:
    Prompt m_prompt;
};

} // namespace QtDownloader
