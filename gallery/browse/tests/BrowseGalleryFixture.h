/*
 * Builds a small gallery in the facade's global state before a test and takes it down afterwards.
 * SetUp registers the browse hooks, grows three manifests through the static helpers and last asks
 * a hook for the search results. The helpers for organizations, folders and items link child and
 * parent in both directions, so a test can call them again to add content of its own. TearDown
 * ends background work first, then deletes the trees and clears the globals that pointed into
 * them.
 */
#pragma once

// A tiny gallery made for each test and handed to the facade's state: My
// Content, the stock collection and one team collection, each with an
// "animals" folder under the same organization so that the folders match
// across collections. The browse view's real classes are registered.
//
// animals in My Content: Zebra, Dog and cat, Lion (the stock's Lion again)
// animals in the stock:  Aardvark, Lion, Hidden (hidden in English),
//                        Needs newer (unmet requirement); sub-folder Cats
//                        with Cat and Bobcat
// animals in the team:   Elephant (a sound), Giraffe
// pictures in the stock: Zoo photograph, Aa photgraph, an untitled item

#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryHooks.h"
#include "CGalleryKeyedStringCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanDirectoryPath.h"
#include "GalleryBrowseHooks.h"
#include "GalleryState.h"
#include "IGalleryObserver.h"
#include "IGallerySearchResults.h"
#include "ScopedProgramVersions.h"

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace browsetest {

// Counts notifications; they may come from a gallery thread.
class Recorder : public IGalleryObserver {
public:
    // Listens from here to the destructor, so a test sees only what is sent while the object is in
    // scope.
    Recorder() { CGallery::RegisterObserver(this); }
    // This body runs before the mutex and the vector are destroyed, so both can still be used
    // until the observer is gone.
    ~Recorder() override { CGallery::UnregisterObserver(this); }
    void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>&) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_types.push_back(type);
    }
    // The answer is a snapshot: a notification from another thread can arrive right after the lock
    // is released.
    int count(eGalleryNotificationType type)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (eGalleryNotificationType t : m_types)
            n += t == type;
        return n;
    }

private:
    std::mutex m_mutex;
    std::vector<eGalleryNotificationType> m_types;
};

// Copies the titles in list order, so a test can compare a whole list at once and the result does
// not depend on the objects living on.
inline std::vector<std::wstring> titles(const CAtlArray<CGalleryObject*>& list)
{
    std::vector<std::wstring> out;
    for (size_t i = 0; i < list.GetCount(); ++i)
        out.emplace_back(list[i]->GetDisplayTitle().GetString());
    return out;
}

class BrowseGallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hooks are process-wide, so those of an earlier test go first. Registering must come
        // before the last step of SetUp, which calls one of them.
        CGalleryHooks::Clear();
        RegisterGalleryBrowseHooks();
        CGallery::BrowseChunking = false;

        g_pgmPersonalManifest = newManifest(L"my-content", CGallery::MyContentManifestIdentifier);
        g_pgoMyContentOrganization
            = organization(g_pgmPersonalManifest, CGallery::MyContentOrganizationIdentifier);
        g_pgaMyContentActivity = folder(
            g_pgoMyContentOrganization, nullptr, CGallery::MyContentActivityIdentifier, L"My Content");
        // This is a second organization of the personal manifest, beside the My Content one.
        mineAnimals
            = folder(organization(g_pgmPersonalManifest, L"org-gallery"), nullptr, L"animals", L"Animals");
        item(mineAnimals, L"zebra", L"Zebra");
        item(mineAnimals, L"dogcat", L"Dog and cat");
        item(mineAnimals, L"lion", L"Lion");

        g_pgmStockManifest = newManifest(L"stock", L"stock-manifest");
        CGalleryOrganization* stockOrganization = organization(g_pgmStockManifest, L"org-gallery");
        stockAnimals = folder(stockOrganization, nullptr, L"animals", L"Animals");
        item(stockAnimals, L"aardvark", L"Aardvark");
        item(stockAnimals, L"lion", L"Lion");
        item(stockAnimals, L"hidden", L"Hidden")->GetMetadata()->SetHideInLanguages(L"en");
        // The versions member sets the program to 11.0, so a minimum of 99.0 cannot be met.
        item(stockAnimals, L"newer", L"Needs newer")
            ->GetMetadata()
            ->GetMinimumRequirements()
            ->Add(L"Scrivlet", L"99.0");
        cats = folder(stockOrganization, stockAnimals, L"cats", L"Cats");
        item(cats, L"cat", L"Cat");
        item(cats, L"bobcat", L"Bobcat");
        pictures = folder(stockOrganization, nullptr, L"pictures", L"Pictures");
        item(pictures, L"zoo", L"Zoo photograph");
        item(pictures, L"aa", L"Aa photgraph");
        item(pictures, L"untitled", nullptr);

        CGalleryManifestCollection::CreateInstance(&g_pgmcCollections);
        team = newManifest(L"team-pack", L"team-manifest");
        g_pgmcCollections->Add(team);
        teamAnimals = folder(organization(team, L"org-gallery"), nullptr, L"animals", L"Animals");
        item(teamAnimals, L"elephant", L"Elephant")
            ->GetMetadata()
            ->SetFormat(L"audio/mpeg; x-scrivlet-sound-effect=yes");
        item(teamAnimals, L"giraffe", L"Giraffe");

        g_pgsrSearchResults = CGalleryHooks::GetBrowse().searchResults();
    }

    void TearDown() override
    {
        // Work that may still read the gallery ends before the gallery is deleted.
        CGallery::ResetBrowseThread();
        if (g_pgsrSearchResults) {
            // Cancel comes before Join so that the wait is not for a whole search. The delete
            // comes last because a running search may still use the object.
            g_pgsrSearchResults->Cancel();
            g_pgsrSearchResults->Join();
            delete g_pgsrSearchResults;
            g_pgsrSearchResults = nullptr;
        }
        CGalleryHooks::Clear();
        CGallery::BrowseChunking = false;
        if (g_pgmcCollections)
            g_pgmcCollections->Dispose();
        CGalleryManifestCollection::DeleteInstance(&g_pgmcCollections);
        // Walks the addresses of the globals, not their values, because DeleteInstance takes the
        // address. A manifest that was not made is null and is skipped.
        for (CGalleryManifest** home : { &g_pgmPersonalManifest, &g_pgmStockManifest }) {
            if (*home) {
                (*home)->Dispose();
                CGalleryManifest::DeleteInstance(home);
            }
        }
        // Both pointed into the personal manifest deleted above; the next test must not find the
        // old addresses.
        g_pgoMyContentOrganization = nullptr;
        g_pgaMyContentActivity = nullptr;
    }

    // Checks with EXPECT because gtest's ASSERT macros need a function that returns void. The same
    // holds for the helpers below.
    static CGalleryManifest* newManifest(const wchar_t* folderName, const wchar_t* identifier)
    {
        CGalleryManifest* manifest = nullptr;
        EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
        manifest->GetMetadata()->SetIdentifier(identifier);
        COrvanDirectoryPath home = COrvanDirectoryPath::GetTempDirectoryPath();
        home.AddDirectoryToPath(folderName);
        CDirectoryManipulator::CreateDirectory(home);
        manifest->SetXmlPath(home.CreateFilePath(CAtlString(CGallery::ImsManifestXml)).GetFilePathString());
        return manifest;
    }

    static CGalleryOrganization* organization(CGalleryManifest* manifest, const wchar_t* id)
    {
        CGalleryOrganization* made = nullptr;
        EXPECT_EQ(CGalleryOrganization::CreateInstance(&made), S_OK);
        made->GetMetadata()->SetIdentifier(id);
        made->SetManifest(manifest);
        manifest->GetOrganizations()->Add(made);
        return made;
    }

    // A null parent puts the folder directly under the organization. Otherwise it goes into the
    // parent's list and still records the organization, as Cats does inside the stock's Animals.
    static CGalleryActivity* folder(
        CGalleryOrganization* organization, CGalleryActivity* parent, const wchar_t* id, const wchar_t* title)
    {
        CGalleryActivity* made = nullptr;
        EXPECT_EQ(CGalleryActivity::CreateInstance(&made), S_OK);
        made->GetMetadata()->SetIdentifier(id);
        made->GetMetadata()->GetTitle()->Add(L"en", title);
        made->SetOrganization(organization);
        made->SetParent(parent);
        (parent ? parent->GetActivities() : organization->GetActivities())->Add(made);
        return made;
    }

    static CGalleryFile* item(CGalleryActivity* folder, const wchar_t* id, const wchar_t* title)
    {
        CGalleryFile* made = nullptr;
        EXPECT_EQ(CGalleryFile::CreateInstance(&made), S_OK);
        made->GetMetadata()->SetIdentifier(id);
        // The id gives the file name, so zebra becomes zebra.galleryitem; no such file is created.
        made->SetHref((std::wstring(id) + L".galleryitem").c_str());
        // A null title adds no title entry at all, which is how the untitled picture is made.
        if (title)
            made->GetMetadata()->GetTitle()->Add(L"en", title);
        made->SetParent(folder);
        folder->GetFiles()->Add(made);
        return made;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the version holds for
    // the whole test.
    ScopedProgramVersions versions { { L"Scrivlet", L"11.0" } };
    // Shortcuts into the trees, filled by SetUp. They own nothing and must not be used after
    // TearDown.
    CGalleryActivity* mineAnimals = nullptr;
    CGalleryActivity* stockAnimals = nullptr;
    CGalleryActivity* cats = nullptr;
    CGalleryActivity* pictures = nullptr;
    CGalleryActivity* teamAnimals = nullptr;
    CGalleryManifest* team = nullptr;
};

} // namespace browsetest
