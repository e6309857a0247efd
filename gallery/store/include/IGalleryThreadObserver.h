#pragma once

class CGalleryThreadBase;

// Told once after each run of a gallery job, on the thread that ran it. No
// class of the gallery implements it; hosts may.
class IGalleryThreadObserver {
public:
    virtual ~IGalleryThreadObserver() = default;
    virtual void OnThreadFinished(CGalleryThreadBase* thread) = 0;
};
