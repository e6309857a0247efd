/*
 * Stores three process-wide callbacks behind one mutex. Setters replace a hook, and getters return
 * a copy made under the lock. The caller thus runs its copy with the lock released, so a hook may
 * itself call these methods without deadlock, and a copy fetched before Clear can still run
 * afterwards.
 */
#include "CGalleryHooks.h"

#include <mutex>

namespace {

struct Hooks {
    std::mutex mutex;
    CGalleryHooks::Browse browse;
    CGalleryHooks::Online online;
    boost::function<CAtlString()> applicationFolder;
};

// Never destroyed: a worker thread may still ask for a hook while the
// process exits.
Hooks& hooks()
{
    // Initialization of a local static is thread-safe, so simultaneous first calls share one
    // instance.
    static Hooks* const instance = new Hooks;
    return *instance;
}

} // namespace

void CGalleryHooks::SetBrowse(const Browse& browse)
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.browse = browse;
}

CGalleryHooks::Browse CGalleryHooks::GetBrowse()
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.browse;
}

void CGalleryHooks::SetOnline(const Online& online)
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.online = online;
}

CGalleryHooks::Online CGalleryHooks::GetOnline()
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.online;
}

void CGalleryHooks::SetApplicationFolder(const boost::function<CAtlString()>& hook)
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.applicationFolder = hook;
}

boost::function<CAtlString()> CGalleryHooks::GetApplicationFolder()
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.applicationFolder;
}

void CGalleryHooks::Clear()
{
    Hooks& h = hooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.browse = Browse();
    h.online = Online();
    // GetApplicationFolder then returns an empty function, which throws if called, so callers must
    // test it first.
    h.applicationFolder.clear();
}
