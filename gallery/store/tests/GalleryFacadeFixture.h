#pragma once

// A gallery built in code and handed to the facade's state for one test:
// My Content, a stock manifest, team content and repositories, each in a
// folder of its own and saved so that it counts as up to date, plus
// stand-ins for the browse view and the online library.

#include "CGallery.h"
#include "CGalleryHooks.h"
#include "CGalleryManifestCollection.h"
#include "CGalleryRepository.h"
#include "CGalleryRepositoryCollection.h"
#include "CZipHelper.h"
#include "GalleryStandIns.h"
#include "GalleryState.h"
#include "GalleryTestTree.h"
#include "IGalleryBrowseDisplay.h"
#include "IGalleryBrowseThread.h"
#include "IGalleryObserver.h"
#include "IGallerySearchResults.h"
#include "IGalleryWebSiteCollection.h"
#include "PathNameFunctions.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace facade {

using testtree::bytes;
using testtree::exists;
using testtree::freshFolder;

// A bare node of a kind outside the manifests, with an identifier.
class Node {
public:
    // Without an identifier the metadata is still created but its identifier is left unset.
    Node(eGalleryObjectType type, const wchar_t* identifier = nullptr)
    {
        CGalleryMetadata* metadata = nullptr;
        EXPECT_EQ(CGalleryMetadata::CreateInstance(&metadata), S_OK);
        if (identifier)
            metadata->SetIdentifier(identifier);
        EXPECT_EQ(CGalleryObject::CreateInstance(type, metadata, &m_node), S_OK);
    }
    ~Node() { CGalleryObject::DeleteInstance(&m_node); }
    // A copy would delete the same gallery object twice.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    CGalleryObject* get() const { return m_node; }

private:
    CGalleryObject* m_node = nullptr;
};

class SearchStandIn : public IGallerySearchResults {
public:
    CGalleryObject* GetGalleryObject() override { return node.get(); }
    const wchar_t* GetSearchText() override { return text.GetString(); }
    // Emptying the text also empties the results, while any other text leaves the results a test
    // has put in untouched. The flag is ignored.
    HRESULT SetSearchText(const CAtlString& newText, bool) override
    {
        text = newText;
        if (text.IsEmpty())
            results.RemoveAll();
        return S_OK;
    }
    CAtlArray<CGalleryObject*>& GetList() override { return results; }
    // No search runs in the background, so there is nothing to cancel or wait for.
    void Cancel() override { }
    void Join() override { }

    Node node { eGalleryObjectTypeSearchResults };
    CAtlString text;
    CAtlArray<CGalleryObject*> results;
};

// The store's online-entry stand-in with a node of its own in the tree.
class EntryStandIn : public StandInOnlineEntry {
public:
    explicit EntryStandIn(eGalleryObjectType type)
        : node(type)
    {
    }
    // The object belongs to node, so the pointer is valid only as long as this entry lives.
    CGalleryObject* GetGalleryObject() override { return node.get(); }
    Node node;
};

class WebSitesStandIn : public IGalleryWebSiteCollection {
public:
    void LoadSites() override { }
    // Appends to the caller's array and does not empty it first.
    void GetSites(CAtlArray<CGalleryObject*>& out) override
    {
        for (const auto& site : sites)
            out.Add(site->get());
    }
    // Erasing destroys the Node and with it the gallery object, so the caller's pointer is dead
    // once this returns true. An unknown site changes nothing and gives false.
    bool Erase(CGalleryObject* site) override
    {
        const auto at
            = std::find_if(sites.begin(), sites.end(), [&](const auto& s) { return s->get() == site; });
        if (at == sites.end())
            return false;
        sites.erase(at);
        return true;
    }
    // Held by pointer so that the nodes stay where they are when the vector grows; Node cannot be
    // copied in any case.
    std::vector<std::unique_ptr<Node>> sites;
};

