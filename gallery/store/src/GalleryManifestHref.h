#pragma once

// Hrefs of a manifest document name files inside its content folder; items
// are later copied from and deleted through them. An href read from outside
// is accepted only when it stays inside that folder: not absolute and without
// a ".." component, with "\" read as "/" the way Windows-made documents
// spell their paths.

namespace GalleryManifestHref {

// False for null, absolute ("/x", "\x", "C:x"), and any ".." component.
bool IsContained(const wchar_t* href);

// Whether the href, read in a gallery's content folder, names one of the
// gallery's own files: its manifest "imsmanifest.xml", the manifest's
// compressed copy "imsmanifest.xml.gz", or the "Uninstall" folder of
// uninstall copies and anything in it. Compared by text after normalising
// ("\" as "/", "." and empty components dropped) and ignoring case (a
// folder that ignores case finds them under any spelling). Links are not
// looked at here: GalleryContentPath does that on disk. Null, hrefs
// IsContained refuses (they name nothing inside the folder, and are refused
// as leaving it) and hrefs that normalise to nothing give false.
bool NamesGalleryFile(const wchar_t* href);
// The same test on a path relative to a content folder whose components
// are already normalised and joined by "/" ("" for the folder itself,
// which counts too).
bool NamesGalleryFileRelative(const wchar_t* relative);

} // namespace GalleryManifestHref
