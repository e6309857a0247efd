/*
 * A browser button that swaps its picture with the state: 0 its own, 2 reload, any other value
 * stop.
 */
#include "StopGoBrowserButton.h"

#include "IAnnotationResource.h"

StopGoBrowserButton::StopGoBrowserButton(const CAtlString& buttonId, int width, int height)
    : BrowserButton(buttonId, width, height)
{
    // The local copy keeps the provider alive across both calls.
    if (const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G) {
        stopImage = provider->GetImage(CAtlString(L"browserStop"));
        reloadImage = provider->GetImage(CAtlString(L"browserReload"));
    }
}

void StopGoBrowserButton::render(const Context& ctx)
{
    renderBackground(ctx);
    renderImage(ctx, state == 0 ? image : state == 2 ? reloadImage : stopImage);
}
