#include "CGalleryActivityCollection.h"
#include "CGalleryFileCollection.h"
#include "GalleryStandIns.h"
#include "GalleryTestTree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace testtree;

namespace {

// The items of the manifest, depth first, as "folder/item".
void listItems(
    const CGalleryActivityCollection* folders, const std::string& prefix, std::vector<std::string>& out)
{
    for (unsigned long f = 0; f < folders->GetCount(); ++f) {
        const CGalleryActivity* folder = folders->GetAt(f);
        const std::string name = prefix + CGallery::ConvertUTF8(folder->GetIdentifier()).GetString();
        for (unsigned long i = 0; i < folder->GetFiles()->GetCount(); ++i)
            out.push_back(name + "/"
                + CGallery::ConvertUTF8(folder->GetFiles()->GetAt(i)->GetIdentifier()).GetString());
        listItems(folder->GetActivities(), name + "/", out);
    }
}

std::vector<std::string> items(const CGalleryManifest* manifest)
{
    std::vector<std::string> out;
    for (unsigned long o = 0; o < manifest->GetOrganizations()->GetCount(); ++o)
        listItems(manifest->GetOrganizations()->GetAt(o)->GetActivities(), "", out);
    return out;
}

struct RepairCase {
    const char* name;
    bool uninstallCopy;
    bool manifestFile;
    HRESULT result;
    std::vector<std::string> items;
    std::vector<std::string> kept;
    std::vector<std::string> deleted;
};

// Gallery "org" > "f" > i1 (one.png), i2 (gone.png, no file), i3 (old.png),
// i5 (inlink.png, a link to one.png), i6 (outlink.png, a link to a file
// outside); beside them a user's file, a file without a dot, a sub-folder
// and a link to a folder outside. The uninstall copy names i1, i2 and, in
// folder "e", i4 whose file is missing.
TEST(GalleryRepairTest, RebuildsFromUninstallCopiesAndDeletesOnlyOnceReferencedFiles)
{
    const std::vector<RepairCase> cases = {
        { "with an uninstall copy", true, true, S_OK, { "f/i1" },
            { "one.png", "user.txt", "README", "sub/x.png", "outlink.png", "outdir" },
            { "old.png", "inlink.png" } },
        { "no uninstall copies empties the manifest", false, true, S_OK, {},
            { "user.txt", "README", "sub/x.png", "outlink.png", "outdir" },
            { "one.png", "old.png", "inlink.png" } },
        { "no imsmanifest.xml is refused untouched", true, false, E_FAIL,
            { "f/i1", "f/i2", "f/i3", "f/i5", "f/i6" },
            { "one.png", "old.png", "inlink.png", "user.txt", "README", "outlink.png" }, {} },
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.name);
        const COrvanDirectoryPath content = freshFolder(L"repair-gallery");
        const COrvanDirectoryPath outside = freshFolder(L"repair-outside");
        const std::string dir = bytes(content);
        write(bytes(outside) + "/target.png", "outside");
        for (const char* name : { "one.png", "old.png", "user.txt", "README" })
            write(dir + "/" + name, name);
        std::filesystem::create_directory(dir + "/sub");
        write(dir + "/sub/x.png");
        std::filesystem::create_symlink(dir + "/one.png", dir + "/inlink.png");
        std::filesystem::create_symlink(bytes(outside) + "/target.png", dir + "/outlink.png");
        std::filesystem::create_directory_symlink(bytes(outside), dir + "/outdir");

        if (c.uninstallCopy) {
            Tree copy(L"coll");
            CGalleryActivity* f = Tree::Folder(copy.Organization(L"org", L"Org"), nullptr, L"f", L"F");
            Tree::Item(f, L"i1", L"one.png");
            Tree::Item(f, L"i2", L"gone.png");
            Tree::Item(
                Tree::Folder(copy->GetOrganizations()->GetAt(0), nullptr, L"e", L"E"), L"i4", L"missing.png");
            const COrvanFilePath copyPath = CGalleryManifest::GetUninstallFilePath(L"coll", content);
            ASSERT_EQ(copy->SaveAs(copyPath.GetFilePathString(), false), S_OK);
        }

        Tree gallery(L"gallery");
        CGalleryActivity* f = Tree::Folder(gallery.Organization(L"org", L"Org"), nullptr, L"f", L"F");
        Tree::Item(f, L"i1", L"one.png");
        Tree::Item(f, L"i2", L"gone.png");
        Tree::Item(f, L"i3", L"old.png");
        Tree::Item(f, L"i5", L"inlink.png");
        Tree::Item(f, L"i6", L"outlink.png");
        const COrvanFilePath xml = content.CreateFilePath(L"imsmanifest.xml");
        gallery->SetXmlPath(xml.GetFilePathString());
        if (c.manifestFile) {
            ASSERT_EQ(gallery->SaveAs(xml.GetFilePathString(), false), S_OK);
        }

        EXPECT_EQ(gallery->Repair(), c.result);
        EXPECT_EQ(items(gallery.get()), c.items);
        for (const std::string& name : c.kept)
            EXPECT_TRUE(std::filesystem::symlink_status(dir + "/" + name).type()
                != std::filesystem::file_type::not_found)
                << name;
        for (const std::string& name : c.deleted)
            EXPECT_EQ(std::filesystem::symlink_status(dir + "/" + name).type(),
                std::filesystem::file_type::not_found)
                << name;
        EXPECT_EQ(read(bytes(outside) + "/target.png"), "outside");
        if (c.result == S_OK) {
            // What was saved is the rebuilt tree.
            Tree reread(L"reread");
            EXPECT_EQ(reread->Open(xml.GetFilePathString(), nullptr, false), S_OK);
            EXPECT_EQ(items(reread.get()), c.items);
        }
    }
}

} // namespace

