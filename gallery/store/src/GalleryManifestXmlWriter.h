#pragma once

// Writes a manifest tree as its XML document: the content package with the
// gallery's own attributes, every node's LOM block, and "id%d" numbers shared
// by the whole document, an item's resource number following its own.

#include "WinTypes.h"

class CGalleryManifest;
class IORVANXMLWriter;

namespace GalleryManifestXmlWriter {

// The build text written as the document's file source.
extern const char* const BuildNumber;

// The whole document, XML declaration first. Writer results inside are not
// examined; the writer's Commit decides whether the file is good.
HRESULT Write(const CGalleryManifest& manifest, IORVANXMLWriter* writer);

} // namespace GalleryManifestXmlWriter
