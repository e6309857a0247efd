/*
 * Loads the list of online addresses from an XML document and answers queries from it through one
 * process-wide instance. loadUrls picks the document address, downloads it, parses it into m_data
 * and then passes checksums, addresses and time limits on to the hook and to COVAGIntegration. The
 * gallery lock guards m_data, and the getters copy from it under that lock. Corporate, education
 * and search addresses have built-in defaults that serve until a document supplies others, so
 * these getters can be used before any load.
 */
#include "CUrlResources.h"

#include "CAtlArray.h"
#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryInstallation.h"
#include "CGalleryUrlResourcesDownloadObserver.h"
#include "COrvanFilePath.h"
#include "GalleryScopedLock.h"
#include "ORVANSax.h"
#include "Preferences.h"
#include "UrlResourcesXmlHelper.h"
#include "Voxtal/Url.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

const wchar_t* const CUrlResources::DefaultHost = L"orvan.example";
const wchar_t* const CUrlResources::ErrorUrl = L"about:blank";

namespace {

CAtlString onHost(const wchar_t* path)
{
    CAtlString url(L"http://");
    url += CUrlResources::DefaultHost;
    url += path;
    return url;
}

// The hook has a mutex of its own, apart from the gallery lock that guards the loaded data.
std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}

CUrlResources::ChecksumsHook& checksumsHook()
{
    static CUrlResources::ChecksumsHook hook;
    return hook;
}

CAtlString preference(int scope, const wchar_t* name)
{
    DWORD status = PREFERENCE_ABSENT;
    const CAtlString value = GetPreferenceString(
        scope, CGallery::PreferencesPath, name, CAtlString(), &status, CGallery::PreferenceFile);
    // An absent preference and an empty one look the same to callers: both mean not set.
    return status == PREFERENCE_PRESENT ? value : CAtlString();
}

} // namespace

CUrlResources::CUrlResources(const CAtlString& resourcesUrl)
    : m_resourcesUrl(resourcesUrl)
    , m_data(new _GetUrlResourcesXmlHelper)
    , m_corporateUrl(onHost(L"/NOSSL/products/onlineresources/scrivlet/corporate/index.htm"))
    , m_educationUrl(onHost(L"/NOSSL/products/onlineresources/scrivlet/education/index.htm"))
    , m_searchTemplate(onHost(L"/search.html?q=%SEARCH%&lang=%LANG%"))
{
}

CUrlResources::~CUrlResources() = default;

CUrlResources* CUrlResources::instance()
{
    // Never deleted: getters may run on other threads up to process exit.
    static CUrlResources* const s_cUrlResources = new CUrlResources;
    return s_cUrlResources;
}

CAtlString CUrlResources::DefaultResourcesUrl()
{
    return onHost(L"/onlinemarketplace.xml");
}

void CUrlResources::SetFlashNumericHandwritingChecksumsHook(const ChecksumsHook& hook)
{
    std::lock_guard<std::mutex> lock(hookMutex());
    checksumsHook() = hook;
}

