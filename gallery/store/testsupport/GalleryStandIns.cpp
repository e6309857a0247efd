/*
 * Builds language-tagged display strings and fills two global online-entry pointers for tests. The
 * language is read on each call, so one id can give different text after a language change.
 */
#include "GalleryStandIns.h"

#include "CGallery.h"
#include "GalleryState.h"

CAtlString StandInDisplayResources::GetString(eGalleryString id)
{
    const wchar_t* text = nullptr;
    switch (id) {
    case eGalleryStringMyContent:
        text = L"My Content";
        break;
    case eGalleryStringOnlineResources:
        text = L"Online Resources";
        break;
    case eGalleryStringUntitled:
        text = L"Untitled";
        break;
    case eGalleryStringError:
        text = L"Error";
        break;
    case eGalleryStringNotConnected:
        text = L"Not Connected";
        break;
    case eGalleryStringBackgroundsAndThemes:
        text = L"Backgrounds and Themes";
        break;
    case eGalleryStringMarketplace:
        text = L"Orvan Learning Marketplace";
        break;
    case eGalleryStringStockGallery:
        text = L"Brightfold Gallery";
        break;
    default:
        // An id without a case leaves here, so a null text never reaches the concatenation below.
        return CAtlString();
    }
    // With the current language "de", eGalleryStringError gives "de/Error".
    return CAtlString(CGallery::GetCurrentLanguage()) + L"/" + text;
}

ScopedOnlineEntries::ScopedOnlineEntries(IGalleryOnlineEntry* resources, IGalleryOnlineEntry* marketplace)
{
    g_pgoOnlineResources = resources;
    g_pgoOnlineMarketplace = marketplace;
}

ScopedOnlineEntries::~ScopedOnlineEntries()
{
    // Sets null, not the values found at construction, so these scopes must not be nested.
    g_pgoOnlineResources = nullptr;
    g_pgoOnlineMarketplace = nullptr;
}
