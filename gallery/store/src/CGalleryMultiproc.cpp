/*
 * Keeps the gallery up to date from a background thread. ThreadProc loops until cancelled; in each
 * turn it takes the gallery lock, lets CheckPhase do one of four checks and frees the lock before
 * it waits. The team content check calls back into NeedToCheckRefreshTeamContentManifest, which
 * keeps the last check time of each path in a table shared by the whole process, under a mutex of
 * its own.
 */
#include "CGalleryMultiproc.h"

#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryManifest.h"
#include "CGalleryMultiprocHelper.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanFilePath.h"

#include <map>
#include <mutex>

namespace {

// When each team-content manifest was last checked, by XML path, for the
// life of the process.
std::map<CAtlString, int64_t> g_LastCheckRefreshTeamContentManifestTime;
std::mutex g_checkTimesMutex;

} // namespace

HRESULT CGalleryMultiproc::NotifyOpenProgress(float)
{
    return IsCancelled() ? E_ABORT : S_OK;
}

bool CGalleryMultiproc::NeedToCheckRefreshTeamContentManifest(
    CGalleryManifest* manifest, const CAtlArray<CGalleryExtensionInfo>& records)
{
    if (!manifest || !manifest->GetOrganizations())
        return false;
    // A manifest without organizations is due each time, and its time is not recorded.
    if (manifest->GetOrganizations()->GetCount() == 0)
        return true;
    const CGalleryOrganization* first = manifest->GetOrganizations()->GetAt(0);
    if (!first)
        return false;
    const bool readOnly = first->GetReadOnly();
    const int64_t now = Now();
    const CAtlString path = manifest->GetXmlPath();

    std::lock_guard<std::mutex> lock(g_checkTimesMutex);
    const auto last = g_LastCheckRefreshTeamContentManifestTime.find(path);
    if (last != g_LastCheckRefreshTeamContentManifestTime.end()) {
        // The first record with a positive interval for this path wins. While none is found the
        // value stays -1, and the default then depends on remote or local storage and on
        // read-only.
        int64_t interval = -1;
        for (size_t i = 0; i < records.GetCount() && interval < 0; ++i) {
            if (records[i].m_updateCheckInterval > 0
                && CGallery::StandardizePath(COrvanFilePath(records[i].m_manifestPath)) == path)
                interval = records[i].m_updateCheckInterval;
        }
        if (interval < 0) {
            const int32_t* table = CGallery::IsRemoteFilesystem(path)
                ? CGalleryExtensionInfo::UpdateCheckInterval_RemoteFilesystem
                : CGalleryExtensionInfo::UpdateCheckInterval_LocalFilesystem;
            interval = table[readOnly ? 1 : 0];
        }
        // With a last check at 1000 and an interval of 300, 1299 is too early and 1300 is due. A
        // true result stamps the time, so the caller has to go on and check.
        if (now < last->second + interval)
            return false;
    }
    g_LastCheckRefreshTeamContentManifestTime[path] = now;
    return true;
}

bool CGalleryMultiproc::CheckPhase(int phase, unsigned long& cycle)
{
    switch (phase) {
    case 0:
        return CGalleryMultiprocHelper::Check(CGallery::GetMyContentManifest());
    case 1:
        return CGalleryMultiprocHelper::TeamContentExtensionCheck(this);
    case 2:
        return CGalleryMultiprocHelper::Check(CGallery::GetStockManifest());
    case 3: {
        CAtlArray<CGalleryObject*> objects;
        GetObjectListHelper(CGallery::GetRepositories(), objects);
        if (objects.IsEmpty())
            return false;
        // One repository a turn: with three in the list, cycles 0, 1, 2, 3 pick index 0, 1, 2, 0.
        CGalleryObject* object = objects[cycle % objects.GetCount()];
        ++cycle;
        return CGalleryMultiprocHelper::Check(object);
    }
    default:
        return false;
    }
}

HRESULT CGalleryMultiproc::ThreadProc()
{
    SetLowPriority();
    int phase = 0;
    unsigned long cycle = 0;
    while (!IsCancelled()) {
        bool changed = false;
        if (SUCCEEDED(CGallery::Lock())) {
            // The wait for the lock may have been long, so the cancel is read again before any
            // work.
            if (IsCancelled()) {
                CGallery::Unlock();
                break;
            }
            changed = CheckPhase(phase, cycle);
            CGallery::Unlock();
        }
        phase = (phase + 1) % 4;
        // Half-second steps, so that a cancel ends the wait soon.
        const int steps = changed ? StepsAfterChange : StepsOtherwise;
        for (int i = 0; i < steps && !IsCancelled(); ++i)
            Sleep(0.5);
    }
    return E_ABORT;
}
