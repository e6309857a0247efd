#pragma once

#include <QJSValue>

// A script object as the plug-in bridge holds it: a stable address for one
// object of a JSContext, owned by that context.
class JSObject {
public:
    explicit JSObject(const QJSValue& value)
        : m_value(value)
    {
    }
    const QJSValue& Value() const { return m_value; }

private:
    QJSValue m_value;
};
