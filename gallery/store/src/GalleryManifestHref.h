#pragma once

// Hrefs of a manifest document name files inside its content folder; items
// are later copied from and deleted through them. An href read from outside
// is accepted only when it stays inside that folder: not absolute and without
// a ".." component, with "\" read as "/" the way Windows-made documents
// spell their paths.

namespace GalleryManifestHref {

// False for null, absolute ("/x", "\x", "C:x"), and any ".." component.
bool IsContained(const wchar_t* href);

} // namespace GalleryManifestHref
