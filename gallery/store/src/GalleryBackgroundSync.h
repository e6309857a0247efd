#pragma once

// One sync of the file system that holds a folder, run on a worker thread
// so that work needing no durability (building and writing the manifest
// text that names the files just placed) goes on meanwhile. Whatever must
// not reach the disc before the synced files waits for Wait() first. The
// thread never outlives its owner: the destructor waits too, so an error,
// a cancel or an exception on the way joins it as well.

#include "COrvanDirectoryPath.h"

#include <thread>

class GalleryBackgroundSync {
public:
    GalleryBackgroundSync() = default;
    ~GalleryBackgroundSync();
    GalleryBackgroundSync(const GalleryBackgroundSync&) = delete;
    GalleryBackgroundSync& operator=(const GalleryBackgroundSync&) = delete;

    // Starts syncing the file system of folder, after waiting for a sync
    // started before. Where no thread can be made, syncs before returning.
    void Start(const COrvanDirectoryPath& folder);
    // Returns once the last sync started has ended.
    void Wait();

private:
    std::thread m_worker;
};
