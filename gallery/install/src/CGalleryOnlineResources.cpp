/*
 * Builds the online resources page as a local temporary file and hands out its file address.
 * Initialize downloads a template, adds the links of an optional feed named in the preferences,
 * writes the page and publishes file, address and expiry together under the gallery lock. GetUrl
 * serves that page while it is current and otherwise starts a new build on the worker. A missing
 * template or a failed write fails the build, while a missing feed only leaves its links out.
 */
#include "CGalleryOnlineResources.h"

#include "CAtlArray.h"
#include "CGallery.h"
#include "CGalleryInstallation.h"
#include "CGalleryMemory.h"
#include "CStreamFactory.h"
#include "CUrlResources.h"
#include "GalleryScopedLock.h"
#include "IGalleryDisplayResources.h"
#include "ORVANSax.h"
#include "OnlineResourcesPage.h"
#include "OnlineResourcesXmlHelper.h"
#include "Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <new>

const wchar_t* const CGalleryOnlineResources::PreferenceName = L"OnlineResources";

namespace {

QString qstr(const CAtlString& s)
{
    return QString::fromWCharArray(s.GetString());
}

CAtlString onlineResourcesDisplayName()
{
    if (const boost::shared_ptr<IGalleryDisplayResources> resources = CGallery::DisplayResources)
        return resources->GetString(eGalleryStringOnlineResources);
    return CAtlString(QCoreApplication::translate("QObject", "Online Resources").toStdWString().c_str());
}

// Downloads url into file; a file above the cap counts as failed and is
// removed unread.
HRESULT fetch(const CAtlString& url, const COrvanFilePath& file)
{
    if (url.IsEmpty() || file.IsEmptyPath())
        return E_FAIL;
    CAtlArray<CAtlString> spare;
    HRESULT result = CGalleryInstallation::Download(
        url, file, L"", nullptr, nullptr, 0, spare, CGalleryOnlineResources::MaxFileSize);
    const QString path = qstr(file.GetFilePathString());
    // The size on disk is checked as well as passing the cap to Download, so an oversized file is
    // refused even after a reported success.
    if (SUCCEEDED(result) && QFileInfo(path).size() > CGalleryOnlineResources::MaxFileSize)
        result = E_FAIL;
    if (FAILED(result))
        QFile::remove(path);
    return result;
}

// Writes the page through a stream that puts the file in place only when
// every byte was written.
HRESULT writePage(const COrvanFilePath& path, const std::string& page)
{
    if (path.IsEmptyPath())
        return E_FAIL;
    CComPtr<IStream> stream = CStreamFactory::CreateWritableFileStream(path);
    if (!stream)
        return E_FAIL;
    unsigned int written = 0;
    // An empty page skips the write but still reaches Commit. A short write counts as a failure
    // even if the stream reported success, and then nothing is committed.
    if (!page.empty()
        && (FAILED(stream->Write(page.data(), static_cast<unsigned int>(page.size()), &written))
            || written != page.size()))
        return E_FAIL;
    return stream->Commit(0);
}

} // namespace

CGalleryOnlineResources::CGalleryOnlineResources()
    : CGalleryOnlinePortal(eGalleryObjectTypeOnlineResources, eGalleryNotificationOnlineResourcesReady,
        PreferenceName, onlineResourcesDisplayName())
{
}

CGalleryOnlineResources::~CGalleryOnlineResources()
{
    // Initialize must not run on a half-destroyed entry.
    Cancel();
    Join();
}

HRESULT CGalleryOnlineResources::CreateInstance(CGalleryOnlineResources** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    *out = new (std::nothrow) CGalleryOnlineResources;
    return *out ? S_OK : E_OUTOFMEMORY;
}

void CGalleryOnlineResources::DeleteInstance(CGalleryOnlineResources** p)
{
    if (!p || !*p)
        return;
    delete *p;
    *p = nullptr;
}

CAtlString CGalleryOnlineResources::ReadPreference()
{
    return GetPreferenceString(
        0, CGallery::PreferencesPath, PreferenceName, CAtlString(), nullptr, CGallery::PreferenceFile);
}

