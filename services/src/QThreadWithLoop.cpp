#include "QThreadWithLoop.h"

#include "Qtfier.h"
#include "WaitWithQtEvents.h"

#include <QTimer>
#include <utility>

QThreadWithLoop::QThreadWithLoop(boost::function<int()> work)
    : QThread(nullptr)
    , m_work(std::move(work))
{
}

QThreadWithLoop::~QThreadWithLoop()
{
    // Destroying a running QThread aborts the process; an owner that forgot
    // to join waits here instead.
    wait();
}

void QThreadWithLoop::run()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(0);
    Qtfier starter([this] { Run(); });
    QObject::connect(&timer, SIGNAL(timeout()), &starter, SLOT(Slot()));
    timer.start();
    m_exitCode.store(exec());
}

void QThreadWithLoop::Run()
{
    if (!m_work) {
        exit(1);
        return;
    }
    exit(m_work());
}

void QThreadWithLoop::Join()
{
    WaitWithQtEvents waiter([this] { return isRunning(); });
    waiter.Wait();
}
