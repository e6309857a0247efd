#pragma once

// Syncs of the file system that holds a folder, run on a worker thread so
// that other work goes on meanwhile. Start's sync begins after the call, so
// everything written before it is on the disc once Wait() returns; what must
// not reach the disc before those files waits for Wait() first. StartEarly
// lets the worker flush what has been written so far every little while
// before that, so that the last sync finds little left to write. The thread
// never outlives its owner: the destructor waits too, so an error, a cancel
// or an exception on the way joins it as well.

#include "COrvanDirectoryPath.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class GalleryBackgroundSync {
public:
    GalleryBackgroundSync() = default;
    ~GalleryBackgroundSync();
    GalleryBackgroundSync(const GalleryBackgroundSync&) = delete;
    GalleryBackgroundSync& operator=(const GalleryBackgroundSync&) = delete;

    // Starts flushing the file system of folder now and then, until Start
    // or Wait. Nothing when a worker runs already.
    void StartEarly(const COrvanDirectoryPath& folder);
    // Starts the sync that covers what was written before this call (after
    // an earlier one, the worker's next and last). Where no thread can be
    // made, syncs before returning.
    void Start(const COrvanDirectoryPath& folder);
    // Returns once the worker has ended, after its last sync.
    void Wait();

private:
    bool Launch(const std::string& path, bool last);
    void Run(const std::string& path);

    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_path; // the worker's folder
    bool m_last = false;
};