// Picks the education or corporate address and fills in its placeholders. An address ending in
// ?l=%LANG% with the language "en" ends in ?l=en; an address without placeholders passes
// unchanged.
CAtlString CGalleryOnlineResources::GetTemplateUrl()
{
    CUrlResources* resources = CUrlResources::instance();
    CAtlString url = CUrlResources::HasEducationTeamContent() ? resources->getTeamExtensionsUrlEducation()
                                                              : resources->getTeamExtensionsUrlCorporate();
    CAtlString language;
    {
        GalleryScopedLock lock;
        language = CGallery::GetCurrentLanguage();
    }
    url.Replace(L"%LANG%", language.GetString());
    url.Replace(L"%VER%", CGallery::GetExecutingProgramVersion().GetString());
    return url;
}

CAtlString CGalleryOnlineResources::GetUrl()
{
    // Read before the lock: the preference store is a file.
    const CAtlString feed = ReadPreference();
    GalleryScopedLock lock;
    const int64_t now = Now();
    // All four conditions must hold. The file is checked because a temporary folder can be emptied
    // from outside, and the feed because a changed preference makes the page outdated. A page
    // stored at time 1000 with a lifetime of 600 is served up to 1599 and rebuilt at 1600.
    if (m_pageReady && m_pageFile.FileExists() && now < m_expiry && feed == m_builtWith)
        return m_url;
    if (IsRunning())
        return m_url;
    // A failed build is repeated only when more than RetryAfter has passed since it ended.
    if (m_url == CAtlString(ErrorUrl) && now - m_lastBuildEnd <= RetryAfter)
        return m_url;
    StartBuild();
    return m_url;
}

HRESULT CGalleryOnlineResources::Initialize()
{
    const CAtlString feedUrl = ReadPreference();
    {
        GalleryScopedLock lock;
        // The feed address is recorded before any download, so a preference changed during the
        // build no longer matches and the next GetUrl after it builds again.
        m_builtWith = feedUrl;
        m_expiry = 0;
    }

    const COrvanFilePath templateFile = COrvanFilePath::CreateTempFileName(L".html", CAtlString());
    HRESULT result = fetch(CGallery::GetOrvanOnlineResourcesURL(), templateFile);
    if (FAILED(result))
        return result;
    const QString templatePath = qstr(templateFile.GetFilePathString());
    // From here on each early exit has to remove the template file itself.
    if (IsCancelled()) {
        QFile::remove(templatePath);
        return E_ABORT;
    }
    CGalleryMemory* memory = nullptr;
    result = CGalleryMemory::CreateInstance(templateFile, &memory);
    if (FAILED(result)) {
        QFile::remove(templatePath);
        return result;
    }

    _GetOnlineResourcesXmlHelper feed;
    // The fallback stays in force unless the feed is fetched and read to its end. A feed that
    // breaks off halfway still adds its links but does not set the lifetime.
    int64_t lifetime = FallbackLifetime;
    const COrvanFilePath feedFile = COrvanFilePath::CreateTempFileName(L".xml", CAtlString());
    // The feed is optional: without an address, after a cancel or on a failed download, the page
    // is built from the template alone.
    if (!feedUrl.IsEmpty() && !IsCancelled() && SUCCEEDED(fetch(feedUrl, feedFile))) {
        // A feed that cannot be read only costs the links read after the fault.
        if (SUCCEEDED(ORVANSax::ReadXmlFile(feedFile, &feed)))
            lifetime = feed.timeToLive;
        QFile::remove(qstr(feedFile.GetFilePathString()));
    }

    const std::string page = OnlineResourcesPage::Build(
        memory->GetBase(), memory->GetLength(), OnlineResourcesPage::SafeLinks(feed.links));
    // Build reads the template through this object, so it is released only after the page text
    // exists, and the file is removed after that.
    CGalleryMemory::DeleteInstance(&memory);
    QFile::remove(templatePath);

    const COrvanFilePath pageFile = COrvanFilePath::CreateTempFileName(L".html", CAtlString());
    result = writePage(pageFile, page);
    if (FAILED(result))
        return E_FAIL;
    const CAtlString address = CGallery::EncodeFileURI(pageFile.GetFilePathString().GetString(), nullptr, 0);
    // The lock is taken only now, after all downloads and file work, so GetUrl is not held up by
    // them and sees the four fields change as one.
    GalleryScopedLock lock;
    m_pageFile = pageFile;
    m_pageReady = true;
    m_url = address;
    m_expiry = Now() + lifetime;
    return S_OK;
}
