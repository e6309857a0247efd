#pragma once

// The common base of the gallery tree's two web entries, the online
// resources and the marketplace: a node whose page address is worked out on
// its own worker thread and handed to the host when it asks (GetUrl). The
// host asks on its display thread while the worker builds, so the address
// and the page state are read and written under the gallery lock, which is
// never held across a build.
//
// Destroy an entry only after Cancel and Join; the leaf classes join a
// running build in their destructors as a last resort.

#include "CAtlString.h"
#include "CGalleryObject.h"
#include "CGalleryThreadBase.h"
#include "COrvanFilePath.h"
#include "IGalleryObserver.h"
#include "IGalleryOnlineEntry.h"
#include "WinTypes.h"

#include <cstdint>

class CGalleryOnlinePortal : public CGalleryThreadBase, public CGalleryObject, public IGalleryOnlineEntry {
public:
    // The address after a failed build.
    static const wchar_t* const ErrorUrl; // "about:blank"

    ~CGalleryOnlinePortal() override;

    // The entry behind a node, or null for a node of another kind.
    static CGalleryOnlinePortal* FromObject(CGalleryObject* object);

    // Loads the gallery's URL resources (once per process unless an
    // override address is set).
    static HRESULT LoadUrls();

    CGalleryObject* GetGalleryObject() override { return this; }
    CAtlString GetName() const override;
    void SetName(const CAtlString& name) override;
    void Cancel() override { CGalleryThreadBase::Cancel(); }
    void Join() override { CGalleryThreadBase::Join(); }

    // Deletes the page file of a ready page and forgets the address.
    void Clear();

protected:
    CGalleryOnlinePortal(eGalleryObjectType type, eGalleryNotificationType notification,
        const wchar_t* preferenceName, const CAtlString& name);

    // One build: Initialize, "about:blank" when it fails, then the
    // observers are told.
    HRESULT ThreadProc() override;
    virtual HRESULT Initialize() = 0;

    // Under the gallery lock: starts a build unless one runs, with the
    // address emptied. A thread that cannot be had counts as a failed build.
    void StartBuild();

    // All guarded by the gallery lock; times are seconds of the jobs' clock
    // (CGalleryThreadBase::Now).
    CAtlString m_name;
    CAtlString m_builtWith; // the preference's value the page was built with
    const eGalleryNotificationType m_notificationType;
    int64_t m_expiry = 0;
    bool m_pageReady = false;
    COrvanFilePath m_pageFile;
    CAtlString m_url;
    const CAtlString m_preferenceName;
    int64_t m_lastBuildEnd = 0;
};