// Lists a folder's items and sub-folders, as the browse view would.
class BrowseThreadStandIn : public IGalleryBrowseThread {
public:
    BrowseThreadStandIn(CGalleryObject* object, int* deleted)
        : m_object(object)
        , m_deleted(deleted)
    {
    }
    // Counts in an integer outside the object, because a test can only check the deletion after
    // this object is gone.
    ~BrowseThreadStandIn() override { ++*m_deleted; }
    // Fills the list at once on the calling thread and merely records whether a synchronous start
    // was requested.
    HRESULT Start(bool synchronous) override
    {
        synchronousStart = synchronous;
        // For an object that is not a folder the pointer is null, the loop does not run, and the
        // start still succeeds with an empty list.
        const CGalleryActivity* folder = CGalleryActivity::FromGalleryObject(m_object);
        for (unsigned long i = 0; folder && i < folder->GetFiles()->GetCount(); ++i)
            m_list.Add(folder->GetFiles()->GetAt(i)->GetGalleryObject());
        return S_OK;
    }
    void Cancel() override { cancelled = true; }
    void Join() override { }
    CAtlArray<CGalleryObject*>& GetList() override { return m_list; }

    bool synchronousStart = false;
    bool cancelled = false;

private:
    CGalleryObject* m_object;
    int* m_deleted;
    CAtlArray<CGalleryObject*> m_list;
};

// Lays items out by href, which no gallery ordering uses, so that a test
// sees whether the layout was asked.
class BrowseDisplayStandIn : public IGalleryBrowseDisplay {
public:
    void SetDisplayInfo(CGalleryActivityCollection*, CGalleryFileCollection* items) override
    {
        m_items = items;
    }
    // Needs SetDisplayInfo first, since m_items is null until then. The items are sorted in a
    // separate vector, which leaves the collection's own order alone.
    void EnumItems(unsigned long context, int (*callback)(unsigned long, CGalleryObject*)) override
    {
        std::vector<CGalleryFile*> ordered;
        for (unsigned long i = 0; i < m_items->GetCount(); ++i)
            ordered.push_back(m_items->GetAt(i));
        std::sort(ordered.begin(), ordered.end(), [](const CGalleryFile* a, const CGalleryFile* b) {
            // Compares character by character, so page10.svg comes before page2.svg.
            return std::wcscmp(a->GetHref(), b->GetHref()) < 0;
        });
        for (CGalleryFile* item : ordered) {
            // A nonzero result from the callback ends the enumeration.
            if (callback(context, item->GetGalleryObject()))
                break;
        }
    }

private:
    CGalleryFileCollection* m_items = nullptr;
};

class Recorder : public IGalleryObserver {
public:
    // Observation lasts exactly as long as the object lives, so a test limits it by scope.
    Recorder() { CGallery::RegisterObserver(this); }
    ~Recorder() override { CGallery::UnregisterObserver(this); }
    void OnGalleryNotification(eGalleryNotificationType type, CAtlArray<CGalleryObject*>& objects) override
    {
        // Copies the pointers because the array belongs to the caller. The objects themselves are
        // not kept alive, so later they may only be compared, not used, if the gallery has deleted
        // them.
        std::vector<CGalleryObject*> copy(objects.GetData(), objects.GetData() + objects.GetCount());
        calls.emplace_back(type, copy);
    }
    std::vector<std::pair<eGalleryNotificationType, std::vector<CGalleryObject*>>> calls;
};

// A manifest with its XML path in a fresh folder of that name.
inline CGalleryManifest* newManifest(const wchar_t* folderName, const wchar_t* identifier)
{
    CGalleryManifest* manifest = nullptr;
    EXPECT_EQ(CGalleryManifest::CreateInstance(&manifest), S_OK);
    manifest->GetMetadata()->SetIdentifier(identifier);
    manifest->GetMetadata()->SetVersion(L"1.0");
    // Sets only the path. No XML file is written here; that is left to Save.
    manifest->SetXmlPath(
        freshFolder(folderName).CreateFilePath(CAtlString(CGallery::ImsManifestXml)).GetFilePathString());
    // The caller has to place the manifest in one of the globals or in the team collection,
    // otherwise TearDown does not release it.
    return manifest;
}

