#pragma once

// "Online Resources": a local HTML page built from the maker's template and
// an RSS 2.0 feed of links that an administrator names in the machine-wide
// preference "OnlineResources". The page is rebuilt when the feed's time to
// live has passed or the preference changed.

#include "CGalleryOnlinePortal.h"

class CGalleryOnlineResources final : public CGalleryOnlinePortal {
public:
    static const wchar_t* const PreferenceName; // "OnlineResources"
    // Template and feed downloads above this size count as failed.
    static constexpr long long MaxFileSize = 4 * 1024 * 1024;
    // Without a feed, or after a failed one, the page is rebuilt after this
    // many seconds.
    static constexpr int64_t FallbackLifetime = 1440;
    // A failed build is tried again only when asked this long after it.
    static constexpr int64_t RetryAfter = 6;

    static HRESULT CreateInstance(CGalleryOnlineResources** out);
    static void DeleteInstance(CGalleryOnlineResources** p);

    ~CGalleryOnlineResources() override;

    CAtlString GetUrl() override;

    // The template's address: the education page when team content of the
    // maker's host is registered, else the corporate page, with "%LANG%"
    // and "%VER%" filled. Registered as the gallery's onlineResourcesUrl.
    static CAtlString GetTemplateUrl();

protected:
    HRESULT Initialize() override;

private:
    CGalleryOnlineResources();
    static CAtlString ReadPreference();
};
