/*
 * Keeps its own copies of the destination and source, so the caller's strings need not outlive the
 * constructor call.
 */
#pragma once

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "CQtGalleryThreadBase.h"

class CGalleryInstallation;

// Runs an engine's Open on a worker thread.
class CGalleryInstallation_OpenInBackgroundThread : public CQtGalleryThreadBase {
public:
    CGalleryInstallation_OpenInBackgroundThread(CGalleryInstallation* engine,
        const COrvanDirectoryPath& destination, const CAtlString& source, bool forceDownload);
    ~CGalleryInstallation_OpenInBackgroundThread() override;

protected:
    int ThreadProc() override;

private:
    // Held as a bare pointer, so the engine must stay alive until the thread is joined.
    CGalleryInstallation* m_engine;
    COrvanDirectoryPath m_destination;
    CAtlString m_source;
    bool m_forceDownload;
};