inline CGalleryOrganization* addOrganization(CGalleryManifest* manifest, const wchar_t* id)
{
    CGalleryOrganization* organization = nullptr;
    EXPECT_EQ(CGalleryOrganization::CreateInstance(&organization), S_OK);
    organization->GetMetadata()->SetIdentifier(id);
    // The organization learns its manifest before it joins the manifest's collection, so both
    // directions are linked when this returns.
    organization->SetManifest(manifest);
    manifest->GetOrganizations()->Add(organization);
    return organization;
}

using testtree::Tree;

// A zip package holding one page, optionally with a title in its metadata.
inline void writePackage(const std::string& path, const char* title = nullptr)
{
    // The staging folder has the same name on each call and must come back empty, or the
    // metadata.xml of a titled package would end up in a later one without a title.
    const COrvanDirectoryPath staging = freshFolder(L"package-staging");
    testtree::write(bytes(staging) + "/page1.svg", "<svg/>");
    if (title) {
        // The title goes into the XML as it is, so it must not contain characters such as & or <.
        testtree::write(bytes(staging) + "/metadata.xml",
            std::string(
                "<?xml version=\"1.0\"?><lom:lom xmlns:lom=\"http://ltsc.ieee.org/xsd/LOM\"><lom:general>"
                "<lom:title><lom:string language=\"en\">")
                + title + "</lom:string></lom:title></lom:general></lom:lom>");
    }
    COrvanFilePath archive(MakePathFromFileSystemString(path.c_str()));
    ASSERT_TRUE(CZipHelper::ZipFolderToFile(staging, archive));
}

// The overloads share one name, so a test can write obj(x) for a folder, item, organization or
// manifest alike.
inline CGalleryObject* obj(CGalleryActivity* folder)
{
    return folder->GetGalleryObject();
}
inline CGalleryObject* obj(CGalleryFile* item)
{
    return item->GetGalleryObject();
}
inline CGalleryObject* obj(CGalleryOrganization* organization)
{
    return organization->GetGalleryObject();
}
inline CGalleryObject* obj(CGalleryManifest* manifest)
{
    return manifest->GetGalleryObject();
}

