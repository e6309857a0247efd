/*
 * Carries the arguments of one Open call to a background thread: the constructor stores them, and
 * ThreadProc passes them to the engine and returns its result, or E_FAIL when the engine is null.
 */
#include "CGalleryInstallation_OpenInBackgroundThread.h"

#include "CGalleryInstallation.h"

CGalleryInstallation_OpenInBackgroundThread::CGalleryInstallation_OpenInBackgroundThread(
    CGalleryInstallation* engine, const COrvanDirectoryPath& destination, const CAtlString& source,
    bool forceDownload)
    : m_engine(engine)
    , m_destination(destination)
    , m_source(source)
    , m_forceDownload(forceDownload)
{
}

CGalleryInstallation_OpenInBackgroundThread::~CGalleryInstallation_OpenInBackgroundThread() = default;

int CGalleryInstallation_OpenInBackgroundThread::ThreadProc()
{
    return m_engine ? m_engine->Open(m_destination, m_source, m_forceDownload) : E_FAIL;
}
