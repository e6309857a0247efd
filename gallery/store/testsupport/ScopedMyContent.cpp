/*
 * Sets two global pointers and nulls them at the end without restoring earlier values, so only one
 * instance should live at a time.
 */
#include "ScopedMyContent.h"

#include "CGalleryObject.h"
#include "GalleryState.h"

ScopedMyContent::ScopedMyContent(CGalleryObject* organization, CGalleryObject* folder)
{
    // Every node begins with its CGalleryObject prefix.
    g_pgoMyContentOrganization = reinterpret_cast<CGalleryOrganization*>(organization);
    g_pgaMyContentActivity = reinterpret_cast<CGalleryActivity*>(folder);
}

ScopedMyContent::~ScopedMyContent()
{
    g_pgoMyContentOrganization = nullptr;
    g_pgaMyContentActivity = nullptr;
}
