/*
 * Supplies the marketplace address as a gallery entry that is built in the background. GetUrl
 * answers at once with what is known and starts a build when that is not usable. The base class
 * then calls Initialize on the worker, which loads the address list through CUrlResources and
 * stores the outcome under the gallery lock.
 */
#include "CGalleryOnlineMarketplace.h"

#include "CGallery.h"
#include "CUrlResources.h"
#include "GalleryScopedLock.h"
#include "IGalleryDisplayResources.h"

#include <QCoreApplication>
#include <new>

const wchar_t* const CGalleryOnlineMarketplace::PreferenceName = L"OnlineMarketplace";

namespace {

CAtlString displayName()
{
    if (const boost::shared_ptr<IGalleryDisplayResources> resources = CGallery::DisplayResources)
        return resources->GetString(eGalleryStringMarketplace);
    return CAtlString(
        QCoreApplication::translate("QObject", "Orvan Learning Marketplace").toStdWString().c_str());
}

} // namespace

CGalleryOnlineMarketplace::CGalleryOnlineMarketplace()
    : CGalleryOnlinePortal(eGalleryObjectTypeOnlineMarketplace, eGalleryNotificationOnlineMarketplaceReady,
        PreferenceName, displayName())
{
}

CGalleryOnlineMarketplace::~CGalleryOnlineMarketplace()
{
    // Initialize must not run on a half-destroyed entry.
    Cancel();
    // The wait belongs here and not in the base destructor, because by then the virtual call to
    // Initialize no longer reaches this class.
    Join();
}

HRESULT CGalleryOnlineMarketplace::CreateInstance(CGalleryOnlineMarketplace** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    *out = new (std::nothrow) CGalleryOnlineMarketplace;
    return *out ? S_OK : E_OUTOFMEMORY;
}

void CGalleryOnlineMarketplace::DeleteInstance(CGalleryOnlineMarketplace** p)
{
    if (!p || !*p)
        return;
    delete *p;
    *p = nullptr;
}

bool CGalleryOnlineMarketplace::IsEnabled()
{
    return false;
}

CAtlString CGalleryOnlineMarketplace::GetUrl()
{
    GalleryScopedLock lock;
    if (m_pageReady || IsRunning())
        return m_url;
    // After a failed build the error address is kept until RetryAfter has passed, so frequent
    // callers do not start a build each time.
    if (m_url == CAtlString(ErrorUrl) && Now() - m_lastBuildEnd < RetryAfter)
        return m_url;
    StartBuild();
    return m_url;
}

HRESULT CGalleryOnlineMarketplace::Initialize()
{
    if (!IsEnabled())
        return E_FAIL;
    CUrlResources* resources = CUrlResources::instance();
    const HRESULT result = resources->loadUrls(true);
    if (SUCCEEDED(result)) {
        const CAtlString address = resources->getOnlineMarketplaceUrl();
        const bool loaded = resources->isLoaded();
        GalleryScopedLock lock;
        m_url = address;
        m_pageReady = loaded;
    }
    return result;
}
