#pragma once

// A collection archive (".gallery", ".zip") installed without unpacking it
// first: its manifest is read from the archive, and each item file is
// written from the archive straight to where it stays in the gallery.
// Taken only where that ends exactly as unpacking the whole archive into a
// private folder and moving its files would: a new collection (no
// uninstall copy yet), an archive that passes every check of the unpacking
// before anything is written (limits, layout, names, links, sizes), entry
// paths that are never ambiguous, every item naming a file entry by
// exactly its path, and every other entry reading whole. Anything else is
// opened the usual way, with the usual results and errors.

#include "CGalleryZipArchiveOEMCPHelper.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CZipArchive.h"
#include "GalleryItemFileSource.h"
#include "GalleryScratchFolder.h"
#include "WinTypes.h"

#include <memory>
#include <string>
#include <unordered_map>

class CGalleryManifest;

class GalleryPackageInstall {
public:
    GalleryPackageInstall() = default;
    GalleryPackageInstall(const GalleryPackageInstall&) = delete;
    GalleryPackageInstall& operator=(const GalleryPackageInstall&) = delete;

    // Reads the collection file into collection (new and empty), with the
    // result collection->Open(file, nullptr, false) gives; collection may
    // be replaced by a fresh instance. gallery is the content folder it is
    // to be installed into.
    HRESULT Open(
        const COrvanFilePath& file, CGalleryManifest*& collection, const COrvanDirectoryPath& gallery);

    // Where the collection's item files come from while it is installed;
    // null when it was opened the usual way.
    std::unique_ptr<GalleryItemFileSource> SourceFor(const CGalleryManifest* collection);

    // Whether writing an item failed on the archive's data (damaged, not
    // readable) rather than on the gallery's folder.
    bool Damaged() const { return m_damaged; }

private:
    class Source;
    bool OpenInPlace(
        const COrvanFilePath& file, CGalleryManifest* collection, const COrvanDirectoryPath& gallery);
    bool Write(const std::string& path, const std::string& target, std::string* temporary, int& error);

    std::unique_ptr<CGalleryZipArchiveOEMCPHelper> m_names;
    std::unique_ptr<CZipArchive> m_zip;
    std::unique_ptr<GalleryScratchFolder> m_scratch;
    std::unordered_map<std::string, ZIP_INDEX_TYPE> m_files;
    bool m_inPlace = false;
    bool m_damaged = false;
};
