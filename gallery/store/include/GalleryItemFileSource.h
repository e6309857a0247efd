#pragma once

// Where the item files of one collection come from while it is installed,
// when not from its content folder: an archive read in place writes each
// file straight to where it stays, with no unpacked copy moved again. While
// an object lives, CGalleryManifest's placing of that collection's files on
// the same thread asks it for every file; everything else about the install
// (the href checks, the pending record, old files kept until the manifest
// is saved, the undo of a failure) is as for files from a folder.

#include "CZipHelper.h"

#include <string>

class CGalleryManifest;

class GalleryItemFileSource {
public:
    explicit GalleryItemFileSource(const CGalleryManifest* collection);
    virtual ~GalleryItemFileSource();
    GalleryItemFileSource(const GalleryItemFileSource&) = delete;
    GalleryItemFileSource& operator=(const GalleryItemFileSource&) = delete;

    // Writes the file at path (PathOf an item's href) as a new file at
    // target, where nothing stands; with temporary, under a temporary name
    // of the atomic writer's kind beside target instead, its path given
    // back. False, with nothing left behind, when it cannot; error then
    // holds the errno of a write that failed (EEXIST, without temporary,
    // where anything stands at target), 0 for any other cause.
    virtual bool Write(const std::string& path, const std::string& target, std::string* temporary, int& error)
        = 0;

    // The path below a collection's folder that an href names, in the bytes
    // that name it on disk ("\" read as "/", empty and "." parts dropped);
    // empty for an href refused (absolute, climbing with "..", naming
    // nothing). The same rule places the files of an unpacked collection.
    static std::string PathOf(const wchar_t* href);

    // What one collection archive may unpack to at most: a folder of gallery
    // items, large, but not without end.
    static constexpr CZipHelper::UnpackLimits PackageLimits { uint64_t(4) << 30, 100000 };

    // The source of the collection's files on this thread; null when they
    // come from its content folder.
    static GalleryItemFileSource* Of(const CGalleryManifest* collection);

private:
    const CGalleryManifest* m_collection;
    GalleryItemFileSource* m_previous;
};
