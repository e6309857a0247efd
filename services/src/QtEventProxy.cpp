/*
 * Passes each event of a watched object to the handler registered for its type; an event without
 * one goes on unfiltered.
 */
#include "QtEventProxy.h"

#include <utility>

QtEventProxy::QtEventProxy()
    : QObject(nullptr)
{
}

void QtEventProxy::RegisterEvent(QEvent::Type type, Handler handler)
{
    if (!handler)
        return;
    m_handlers[type] = std::move(handler);
}

bool QtEventProxy::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = m_handlers.find(event->type());
    if (it == m_handlers.end())
        return false;
    return it->second(watched, event);
}
