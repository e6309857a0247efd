#pragma once

// The observer of the URL resources download: it says whether the download
// may ask for a login and remembers whether it was asked.

#include "CGalleryInstallationMetaObserver.h"

class CGalleryUrlResourcesDownloadObserver : public CGalleryInstallationMetaObserver {
public:
    explicit CGalleryUrlResourcesDownloadObserver(bool allowAuthentication)
        : m_allowAuthentication(allowAuthentication)
    {
    }
    ~CGalleryUrlResourcesDownloadObserver() override = default;

    bool ShouldAuthenticate() override
    {
        m_authenticationAsked = true;
        return m_allowAuthentication;
    }
    bool WasAuthenticationAsked() const { return m_authenticationAsked; }

private:
    bool m_allowAuthentication = false;
    bool m_authenticationAsked = false;
};
