#pragma once

// The marketplace entry: would show the marketplace address of the URL
// resources, but the marketplace is not offered on this platform, so every
// build ends with "about:blank".

#include "CGalleryOnlinePortal.h"

class CGalleryOnlineMarketplace final : public CGalleryOnlinePortal {
public:
    static const wchar_t* const PreferenceName; // "OnlineMarketplace"
    // A failed build is tried again only when asked this long after it.
    static constexpr int64_t RetryAfter = 7;

    static HRESULT CreateInstance(CGalleryOnlineMarketplace** out);
    static void DeleteInstance(CGalleryOnlineMarketplace** p);

    ~CGalleryOnlineMarketplace() override;

    // False on this platform.
    static bool IsEnabled();

    CAtlString GetUrl() override;

protected:
    HRESULT Initialize() override;

private:
    CGalleryOnlineMarketplace();
};
