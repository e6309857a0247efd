#pragma once

#include <QObject>
#include <QString>

class JSContext;

// The text the content reads as its location.
struct NSPluginHostLocationRecord {
    const char* first;
    const char* second;
};

// The native end of the "location" getters; reachable only from them.
class NSPluginHostLocation : public QObject {
    Q_OBJECT
public:
    explicit NSPluginHostLocation(JSContext* context)
        : m_context(context)
    {
    }
    Q_INVOKABLE QString read(int line) const;

private:
    JSContext* m_context;
};
