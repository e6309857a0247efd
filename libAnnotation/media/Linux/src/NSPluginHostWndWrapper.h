#pragma once

#include <QObject>
#include <QString>

class JSContext;
class NSPluginHostWnd;

// The native end of the content's "SVKObj" functions, bound to one plug-in
// instance; unbound (answering false) once that instance is gone.
class NSPluginHostWndWrapper : public QObject {
    Q_OBJECT
public:
    explicit NSPluginHostWndWrapper(JSContext* context)
        : m_context(context)
    {
    }
    Q_INVOKABLE bool ready();
    Q_INVOKABLE bool fscommand(const QString& command, const QString& arguments);

    NSPluginHostWnd* owner = nullptr;

private:
    JSContext* m_context;
};
