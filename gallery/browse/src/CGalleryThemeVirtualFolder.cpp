/*
 * Gathers the gallery's themes into one flat list. CollectGalleryObjects rebuilds the list by
 * browsing the folders of each organization in the top-level manifests, while AddNewGalleryObject
 * and DeleteGalleryObject change it one item at a time. The list holds plain pointers to objects
 * that live elsewhere, so an item has to be taken out before it is destroyed.
 */
#include "CGalleryThemeVirtualFolder.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "GalleryScopedLock.h"

#include <new>

namespace {

// The format in the metadata decides, so an object without metadata is not a theme.
bool isTheme(const CGalleryObject* object)
{
    const CGalleryMetadata* metadata = object ? object->GetMetadata() : nullptr;
    return metadata
        && CGalleryItemFileHelper::GetGalleryItemType(metadata->GetFormat()) == eGalleryItemTypeTheme;
}

} // namespace

CGalleryThemeVirtualFolder::CGalleryThemeVirtualFolder()
{
    SetType(eGalleryObjectTypeThemeFolder);
}

void CGalleryThemeVirtualFolder::CollectGalleryObjects()
{
    m_themes.RemoveAll();
    // The walk reads the tree the gallery threads also change.
    GalleryScopedLock lock;
    CAtlArray<CGalleryManifest*> manifests;
    CGallery::GetTopLevelManifests(manifests);
    for (size_t m = 0; m < manifests.GetCount(); ++m) {
        const CGalleryOrganizationCollection* organizations = manifests[m]->GetOrganizations();
        for (unsigned long o = 0; organizations && o < organizations->GetCount(); ++o) {
            const CGalleryOrganization* organization = organizations->GetAt(o);
            const CGalleryActivityCollection* folders
                = organization ? organization->GetActivities() : nullptr;
            for (unsigned long f = 0; folders && f < folders->GetCount(); ++f) {
                CGalleryActivity* folder = folders->GetAt(f);
                if (!folder)
                    continue;
                // Declared inside the loop, so each folder starts with an empty list and no item
                // of the folder before is added again.
                CAtlArray<CGalleryObject*> items;
                CGallery::Browse(folder->GetGalleryObject(), &items);
                for (size_t i = 0; i < items.GetCount(); ++i) {
                    if (isTheme(items[i]))
                        AddNewGalleryObject(items[i]);
                }
            }
        }
    }
}

// Appends to out without clearing it, and returns S_OK even if memory ran out for some of the
// items.
HRESULT CGalleryThemeVirtualFolder::GetAllGalleryThemes(CAtlArray<CGalleryObject*>& out)
{
    for (size_t i = 0; i < m_themes.GetCount(); ++i) {
        try {
            out.Add(m_themes[i]);
        } catch (const std::bad_alloc&) {
            // The caller gets what fitted.
        }
    }
    return S_OK;
}

// Does not look for duplicates: an item added twice is listed twice. When memory runs out the item
// is left out silently.
void CGalleryThemeVirtualFolder::AddNewGalleryObject(CGalleryObject* item)
{
    if (!item)
        return;
    try {
        m_themes.Add(item);
    } catch (const std::bad_alloc&) {
    }
}

// Removes the first entry for the item only; an item that is not listed changes nothing.
void CGalleryThemeVirtualFolder::DeleteGalleryObject(CGalleryObject* item)
{
    if (!item)
        return;
    for (size_t i = 0; i < m_themes.GetCount(); ++i) {
        if (m_themes[i] == item) {
            m_themes.RemoveAt(i);
            return;
        }
    }
}