namespace {

// A gallery in a fresh folder whose manifest is saved, with one uninstall
// copy "coll" naming organization "org" > folder "f" > the given items.
struct RepairGallery {
    RepairGallery(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> copied)
        : content(freshFolder(L"repair-gallery"))
        , dir(bytes(content))
        , gallery(L"gallery")
    {
        Tree copy(L"coll");
        CGalleryActivity* f = Tree::Folder(copy.Organization(L"org", L"Org"), nullptr, L"f", L"F");
        for (const auto& item : copied)
            Tree::Item(f, item.first, item.second);
        EXPECT_EQ(
            copy->SaveAs(CGalleryManifest::GetUninstallFilePath(L"coll", content).GetFilePathString(), false),
            S_OK);
        folder = Tree::Folder(gallery.Organization(L"org", L"Org"), nullptr, L"f", L"F");
        gallery->SetXmlPath(content.CreateFilePath(L"imsmanifest.xml").GetFilePathString());
    }
    void Save() { EXPECT_EQ(gallery->SaveChanges(), S_OK); }

    COrvanDirectoryPath content;
    std::string dir;
    Tree gallery;
    CGalleryActivity* folder = nullptr;
};

} // namespace

// "Once referenced" is the whole href: an item that named "sub/photo.png"
// says nothing of a "photo.png" beside the manifest that no one named.
TEST(GalleryRepairTest, OnceReferencedMeansTheWholeHref)
{
    RepairGallery g({ { L"i1", L"one.png" } });
    std::filesystem::create_directory(g.dir + "/sub");
    for (const char* name : { "one.png", "photo.png", "sub/photo.png", "gone.png" })
        write(g.dir + "/" + name, name);
    Tree::Item(g.folder, L"i1", L".//one.png");
    Tree::Item(g.folder, L"s", L"sub/photo.png");
    Tree::Item(g.folder, L"g", L".\\gone.png");
    g.Save();

    EXPECT_EQ(g.gallery->Repair(), S_OK);
    EXPECT_EQ(items(g.gallery.get()), std::vector<std::string> { "f/i1" });
    EXPECT_TRUE(exists(g.dir + "/one.png"));
    EXPECT_TRUE(exists(g.dir + "/photo.png")) << "never named at the top";
    EXPECT_TRUE(exists(g.dir + "/sub/photo.png")) << "sub-folders are left alone";
    EXPECT_FALSE(exists(g.dir + "/gone.png")) << "named, spelled otherwise, and no longer";
}

// Saved before anything is deleted: a save that fails deletes nothing,
// keeps the tree the file still holds, and is returned.
TEST(GalleryRepairTest, AFailedSaveDeletesNothing)
{
    RepairGallery g({ { L"i1", L"one.png" } });
    for (const char* name : { "one.png", "old.png" })
        write(g.dir + "/" + name, name);
    Tree::Item(g.folder, L"i1", L"one.png");
    Tree::Item(g.folder, L"i3", L"old.png");
    g.Save();
    const std::string xml = read(g.dir + "/imsmanifest.xml");

    HRESULT hr = S_OK;
    {
        FileSizeLimit limit(64);
        hr = g.gallery->Repair();
    }
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(exists(g.dir + "/old.png"));
    EXPECT_TRUE(exists(g.dir + "/one.png"));
    EXPECT_EQ(read(g.dir + "/imsmanifest.xml"), xml);
    EXPECT_EQ(items(g.gallery.get()), (std::vector<std::string> { "f/i1", "f/i3" }));
    EXPECT_EQ(g.gallery->GetOrganizations()->GetAt(0)->GetManifest(), g.gallery.get());
    EXPECT_TRUE(g.gallery->IsUpToDate());

    EXPECT_EQ(g.gallery->Repair(), S_OK);
    EXPECT_FALSE(exists(g.dir + "/old.png"));
    EXPECT_EQ(items(g.gallery.get()), std::vector<std::string> { "f/i1" });
}

