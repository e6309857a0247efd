#pragma once

#include "CQtGalleryThreadBase.h"

class CGalleryInstallation;

// Runs an engine's Run on a worker thread.
class CGalleryInstallation_RunInBackgroundThread : public CQtGalleryThreadBase {
public:
    explicit CGalleryInstallation_RunInBackgroundThread(CGalleryInstallation* engine);
    ~CGalleryInstallation_RunInBackgroundThread() override;

protected:
    int ThreadProc() override;

private:
    CGalleryInstallation* m_engine;
};
