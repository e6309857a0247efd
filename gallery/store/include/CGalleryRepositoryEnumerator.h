/*
 * Instantiates the shared node slot and enumerator templates for repositories, which are only
 * forward-declared here.
 */
#pragma once

// Walks a CGalleryRepositoryCollection (see CGalleryNodeEnumerator).

#include "CGalleryNodeEnumerator.h"

class CGalleryRepository;

using CGalleryRepositorySlot = CGalleryNodeSlot<CGalleryRepository>;
using CGalleryRepositoryEnumerator = CGalleryNodeEnumerator<CGalleryRepository>;
