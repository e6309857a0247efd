/*
 * Runs the build cycle shared by the online entries. StartBuild empties the address and starts the
 * worker; ThreadProc drops the previous page, calls the derived Initialize, records the outcome
 * and notifies observers. The gallery lock guards the address, the ready flag and the time of the
 * last build, which the derived GetUrl methods read to decide on a new build.
 */
#include "CGalleryOnlinePortal.h"

#include "CGallery.h"
#include "CUrlResources.h"
#include "GalleryScopedLock.h"

#include <QFile>

const wchar_t* const CGalleryOnlinePortal::ErrorUrl = L"about:blank";

CGalleryOnlinePortal::CGalleryOnlinePortal(eGalleryObjectType type, eGalleryNotificationType notification,
    const wchar_t* preferenceName, const CAtlString& name)
    : m_name(name)
    , m_notificationType(notification)
    , m_preferenceName(preferenceName)
{
    SetType(type);
}

CGalleryOnlinePortal::~CGalleryOnlinePortal()
{
    Clear();
}

CGalleryOnlinePortal* CGalleryOnlinePortal::FromObject(CGalleryObject* object)
{
    if (!object)
        return nullptr;
    const eGalleryObjectType type = object->GetType();
    if (type != eGalleryObjectTypeOnlineResources && type != eGalleryObjectTypeOnlineMarketplace)
        return nullptr;
    // The downcast relies on the check above: these are the two types the derived constructors
    // pass on.
    return static_cast<CGalleryOnlinePortal*>(object);
}

HRESULT CGalleryOnlinePortal::LoadUrls()
{
    return CUrlResources::instance()->loadUrls(false);
}

CAtlString CGalleryOnlinePortal::GetName() const
{
    GalleryScopedLock lock;
    return m_name;
}

void CGalleryOnlinePortal::SetName(const CAtlString& name)
{
    GalleryScopedLock lock;
    m_name = name;
}

void CGalleryOnlinePortal::Clear()
{
    GalleryScopedLock lock;
    if (!m_pageReady)
        return;
    if (!m_pageFile.IsEmptyPath())
        QFile::remove(QString::fromWCharArray(m_pageFile.GetFilePathString().GetString()));
    m_pageReady = false;
    m_url.Empty();
}

HRESULT CGalleryOnlinePortal::ThreadProc()
{
    // The page of the previous build goes with it: each build writes a new
    // file, and nothing else would remove the old one from the temporary
    // folder, which outlives the process.
    Clear();
    {
        // Clear returns early when no page was ready, so the address is emptied here for that case
        // too.
        GalleryScopedLock lock;
        m_url.Empty();
    }
    const HRESULT result = Initialize();
    {
        GalleryScopedLock lock;
        if (FAILED(result))
            m_url = ErrorUrl;
        m_lastBuildEnd = Now();
    }
    CGallery::NotifyObservers(m_notificationType, static_cast<CGalleryObject*>(this));
    return result;
}

// The caller must hold the gallery lock, as both GetUrl methods do, since the shared fields are
// written here without taking it.
void CGalleryOnlinePortal::StartBuild()
{
    m_url.Empty();
    if (FAILED(Start(false))) {
        m_url = ErrorUrl;
        m_lastBuildEnd = Now();
    }
}