HRESULT CUrlResources::loadUrls(bool allowAuthentication)
{
    {
        GalleryScopedLock lock;
        // After one successful load from the regular address, later calls return at once. A load
        // from an override does not set the flag, so it is repeated on each call.
        if (m_loaded)
            return 0;
    }

    // Scope 1 is asked first, so its override wins over one in scope 0.
    CAtlString address = preference(1, L"OnlineMarketplaceUrlOverride");
    if (address.IsEmpty())
        address = preference(0, L"OnlineMarketplaceUrlOverride");
    const bool isOverride = !address.IsEmpty();
    if (!isOverride)
        address = m_resourcesUrl;

    const COrvanFilePath file = COrvanFilePath::CreateTempFileName(L".xml", CAtlString());
    const QString filePath = QString::fromWCharArray(file.GetFilePathString().GetString());
    CGalleryUrlResourcesDownloadObserver observer(allowAuthentication);
    CAtlArray<CAtlString> spare;
    // This value stands if the address is not a web address, and the code below then treats it
    // like a failed download.
    HRESULT result = E_INVALIDARG;
    // Only web addresses are fetched; the override comes from a file others may write.
    if (_GetUrlResourcesXmlHelper::IsWebAddress(address))
        result
            = CGalleryInstallation::Download(address, file, L"", &observer, nullptr, 0, spare, MaxFileSize);
    CGallery::DidUrlDownloadAskForAuthentication = observer.WasAuthenticationAsked();
    if (SUCCEEDED(result) && QFileInfo(filePath).size() > MaxFileSize)
        result = E_FAIL;

    std::set<CAtlString> checksums;
    COVAGIntegration::Urls urls;
    COVAGIntegration::TimeOuts timeOuts;
    {
        GalleryScopedLock lock;
        // A failed override shows the error page everywhere instead of quietly using other
        // addresses. Without an override, the marketplace address saved by an earlier load is used
        // and the rest stays as it was. The method still returns the failure.
        if (FAILED(result)) {
            if (isOverride) {
                m_data->marketplace = m_data->corporate = m_data->education = m_data->search = ErrorUrl;
            } else {
                m_data->marketplace = preference(0, L"OnlineMarketplace");
            }
        } else {
            // Parsing writes straight into m_data, which the getters read, so it has to happen
            // under the lock.
            result = ORVANSax::ReadXmlFile(file, m_data.get());
            if (SUCCEEDED(result) && !isOverride) {
                m_loaded = true;
                // Saved for the fallback above. Scope 1 is tried only if writing to scope 0
                // reports an error.
                if (WritePreferenceString(0, CGallery::PreferencesPath, L"OnlineMarketplace",
                        m_data->marketplace, CGallery::PreferenceFile)
                    != 0) {
                    WritePreferenceString(1, CGallery::PreferencesPath, L"OnlineMarketplace",
                        m_data->marketplace, CGallery::PreferenceFile);
                }
            }
        }
        // Placed after the fallback so that an abort with authentication allowed replaces even the
        // saved marketplace address with the error page.
        if (result == E_ABORT && allowAuthentication)
            m_data->marketplace = m_data->corporate = m_data->education = m_data->search = ErrorUrl;
        // Copies are taken here so that the hook and the integration setters can run after the
        // lock is released.
        checksums = m_data->checksums;
        urls = m_data->ovagUrls;
        timeOuts.requestTimeout = m_data->requestTimeout;
    }
    // The transport's part and state files too: a failed fetch leaves them.
    for (const QString& left :
        { filePath, filePath + QLatin1String(".part"), filePath + QLatin1String(".st") })
        QFile::remove(left);

    ChecksumsHook hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        // The hook is copied and then called with no lock held, so it may call back into this
        // class or set another hook. It also runs after a failed load, with the checksums m_data
        // holds at that point.
        hook = checksumsHook();
    }
    if (hook)
        hook(checksums);
    COVAGIntegration::SetUrls(urls);
    COVAGIntegration::SetTimeOuts(timeOuts);
    return result;
}

bool CUrlResources::isLoaded()
{
    GalleryScopedLock lock;
    return m_loaded;
}

CAtlString CUrlResources::getTeamExtensionsUrlCorporate()
{
    GalleryScopedLock lock;
    return m_data->corporate.IsEmpty() ? m_corporateUrl : m_data->corporate;
}

CAtlString CUrlResources::getTeamExtensionsUrlEducation()
{
    GalleryScopedLock lock;
    return m_data->education.IsEmpty() ? m_educationUrl : m_data->education;
}

CAtlString CUrlResources::getOnlineMarketplaceUrl()
{
    GalleryScopedLock lock;
    return m_data->marketplace;
}

std::set<CAtlString> CUrlResources::getChecksums()
{
    GalleryScopedLock lock;
    return m_data->checksums;
}

CAtlString CUrlResources::getOVAGSearchUrl(const wchar_t* searchText)
{
    if (!searchText || !*searchText)
        return ErrorUrl;
    CAtlString url;
    {
        GalleryScopedLock lock;
        // A template from the document replaces the built-in one for good: if the loaded value is
        // empty later on, the last one seen stays in use.
        if (!m_data->search.IsEmpty())
            m_searchTemplate = m_data->search;
        url = m_searchTemplate;
    }
    url.Replace(L"%LANG%", CGallery::GetCurrentLanguage());
    url.Replace(L"%VER%", CGallery::GetExecutingProgramVersion().GetString());
    const Voxtal::StringBuffer encoded = Voxtal::Url::Encode(Voxtal::StringBuffer(CAtlString(searchText)));
    // The search text goes in last, so nothing in it is taken for another placeholder. With the
    // built-in template, the language "en" and the text "cat", the address ends in q=cat&lang=en.
    url.Replace(L"%SEARCH%", encoded.CreateCAtlString().GetString());
    return url;
}

bool CUrlResources::HasEducationTeamContent()
{
    // Team content from the maker's own gallery host is education content.
    CAtlArray<CGalleryExtensionInfo> extensions;
    // If the extensions cannot be listed the answer is false, which makes callers use the
    // corporate variant.
    if (FAILED(CGalleryExtensionInfo::GetExtensions(
            CGalleryExtensionInfo::TeamContentExtensionType, extensions)))
        return false;
    for (size_t i = 0; i < extensions.GetCount(); ++i) {
        if (extensions[i].m_name == CAtlString(DefaultHost))
            return true;
    }
    return false;
}

bool CUrlResources::getOnlineResourcesTitle(CAtlString& title)
{
    // Worked out before the lock is taken, since it goes through the installed extensions. On a
    // false return the caller's title is left unchanged.
    const bool education = HasEducationTeamContent();
    GalleryScopedLock lock;
    if (education ? !m_data->hasEducationTitle : !m_data->hasCorporateTitle)
        return false;
    title = education ? m_data->educationTitle : m_data->corporateTitle;
    return true;
}
