/*
 * Supplies UUIDs and local time, from replaceable functions if set and from the system if not. One
 * mutex guards both replacements, which live in function-local statics and so exist before their
 * first use, even during static initialization.
 */
#include "CGalleryItemSources.h"

#include <mutex>
#include <uuid/uuid.h>

namespace {

std::mutex& GalleryItemSourcesMutex()
{
    static std::mutex mutex;
    return mutex;
}

boost::function<CAtlString()>& GalleryItemUuidSource()
{
    static boost::function<CAtlString()> source;
    return source;
}

boost::function<std::tm()>& GalleryItemClock()
{
    static boost::function<std::tm()> clock;
    return clock;
}

} // namespace

CAtlString CGalleryItemSources::NewUuid()
{
    boost::function<CAtlString()> source;
    {
        // The function is copied under the lock and called after it is released: the mutex is not
        // recursive, so a source that calls a setter would otherwise deadlock.
        std::lock_guard<std::mutex> lock(GalleryItemSourcesMutex());
        source = GalleryItemUuidSource();
    }
    if (source)
        return source();
    uuid_t uuid;
    uuid_generate(uuid);
    // 36 characters and the closing NUL.
    char text[37];
    uuid_unparse_upper(uuid, text);
    return CAtlString(text);
}

std::tm CGalleryItemSources::LocalTime()
{
    boost::function<std::tm()> clock;
    {
        std::lock_guard<std::mutex> lock(GalleryItemSourcesMutex());
        clock = GalleryItemClock();
    }
    if (clock)
        return clock();
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

void CGalleryItemSources::SetUuidSource(const boost::function<CAtlString()>& source)
{
    std::lock_guard<std::mutex> lock(GalleryItemSourcesMutex());
    GalleryItemUuidSource() = source;
}

void CGalleryItemSources::SetClock(const boost::function<std::tm()>& clock)
{
    std::lock_guard<std::mutex> lock(GalleryItemSourcesMutex());
    GalleryItemClock() = clock;
}
