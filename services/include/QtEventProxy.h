#pragma once

#include <QEvent>
#include <QObject>
#include <boost/function.hpp>
#include <map>

// An event filter that hands each event, by its type, to a registered
// callable. Its owner installs it with QObject::installEventFilter.
class QtEventProxy : public QObject {
    Q_OBJECT
public:
    using Handler = boost::function<bool(QObject*, QEvent*)>;

    QtEventProxy();

    // An empty handler is ignored, so it never replaces a working one.
    void RegisterEvent(QEvent::Type type, Handler handler);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<QEvent::Type, Handler> m_handlers;
};
