#pragma once

// Turns the engine's progress reports, made on its worker thread, into a
// Qt signal the dialogs receive queued on the main thread. Every report is
// passed down the chain; the signal is thinned to one per 500 ms unless the
// kind changes, so fast per-file reports do not flood the event queue.

#include "CAtlString.h"
#include "IGalleryInstallationObserverChain.h"

#include <QMetaType>
#include <QObject>
#include <functional>

Q_DECLARE_METATYPE(eGalleryInstallationProgress)
Q_DECLARE_METATYPE(CAtlString)

class QtInstallationObserver : public QObject, public IGalleryInstallationObserverChain {
    Q_OBJECT
public:
    // Milliseconds of a monotonic clock.
    using Clock = std::function<qint64()>;

    explicit QtInstallationObserver(QObject* parent = nullptr);

    void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* item,
        const wchar_t* text, int completeCurrent, int completeAll) override;

    // For tests: an empty clock restores the steady clock.
    void SetClock(Clock clock);

Q_SIGNALS:
    void ProgressSignal(eGalleryInstallationProgress eProgress, CAtlString itemTitle, CAtlString fileName,
        int completeCurrent, int completeAll);

private:
    Clock clock;
    bool started = false;
    qint64 lastEmitted = 0;
    int lastKind = 0;
    // Compared only, never followed: the category of the last report shown.
    const CGalleryInstallationItem* lastItem = nullptr;
};
