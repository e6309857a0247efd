#pragma once

// The gallery's load: run in the caller by CGallery::Initialize(false), on
// a thread of its own by Initialize(true). It holds the gallery lock around
// the whole load, tells the observers "initialized" once it succeeded and,
// for a full load, starts the change-detection job. The last
// CGallery::Uninitialize cancels, joins and deletes it.

#include "CGalleryThreadBase.h"
#include "IGalleryManifestOpenObserver.h"

#include <atomic>

class CGalleryInitializeThread : public CGalleryThreadBase, public IGalleryManifestOpenObserver {
public:
    explicit CGalleryInitializeThread(bool full)
        : m_full(full)
    {
    }
    ~CGalleryInitializeThread() override = default;

    // Stores the fraction; E_FAIL once cancelled, which stops the open.
    HRESULT NotifyOpenProgress(float progress) override;
    float GetProgress() const { return m_progress.load(); }
    bool IsFinished() const { return m_finished.load(); }
    bool IsFull() const { return m_full; }

protected:
    HRESULT ThreadProc() override;

private:
    const bool m_full;
    std::atomic<float> m_progress { 0.0f };
    std::atomic<bool> m_finished { false };
};
