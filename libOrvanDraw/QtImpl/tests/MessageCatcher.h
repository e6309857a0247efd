/*
 * Installs a static function as Qt's message handler for the object's lifetime and puts the former
 * handler back at the end.
 */
#pragma once

// Collects the Qt warnings logged while it exists.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class MessageCatcher {
public:
    MessageCatcher() { s_previous = qInstallMessageHandler(&MessageCatcher::handle); }
    ~MessageCatcher()
    {
        qInstallMessageHandler(s_previous);
        s_warnings.clear();
    }
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    const QStringList& warnings() const { return s_warnings; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Messages of other types are dropped, not passed on to the former handler.
        if (type == QtWarningMsg)
            s_warnings << message;
    }

    // Static because Qt takes a plain function pointer; a second live instance would overwrite the
    // saved handler.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_warnings;
};
