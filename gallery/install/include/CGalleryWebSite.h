#pragma once

// One saved web link of the gallery tree: title, address, optional LOM
// metadata and a cached favicon. Stored under "WebSites\<identifier>" of
// the gallery key in the system-wide (0) or the user's (1) preferences.
// Begins with the gallery-object prefix, so its address is a node's.

#include "CAtlString.h"
#include "CGalleryObject.h"
#include "COrvanFilePath.h"
#include "WinTypes.h"

class CGalleryWebSite {
public:
    // Favicon downloads above this size count as failed.
    static const long long MaxFaviconSize = 1024 * 1024;

    static HRESULT CreateInstance(CGalleryWebSite** out);
    static void DeleteInstance(CGalleryWebSite** p);

    CGalleryObject* AsObject() { return &m_object; }
    // The site behind a node, or null for a node of another kind.
    static CGalleryWebSite* FromObject(CGalleryObject* object);
    static const CGalleryWebSite* FromObject(const CGalleryObject* object);

    const wchar_t* GetUrl() const { return m_url.GetString(); }
    const wchar_t* GetIdentifier() const { return m_identifier.GetString(); }
    const wchar_t* GetTitle() const;
    int GetScope() const { return m_scope; }
    void SetScope(int scope) { m_scope = scope; }
    void SetIdentifier(const wchar_t* identifier) { m_identifier = identifier; }
    bool HasFavicon() const { return m_hasFavicon; }
    CAtlString GetFavicon() const { return m_faviconPath.GetFilePathString(); }

    void SetUrl(const wchar_t* url);
    void SetTitle(const wchar_t* title);
    void SetTitleAndUrl(const wchar_t* title, const wchar_t* url);

    void SaveSettings(bool notify);
    void DeleteSettings();
    bool LoadSettings(int scope, const wchar_t* identifier);
    void DownloadFavicon();
    // The favicon file from the cache folder and whether it is there.
    void LookForFavicon();

    // An identifier names a preference key and a cache file: it must be a
    // single plain name (no "/", "\\" or NUL, not "." or "..").
    static bool IsSafeIdentifier(const CAtlString& identifier);
    // The address the favicon of a site address is fetched from.
    static CAtlString FaviconUrl(const CAtlString& url);

private:
    CGalleryWebSite();
    ~CGalleryWebSite();
    CAtlString KeyPath() const;
    bool IsStored() const;

    CGalleryObject m_object; // must stay first
    CAtlString m_title;
    CAtlString m_identifier;
    CAtlString m_url;
    int m_scope = -1;
    COrvanFilePath m_faviconPath;
    bool m_hasFavicon = false;
};
