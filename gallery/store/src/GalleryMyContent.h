#pragma once

// The My Content organization and folder inside a manifest: looked up by
// their fixed identifiers, and made (titled "My Content" in the default
// language) when missing.

#include "WinTypes.h"

class CGalleryActivity;
class CGalleryManifest;
class CGalleryOrganization;

namespace GalleryMyContent {

HRESULT FindOrCreate(
    CGalleryManifest* manifest, CGalleryOrganization** organization, CGalleryActivity** folder);

} // namespace GalleryMyContent
