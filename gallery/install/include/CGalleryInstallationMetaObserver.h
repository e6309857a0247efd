#pragma once

#include "CAtlString.h"
#include "IGalleryInstallationObserver.h"

#include <QtGlobal>

#include <atomic>

class IProxyObserver;

// Every progress report of the engine and of a download passes here. It
// remembers the last downloading report, so that a download's byte
// progress is reported as the step percentage of that report.
class CGalleryInstallationMetaObserver {
public:
    CGalleryInstallationMetaObserver() = default;
    explicit CGalleryInstallationMetaObserver(IGalleryInstallationObserver* observer)
        : m_observer(observer)
    {
    }
    virtual ~CGalleryInstallationMetaObserver() = default;

    void SetObserver(IGalleryInstallationObserver* observer) { m_observer = observer; }
    IGalleryInstallationObserver* GetObserver() const { return m_observer; }
    void SetProxyObserver(IProxyObserver* observer) { m_proxyObserver = observer; }
    IProxyObserver* GetProxyObserver() const { return m_proxyObserver; }

    void InstallationProgress(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
        const wchar_t* name, int stepPercent, int overallPercent);
    // Byte progress of a download, 64-bit so that files beyond 2 GiB report
    // sensibly; unused and format are kept for callers. Returns 0.
    virtual int OnProgress(qint64 done, qint64 total, unsigned long unused, const char* format);
    virtual bool ShouldAuthenticate() { return true; }
    // The engine's cancel flag, so that a download in progress can stop at
    // once instead of waiting for its data or its time-out.
    void SetCancelFlag(const std::atomic<bool>* flag) { m_cancelFlag = flag; }
    bool IsCancelled() const { return m_cancelFlag && m_cancelFlag->load(); }

private:
    IGalleryInstallationObserver* m_observer = nullptr;
    IProxyObserver* m_proxyObserver = nullptr;
    const std::atomic<bool>* m_cancelFlag = nullptr;
    CGalleryInstallationItem* m_lastCategory = nullptr;
    eGalleryInstallationProgress m_lastKind = eGalleryInstallationProgressDownloading;
    CAtlString m_lastName;
    int m_lastStepPercent = 0;
    int m_lastOverallPercent = 0;
};
