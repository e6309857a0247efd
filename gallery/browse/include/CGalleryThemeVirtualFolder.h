#pragma once

// The folder that is in no manifest and gathers every theme item of all
// top-level collections, so that a host can offer all themes in one place.
// The gallery makes one at start-up and fills it at the end of its
// initialisation; the host keeps it current when it adds or deletes theme
// items. The listed items belong to the gallery.

#include "CAtlArray.h"
#include "CGalleryObject.h"
#include "IGalleryThemeFolder.h"

class CGalleryThemeVirtualFolder : public CGalleryObject, public IGalleryThemeFolder {
public:
    // Empty, type "theme folder", no metadata.
    CGalleryThemeVirtualFolder();
    CGalleryThemeVirtualFolder(const CGalleryThemeVirtualFolder&) = delete;
    CGalleryThemeVirtualFolder& operator=(const CGalleryThemeVirtualFolder&) = delete;

    CGalleryObject* GetGalleryObject() override { return this; }
    // Rebuilds the list: the themes of every top-level folder of every
    // top-level collection, in browse order. An item reached twice (a
    // folder matched across collections) is listed twice.
    void CollectGalleryObjects() override;

    // Appends every listed theme to out, in list order.
    HRESULT GetAllGalleryThemes(CAtlArray<CGalleryObject*>& out);
    // No duplicate check; nothing for null.
    void AddNewGalleryObject(CGalleryObject* item);
    // Removes the first entry that is the item; nothing for null or absent.
    void DeleteGalleryObject(CGalleryObject* item);

private:
    CAtlArray<CGalleryObject*> m_themes;
};
