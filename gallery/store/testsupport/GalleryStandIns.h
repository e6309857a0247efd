#pragma once

// Stand-ins for the pieces that the libraries above the store provide, for
// the store's tests. Programs register the real classes instead.

#include "CAtlString.h"
#include "IGalleryDisplayResources.h"
#include "IGalleryOnlineEntry.h"

#include <atomic>

// Display strings "<current gallery language>/<English text>" for the ids
// the store uses, "" for the others.
class StandInDisplayResources : public IGalleryDisplayResources {
public:
    CAtlString GetString(eGalleryString id) override;
    void DeleteFileThumbnail(CGalleryFile*) override { ++deletedThumbnails; }
    void DeleteActivityThumbnails(CGalleryActivity*) override { ++deletedThumbnails; }

    std::atomic<int> deletedThumbnails { 0 };
};

// An online entry without a tree node that remembers its name.
class StandInOnlineEntry : public IGalleryOnlineEntry {
public:
    CGalleryObject* GetGalleryObject() override { return nullptr; }
    CAtlString GetName() const override { return name; }
    CAtlString GetUrl() override { return CAtlString(); }
    void SetName(const CAtlString& newName) override
    {
        name = newName;
        ++renames;
    }
    void Cancel() override { cancelled = true; }
    void Join() override { }

    CAtlString name;
    int renames = 0;
    bool cancelled = false;
};

// Puts the two online entries into the facade's state for its lifetime
// (null leaves an entry out) and takes them out again; the entries stay the
// caller's.
class ScopedOnlineEntries {
public:
    ScopedOnlineEntries(IGalleryOnlineEntry* resources, IGalleryOnlineEntry* marketplace);
    ~ScopedOnlineEntries();
    ScopedOnlineEntries(const ScopedOnlineEntries&) = delete;
    ScopedOnlineEntries& operator=(const ScopedOnlineEntries&) = delete;
};
