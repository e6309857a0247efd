/*
 * Wraps the engine's Run as a thread job: ThreadProc returns the result of Run, or E_FAIL when the
 * engine is null.
 */
#include "CGalleryInstallation_RunInBackgroundThread.h"

#include "CGalleryInstallation.h"

CGalleryInstallation_RunInBackgroundThread::CGalleryInstallation_RunInBackgroundThread(
    CGalleryInstallation* engine)
    : m_engine(engine)
{
}

CGalleryInstallation_RunInBackgroundThread::~CGalleryInstallation_RunInBackgroundThread() = default;

int CGalleryInstallation_RunInBackgroundThread::ThreadProc()
{
    return m_engine ? m_engine->Run() : E_FAIL;
}
