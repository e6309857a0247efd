#pragma once

// The namespaces of the gallery's XML: IEEE LOM and the gallery's own
// extensions ("orvangallery:"), the same for every writer of the gallery.

class CGalleryXmlNamespaces {
public:
    static const char* const Lom; // "http://ltsc.ieee.org/xsd/LOM"
    static const char* const Gallery; // "http://orvan.example/2006-01/gallery"

    CGalleryXmlNamespaces() = delete;
};
