#pragma once

class CQtGalleryThreadBase;

// Told when a run of an installation job has ended, on the thread that ran
// it (the worker, or the caller of a synchronous run).
class IQtGalleryThreadObserver {
public:
    virtual ~IQtGalleryThreadObserver() = default;
    virtual void OnThreadFinished(CQtGalleryThreadBase* thread) = 0;
};
