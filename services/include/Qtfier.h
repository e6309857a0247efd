#pragma once

#include <QObject>
#include <boost/function.hpp>

// Lets any signal or single-shot timer run a plain callable.
class Qtfier : public QObject {
    Q_OBJECT
public:
    explicit Qtfier(boost::function<void()> callback);

    void SetCallback(boost::function<void()> callback);

public Q_SLOTS:
    void Slot();

private:
    boost::function<void()> m_callback;
};
