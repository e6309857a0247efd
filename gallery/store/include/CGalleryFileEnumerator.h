#pragma once

// Walks a CGalleryFileCollection (see CGalleryNodeEnumerator).

#include "CGalleryNodeEnumerator.h"

class CGalleryFile;

using CGalleryFileSlot = CGalleryNodeSlot<CGalleryFile>;
using CGalleryFileEnumerator = CGalleryNodeEnumerator<CGalleryFile>;
