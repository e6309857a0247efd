#include "QtInstallationObserver.h"

#include "CGalleryInstallationItem.h"

#include <chrono>

namespace {

qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

QtInstallationObserver::QtInstallationObserver(QObject* parent)
    : QObject(parent)
{
    static const bool registered = [] {
        qRegisterMetaType<eGalleryInstallationProgress>("eGalleryInstallationProgress");
        qRegisterMetaType<CAtlString>("CAtlString");
        return true;
    }();
    Q_UNUSED(registered);
}

void QtInstallationObserver::SetClock(Clock c)
{
    clock = std::move(c);
}

void QtInstallationObserver::InstallationProgress(eGalleryInstallationProgress kind,
    CGalleryInstallationItem* item, const wchar_t* text, int completeCurrent, int completeAll)
{
    IGalleryInstallationObserverChain::InstallationProgress(kind, item, text, completeCurrent, completeAll);

    // A monotonic clock: a wall clock would stall the dialogs when it is
    // set back or passes midnight.
    const qint64 now = clock ? clock() : steadyMilliseconds();
    if (!started) {
        started = true;
        lastEmitted = now;
    }
    // A new category is shown at once too: a phase runs through its
    // categories faster than the throttle, and the first would stay.
    if (now - lastEmitted > 499 || int(kind) != lastKind || item != lastItem) {
        lastEmitted = now;
        lastKind = int(kind);
        lastItem = item;
        const CAtlString title = item ? item->GetTitle(nullptr) : CAtlString();
        const CAtlString fileName = text ? CAtlString(text) : CAtlString();
        Q_EMIT ProgressSignal(kind, title, fileName, completeCurrent, completeAll);
    }
}
