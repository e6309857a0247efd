/*
 * Binds the shared node slot and enumerator templates to folders.
 */
#pragma once

// Walks a CGalleryActivityCollection (see CGalleryNodeEnumerator).

#include "CGalleryNodeEnumerator.h"

// An incomplete type suffices, since naming the aliases instantiates nothing.
class CGalleryActivity;

using CGalleryActivitySlot = CGalleryNodeSlot<CGalleryActivity>;
using CGalleryActivityEnumerator = CGalleryNodeEnumerator<CGalleryActivity>;
