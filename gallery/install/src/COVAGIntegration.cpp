/*
 * Keeps one process-wide record of addresses and one of time limits for the integration, both
 * guarded by a single mutex. Getters and setters copy a whole record under the lock, so callers
 * work on their own snapshot; a reader may still see new addresses beside old time limits between
 * two setter calls.
 */
#include "COVAGIntegration.h"

#include <mutex>

namespace {

// Set on the loading thread, read wherever the integration runs.
std::mutex& integrationMutex()
{
    static std::mutex m;
    return m;
}

COVAGIntegration::Urls& urlsRecord()
{
    static COVAGIntegration::Urls urls;
    return urls;
}

COVAGIntegration::TimeOuts& timeOutsRecord()
{
    static COVAGIntegration::TimeOuts timeOuts;
    return timeOuts;
}

} // namespace

COVAGIntegration::Urls COVAGIntegration::GetUrls()
{
    std::lock_guard<std::mutex> lock(integrationMutex());
    return urlsRecord();
}

void COVAGIntegration::SetUrls(const Urls& urls)
{
    std::lock_guard<std::mutex> lock(integrationMutex());
    urlsRecord() = urls;
}

COVAGIntegration::TimeOuts COVAGIntegration::GetTimeOuts()
{
    std::lock_guard<std::mutex> lock(integrationMutex());
    return timeOutsRecord();
}

void COVAGIntegration::SetTimeOuts(const TimeOuts& timeOuts)
{
    std::lock_guard<std::mutex> lock(integrationMutex());
    timeOutsRecord() = timeOuts;
}
