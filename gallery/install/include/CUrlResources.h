#pragma once

// The web addresses the maker may change without a release: online
// resources pages, marketplace, content search, the content-sharing
// addresses and the numeric-handwriting checksums. Built-in defaults are
// replaced by "onlinemarketplace.xml", fetched once per process from the
// default address, or at every load from the "OnlineMarketplaceUrlOverride"
// preference. Every value is read and written under the gallery lock; the
// download itself runs without it.

#include "CAtlString.h"
#include "WinTypes.h"

#include <boost/function.hpp>
#include <memory>
#include <set>

class _GetUrlResourcesXmlHelper;

class CUrlResources {
public:
    // The host of every built-in address.
    static const wchar_t* const DefaultHost; // "orvan.example"
    // The address of a page that could not be worked out.
    static const wchar_t* const ErrorUrl; // "about:blank"
    // Downloads above this size count as failed and are not read.
    static const long long MaxFileSize = 4 * 1024 * 1024;

    // resourcesUrl: where the file is fetched when no override is set.
    explicit CUrlResources(const CAtlString& resourcesUrl = DefaultResourcesUrl());
    virtual ~CUrlResources();
    CUrlResources(const CUrlResources&) = delete;
    CUrlResources& operator=(const CUrlResources&) = delete;

    static CUrlResources* instance();
    static CAtlString DefaultResourcesUrl();

    HRESULT loadUrls(bool allowAuthentication);
    // Whether the file was read from the default address in this process.
    bool isLoaded();

    CAtlString getTeamExtensionsUrlCorporate();
    CAtlString getTeamExtensionsUrlEducation();
    CAtlString getOnlineMarketplaceUrl();
    CAtlString getOVAGSearchUrl(const wchar_t* searchText);
    bool getOnlineResourcesTitle(CAtlString& title);
    // Whether a registered team-content extension is named after the
    // maker's host: the gallery then takes the education pages.
    static bool HasEducationTeamContent();
    std::set<CAtlString> getChecksums();

    // The media library's receiver of the checksum set; it is handed the
    // set after every load. Empty until that library registers one.
    typedef boost::function<void(const std::set<CAtlString>&)> ChecksumsHook;
    static void SetFlashNumericHandwritingChecksumsHook(const ChecksumsHook& hook);

private:
    bool m_loaded = false;
    const CAtlString m_resourcesUrl;
    std::unique_ptr<_GetUrlResourcesXmlHelper> m_data;
    CAtlString m_corporateUrl;
    CAtlString m_educationUrl;
    CAtlString m_searchTemplate;
};