// Owns what a test hands to the facade and takes it all back at the end.
class FacadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hooks are static and outlive a single test, so they are cleared before anything is
        // registered.
        CGalleryHooks::Clear();
        CGallery::DisplayResources = m_display;
        CGalleryManifestCollection::CreateInstance(&g_pgmcCollections);
        CGalleryRepositoryCollection::CreateInstance(&g_pgrcRepositories);
    }

    void TearDown() override
    {
        // Comes first because the browse thread's list holds pointers to objects of the manifests
        // disposed of below, and because its destructor still counts into this fixture.
        CGallery::ResetBrowseThread();
        CGalleryHooks::Clear();
        CGallery::DisplayResources.reset();
        CGallery::EnableContentCreatorTools = false;
        // These three are only set to null, not deleted; the objects behind them belong to the
        // fixture or to the test.
        g_pgsrSearchResults = nullptr;
        g_pgoOnlineResources = nullptr;
        g_pgoOnlineMarketplace = nullptr;
        // The pointer may already be null by now, so it is checked before Dispose is called.
        if (g_pgmcCollections)
            g_pgmcCollections->Dispose();
        CGalleryManifestCollection::DeleteInstance(&g_pgmcCollections);
        if (g_pgrcRepositories)
            g_pgrcRepositories->Dispose();
        CGalleryRepositoryCollection::DeleteInstance(&g_pgrcRepositories);
        // The loop works on the addresses of the globals, because DeleteInstance takes a pointer
        // to the pointer.
        for (CGalleryManifest** home : { &g_pgmPersonalManifest, &g_pgmStockManifest }) {
            if (*home) {
                (*home)->Dispose();
                CGalleryManifest::DeleteInstance(home);
            }
        }
        // Both point into the personal manifest that was just released, so they are cleared
        // without a delete of their own.
        g_pgoMyContentOrganization = nullptr;
        g_pgaMyContentActivity = nullptr;
    }

    // My Content with its organization and folder.
    CGalleryActivity* MakeMyContent()
    {
        // Built from the top down: the organization needs its manifest, and the folder needs its
        // organization.
        g_pgmPersonalManifest = newManifest(L"my-content", CGallery::MyContentManifestIdentifier);
        g_pgoMyContentOrganization
            = addOrganization(g_pgmPersonalManifest, CGallery::MyContentOrganizationIdentifier);
        g_pgaMyContentActivity = Tree::Folder(
            g_pgoMyContentOrganization, nullptr, CGallery::MyContentActivityIdentifier, L"My Content");
        return g_pgaMyContentActivity;
    }

    CGalleryManifest* MakeStock()
    {
        g_pgmStockManifest = newManifest(L"stock", L"stock-manifest");
        return g_pgmStockManifest;
    }

    CGalleryManifest* AddTeam(const wchar_t* folderName, const wchar_t* identifier)
    {
        CGalleryManifest* manifest = newManifest(folderName, identifier);
        // From here on the collection holds the manifest, and TearDown releases it along with the
        // collection.
        g_pgmcCollections->Add(manifest);
        return manifest;
    }

    // Saves every manifest given, so that each is up to date.
    static void Save(std::initializer_list<CGalleryManifest*> manifests)
    {
        for (CGalleryManifest* manifest : manifests)
            ASSERT_EQ(manifest->SaveChanges(), S_OK);
    }

    // The XML file looks written after the manifest was read.
    static void TouchLater(CGalleryManifest* manifest)
    {
        // The system call takes a narrow path, so the wide XML path is converted to UTF-8 first.
        const std::string xml = CGallery::ConvertUTF8(manifest->GetXmlPath()).GetString();
        // A full minute ahead keeps the file newer than the manifest even where file times are
        // coarse. Access and modification time are both set.
        struct timespec times[2] = { { ::time(nullptr) + 60, 0 }, { ::time(nullptr) + 60, 0 } };
        ASSERT_EQ(::utimensat(AT_FDCWD, xml.c_str(), times, 0), 0);
    }

    static boost::shared_ptr<IGalleryBrowseDisplay> MakeBrowseDisplay(const CAtlString&)
    {
        // A new display for each call, so no items carry over from an earlier layout.
        return boost::make_shared<BrowseDisplayStandIn>();
    }

    void UseBrowseStandIns()
    {
        // Starts from an empty set, and SetBrowse replaces the whole set, so browse hooks
        // registered earlier are lost.
        CGalleryHooks::Browse browse;
        int* deleted = &m_deletedBrowseThreads;
        // The caller receives a raw pointer and has to delete it; each deletion raises
        // m_deletedBrowseThreads.
        browse.browseThread = [deleted](CGalleryObject* object, bool) -> IGalleryBrowseThread* {
            return new BrowseThreadStandIn(object, deleted);
        };
        browse.browseDisplay = &MakeBrowseDisplay;
        CGalleryHooks::SetBrowse(browse);
    }

    void UseWebSites()
    {
        // Starts from the registered set and changes one member, so the other online hooks stay in
        // force.
        CGalleryHooks::Online online = CGalleryHooks::GetOnline();
        boost::shared_ptr<WebSitesStandIn> sites = m_sites;
        online.webSites = [sites]() -> boost::shared_ptr<IGalleryWebSiteCollection> { return sites; };
        CGalleryHooks::SetOnline(online);
    }

    boost::shared_ptr<StandInDisplayResources> m_display = boost::make_shared<StandInDisplayResources>();
    // Shared with the registered hook, so sites added here after UseWebSites are seen as well.
    boost::shared_ptr<WebSitesStandIn> m_sites = boost::make_shared<WebSitesStandIn>();
    SearchStandIn m_search;
    int m_deletedBrowseThreads = 0;
};

} // namespace facade
