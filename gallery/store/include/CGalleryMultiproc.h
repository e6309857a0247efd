#pragma once

// The change-detection job of a gallery loaded in the background: it polls
// the gallery's sources in turn (My Content, the team content, the stock
// collection, then one repository per cycle) and reloads what other
// processes changed on disk, waiting 9 seconds after a change and 15
// otherwise. The installer never starts it.
//
// Each check runs under the gallery lock, which is released around every
// manifest open and every notification; observers hear of changes on the
// job's thread.

#include "CAtlArray.h"
#include "CGalleryThreadBase.h"
#include "IGalleryManifestOpenObserver.h"

class CGalleryExtensionInfo;
class CGalleryManifest;

class CGalleryMultiproc : public CGalleryThreadBase, public IGalleryManifestOpenObserver {
public:
    CGalleryMultiproc() = default;
    ~CGalleryMultiproc() override = default;

    // E_ABORT once cancelled, which stops a manifest being opened.
    HRESULT NotifyOpenProgress(float progress) override;

    // Whether a team-content manifest is due for a check, remembering the
    // time per XML path: the first check of a path is always due, later
    // ones after the record's interval, else 35 s (60 s when read-only) on
    // a local disk, 180 s (2100 s) on a remote one. A manifest without
    // organizations is due and nothing is remembered.
    static bool NeedToCheckRefreshTeamContentManifest(
        CGalleryManifest* manifest, const CAtlArray<CGalleryExtensionInfo>& records);

    // One check of the polling loop, with the gallery lock held: phase 0 My
    // Content, 1 the team content, 2 the stock collection, 3 repository
    // number cycle (modulo their count; cycle then grows). Whether something
    // changed; the next phase is (phase + 1) % 4.
    bool CheckPhase(int phase, unsigned long& cycle);

    // Half-second steps between checks.
    static constexpr int StepsAfterChange = 18;
    static constexpr int StepsOtherwise = 30;

protected:
    // The polling loop; E_ABORT, its only way out, once cancelled.
    HRESULT ThreadProc() override;
};