// A copy an update replaced (kept) or a removal took away (renamed) waits
// as a superseded record: the rebuild leaves out the items only it named,
// then deletes the files it named that nothing names any more, wherever they
// lie (a link goes as a link, never its target; nothing outside the folder)
// with the folders left empty, and the record. With the unrecorded items
// kept, what no record names stays in the gallery as it was.
TEST(GalleryRepairTest, SupersededRecordsTakeWhatOnlyTheyNamed)
{
    for (const bool keepUnrecorded : { true, false }) {
        SCOPED_TRACE(keepUnrecorded ? "keeping the unrecorded" : "from the records alone");
        const COrvanDirectoryPath content = freshFolder(L"repair-superseded");
        const COrvanDirectoryPath outside = freshFolder(L"repair-superseded-outside");
        const std::string dir = bytes(content);
        for (const char* folder : { "/old", "/new", "/mine" })
            std::filesystem::create_directory(dir + folder);
        for (const char* name : { "old/one.png", "old/two.png", "new/one.png", "mine/keep.png" })
            write(dir + "/" + name, name);
        write(bytes(outside) + "/target.png", "outside");
        std::filesystem::create_symlink(dir + "/mine/keep.png", dir + "/old/inside.png");
        std::filesystem::create_symlink(bytes(outside) + "/target.png", dir + "/new/outside.png");
        const COrvanFilePath copyPath = CGalleryManifest::GetUninstallFilePath(L"coll", content);

        // Version 1 named i1 at old/one.png, i2 (dropped since), and the two links.
        Tree v1(L"coll");
        CGalleryActivity* f1 = Tree::Folder(v1.Organization(L"org", L"Org"), nullptr, L"f", L"F");
        Tree::Item(f1, L"i1", L"old/one.png");
        Tree::Item(f1, L"i2", L"old/two.png");
        Tree::Item(f1, L"i3", L"old/inside.png");
        Tree::Item(f1, L"i4", L"new/outside.png");
        ASSERT_EQ(v1->SaveAs(copyPath.GetFilePathString(), false), S_OK);

        // The gallery as the merge of version 2 left it: i1 moved, i2 still
        // there; and the school's own item, in a folder of its own.
        Tree gallery(L"gallery");
        CGalleryOrganization* organization = gallery.Organization(L"org", L"Org");
        CGalleryActivity* f = Tree::Folder(organization, nullptr, L"f", L"F");
        Tree::Item(f, L"i1", L"new/one.png");
        Tree::Item(f, L"i2", L"old/two.png");
        Tree::Item(Tree::Folder(organization, nullptr, L"mine", L"Mine"), L"own", L"mine/keep.png");
        const COrvanFilePath xml = content.CreateFilePath(L"imsmanifest.xml");
        gallery->SetXmlPath(xml.GetFilePathString());
        ASSERT_EQ(gallery->SaveAs(xml.GetFilePathString(), false), S_OK);

        EXPECT_EQ(gallery->SupersedeUninstallCopy(L"coll", true), S_OK);
        EXPECT_EQ(gallery->SupersedeUninstallCopy(L"none", true), S_FALSE);
        Tree v2(L"coll");
        Tree::Item(Tree::Folder(v2.Organization(L"org", L"Org"), nullptr, L"f", L"F"), L"i1", L"new/one.png");
        ASSERT_EQ(v2->SaveAs(copyPath.GetFilePathString(), false), S_OK);

        EXPECT_EQ(keepUnrecorded ? gallery->RepairKeepingUnrecorded() : gallery->Repair(), S_OK);
        EXPECT_EQ(items(gallery.get()),
            keepUnrecorded ? (std::vector<std::string> { "f/i1", "mine/own" })
                           : (std::vector<std::string> { "f/i1" }));
        EXPECT_TRUE(exists(dir + "/new/one.png"));
        EXPECT_EQ(read(dir + "/mine/keep.png"), "mine/keep.png");
        for (const char* gone : { "old/one.png", "old/two.png", "old/inside.png", "old" })
            EXPECT_FALSE(exists(dir + "/" + gone)) << gone;
        EXPECT_EQ(read(bytes(outside) + "/target.png"), "outside");
        EXPECT_TRUE(std::filesystem::is_symlink(dir + "/new/outside.png"));
        EXPECT_EQ(entriesIn(gallery->GetUninstallDirectoryPath()), 1) << "the copy alone";
    }
}
