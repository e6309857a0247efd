/*
 * Binds the node slot and enumerator templates to manifests.
 */
#pragma once

// Walks a CGalleryManifestCollection (see CGalleryNodeEnumerator).

#include "CGalleryNodeEnumerator.h"

// A declaration suffices: the aliases below instantiate neither template.
class CGalleryManifest;

using CGalleryManifestSlot = CGalleryNodeSlot<CGalleryManifest>;
using CGalleryManifestEnumerator = CGalleryNodeEnumerator<CGalleryManifest>;
