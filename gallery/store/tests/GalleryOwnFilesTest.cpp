// A gallery's own files (its manifest, the manifest's compressed copy, the
// uninstall copies) are never an item's file: hrefs that name them, under
// any spelling or through links, are refused by every operation that
// copies or deletes item files, which then changes nothing at all.

#include "GalleryContentPath.h"
#include "GalleryFacadeFixture.h"
#include "GalleryManifestHref.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

using namespace facade;
using testtree::read;
using testtree::write;

namespace {

namespace fs = std::filesystem;

// Every entry below the folder: a file's bytes, a link's target.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            entries[name] = "link to " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            entries[name] = read(it->path().string());
        else
            entries[name] = "folder";
    }
    return entries;
}

std::wstring wide(const std::string& text)
{
    return CAtlString(text.c_str()).GetString();
}

TEST(GalleryOwnFilesNames, ByTextAfterNormalising)
{
    const struct {
        const wchar_t* href;
        bool names;
    } cases[] = {
        { L"imsmanifest.xml", true },
        { L"./imsmanifest.xml", true },
        { L".//imsmanifest.xml", true },
        { L".\\imsmanifest.xml", true },
        { L"IMSManifest.XML", true },
        { L"im\u017Fmanifest.xml", true }, // long s: "s" to a folder that ignores case
        { L"imsmanifest.xml.gz", true },
        { L"imsmanifest.xml.GZ", true },
        { L"Uninstall", true },
        { L"Uninstall/imsmanifest1a2b.xml", true },
        { L"uninstall\\imsmanifest1a2b.xml", true },
        { L"./UNINSTALL//x.png", true },
        { L"sub/imsmanifest.xml", false }, // another collection's folder
        { L"sub/Uninstall/x.png", false },
        { L"imsmanifest.xml.bak", false },
        { L"imsmanifest.xml.gz.png", false },
        { L"Uninstalled/x.png", false },
        { L"photo.png", false },
        { L"", false },
        { L".", false },
        { L"../imsmanifest.xml", false }, // leaves the folder: refused as such
        { nullptr, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GalleryManifestHref::NamesGalleryFile(c.href), c.names)
            << testing::PrintToString(std::wstring(c.href ? c.href : L"(null)"));
}

TEST(GalleryOwnFilesNames, OnDiskThroughLinksAndSecondNames)
{
    const COrvanDirectoryPath content = freshFolder(L"own-files");
    const std::string dir = bytes(content);
    write(dir + "/imsmanifest.xml", "manifest");
    write(dir + "/imsmanifest.xml.gz", "copy");
    fs::create_directory(dir + "/Uninstall");
    write(dir + "/Uninstall/imsmanifestab.xml", "uninstall copy");
    fs::create_directory(dir + "/sub");
    write(dir + "/photo.png", "photo");
    fs::create_directory_symlink(".", dir + "/self");
    fs::create_directory_symlink("Uninstall", dir + "/alias");
    fs::create_directory_symlink("..", dir + "/up");
    fs::create_symlink("imsmanifest.xml", dir + "/soft.xml");
    fs::create_symlink("Uninstall/imsmanifestab.xml", dir + "/soft-copy.xml");
    fs::create_symlink("nowhere", dir + "/dangling.png");
    fs::create_hard_link(dir + "/imsmanifest.xml", dir + "/hard.xml");

    const struct {
        const wchar_t* href;
        bool names;
    } cases[] = {
        { L"photo.png", false },
        { L"sub/new.png", false },
        { L"self/photo.png", false },
        { L"dangling.png", false },
        { L"up/elsewhere.png", false }, // leaves the folder
        { L"imsmanifest.xml", true },
        { L"self/imsmanifest.xml", true },
        { L"self/self/IMSMANIFEST.xml.gz", true },
        { L"self/Uninstall", true },
        { L"self/uninstall/imsmanifestab.xml", true },
        { L"alias/imsmanifestab.xml", true },
        { L"alias/new/x.xml", true }, // inside it once created
        { L"soft.xml", true },
        { L"soft-copy.xml", true },
        { L"hard.xml", true },
    };
    // A gallery folder not made yet: the names alone decide.
    COrvanDirectoryPath missing = content;
    missing.AddDirectoryToPath(L"not-yet");
    GalleryContentPath::OwnFiles none(missing);
    EXPECT_FALSE(none.Names(L"photo.png"));
    EXPECT_FALSE(none.Names(L"self/imsmanifest.xml"));
    EXPECT_TRUE(none.Names(L"./Imsmanifest.xml"));

    GalleryContentPath::OwnFiles own(content);
    for (const auto& c : cases) {
        EXPECT_EQ(own.Names(c.href), c.names) << testing::PrintToString(std::wstring(c.href));
        COrvanFilePath file;
        if (c.names) {
            EXPECT_FALSE(GalleryContentPath::Resolve(content, c.href, file));
            EXPECT_FALSE(GalleryContentPath::ResolveTarget(content, c.href, file));
        }
    }
}

enum class Operation { Install, Merge, Uninstall, UnMerge, Repair, Delete, Add };

struct Spelling {
    const wchar_t* href;
    // Refused by the reader too, so that a collection archive with it can
    // be tried.
    bool byText;
};

// A team-content gallery: a manifest on disk with a compressed copy beside
// it, one collection "other" installed (its item "o1" in folder "shared" of
// organization "org"), and links "self" (to the folder itself) and "alias"
// (to "Uninstall"). My Content takes collections added by file.
class GalleryOwnFiles : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        MakeMyContent();
        Save({ g_pgmPersonalManifest });
        gallery = AddTeam(L"team-gallery", L"team-gallery");
        content = gallery->GetContentDirectoryPath();
        dir = bytes(content);

        Tree other(L"other");
        Tree::Item(Tree::Folder(other.Organization(L"org", L"Org"), nullptr, L"shared", L"Shared"), L"o1",
            L"o1.png");
        const COrvanDirectoryPath source = freshFolder(L"source-other");
        write(bytes(source) + "/o1.png", "o1");
        other->SetXmlPath(source.CreateFilePath(L"imsmanifest.xml").GetFilePathString());
        ASSERT_EQ(other->SaveChanges(), S_OK);
        ASSERT_EQ(gallery->Install(other.slot(), nullptr, nullptr), S_OK);
        Save({ gallery });
        write(dir + "/imsmanifest.xml.gz", "the compressed copy");
        fs::create_directory_symlink(".", dir + "/self");
        fs::create_directory_symlink("Uninstall", dir + "/alias");
        otherCopy = bytes(CGalleryManifest::GetUninstallFilePath(L"other", content));
        otherCopyName = fs::path(otherCopy).filename().string();
    }

    std::vector<Spelling> Spellings() const
    {
        const std::wstring copy = wide(otherCopyName);
        spelled = {
            L"imsmanifest.xml",
            L"./imsmanifest.xml",
            L".//imsmanifest.xml",
            L"IMSMANIFEST.XML",
            L"imsmanifest.xml.gz",
            L".\\imsmanifest.xml.gz",
            L"Uninstall/" + copy,
            L"uninstall\\" + copy,
            L"Uninstall//new.xml",
            L"self/imsmanifest.xml",
            L"alias/" + copy,
            L"self/Uninstall/" + copy,
        };
        std::vector<Spelling> spellings;
        for (const std::wstring& href : spelled)
            spellings.push_back({ href.c_str(), GalleryManifestHref::NamesGalleryFile(href.c_str()) });
        return spellings;
    }

    // A collection "hostile" with a harmless item and one of the given href,
    // in a source folder that holds a file for each.
    void BuildHostile(Tree& hostile, const wchar_t* href, const wchar_t* identifier = L"hostile")
    {
        CGalleryActivity* folder
            = Tree::Folder(hostile.Organization(L"org", L"Org"), nullptr, L"shared", L"Shared");
        Tree::Item(folder, L"fine", L"fine.png");
        Tree::Item(folder, L"bad", href);
        const COrvanDirectoryPath source = freshFolder(L"source-hostile");
        write(bytes(source) + "/fine.png", "fine");
        const std::string target = bytes(source) + "/" + CGallery::ConvertUTF8(href).GetString();
        std::error_code ignored;
        fs::create_directories(fs::path(target).parent_path(), ignored);
        write(target, "hostile bytes");
        hostile->GetMetadata()->SetIdentifier(identifier);
        hostile->SetXmlPath(source.CreateFilePath(L"imsmanifest.xml").GetFilePathString());
        ASSERT_EQ(hostile->SaveAs(hostile->GetXmlPath(), false), S_OK);
    }

    // The gallery's own item "bad" with the href, in folder "shared".
    CGalleryFile* AddBadItem(const wchar_t* href) { return Tree::Item(Shared(), L"bad", href); }

    CGalleryActivity* Shared() const
    {
        return gallery->GetOrganizations()->GetByIdentifier(L"org")->GetActivities()->GetAt(0);
    }

    CGalleryManifest* gallery = nullptr;
    COrvanDirectoryPath content;
    std::string dir;
    std::string otherCopy;
    std::string otherCopyName;
    mutable std::vector<std::wstring> spelled;
};

TEST_F(GalleryOwnFiles, HostileCollectionsChangeNothing)
{
    const Operation operations[] = { Operation::Install, Operation::Merge, Operation::Uninstall,
        Operation::UnMerge, Operation::Repair, Operation::Delete, Operation::Add };
    for (const Spelling& spelling : Spellings()) {
        for (const Operation operation : operations) {
            if (operation == Operation::Add && !spelling.byText)
                continue;
            SCOPED_TRACE(CGallery::ConvertUTF8(spelling.href).GetString());
            SCOPED_TRACE(static_cast<int>(operation));
            std::map<std::string, std::string> before;
            switch (operation) {
            case Operation::Install:
            case Operation::Merge: {
                Tree hostile(L"hostile");
                BuildHostile(hostile, spelling.href);
                before = snapshot(dir);
                if (operation == Operation::Install) {
                    EXPECT_EQ(gallery->Install(hostile.slot(), nullptr, nullptr), E_FAIL);
                    EXPECT_NE(hostile.get(), nullptr);
                } else {
                    EXPECT_EQ(gallery->Merge(hostile.get(), nullptr, nullptr), E_FAIL);
                }
                EXPECT_EQ(gallery->GetOrganizations()->GetCount(), 1u);
                break;
            }
            case Operation::Uninstall: {
                // The gallery's item of that identifier names the file.
                CGalleryFile* bad = AddBadItem(spelling.href);
                Save({ gallery });
                before = snapshot(dir);
                Tree copy(L"other");
                CGalleryActivity* shared = Tree::Folder(copy.Organization(L"org"), nullptr, L"shared");
                Tree::Item(shared, L"o1", L"o1.png");
                Tree::Item(shared, L"bad", L"bad.png");
                copy->SetXmlPath(CAtlString(otherCopy.c_str()));
                EXPECT_EQ(gallery->Uninstall(copy.slot()), E_FAIL);
                EXPECT_NE(copy.get(), nullptr);
                EXPECT_EQ(bad->GetParent()->GetFiles()->IndexOf(bad), 1u);
                break;
            }
            case Operation::UnMerge: {
                // The collection names it.
                Tree copy(L"other");
                CGalleryActivity* shared = Tree::Folder(copy.Organization(L"org"), nullptr, L"shared");
                Tree::Item(shared, L"o1", L"o1.png");
                Tree::Item(shared, L"bad", spelling.href);
                copy->SetXmlPath(CAtlString(otherCopy.c_str()));
                before = snapshot(dir);
                EXPECT_EQ(gallery->UnMerge(copy.get()), E_FAIL);
                EXPECT_EQ(Shared()->GetFiles()->GetCount(), 1u);
                break;
            }
            case Operation::Repair: {
                // Named by the gallery and by an uninstall copy of its own.
                AddBadItem(spelling.href);
                Save({ gallery });
                Tree hostile(L"hostile-copy");
                BuildHostile(hostile, spelling.href, L"hostile-copy");
                ASSERT_EQ(
                    hostile->SaveAs(
                        CGalleryManifest::GetUninstallFilePath(L"hostile-copy", content).GetFilePathString(),
                        false),
                    S_OK);
                before = snapshot(dir);
                EXPECT_EQ(gallery->Repair(), S_OK);
                // Rebuilt from "other" alone, and saved so.
                Tree reread(L"reread");
                ASSERT_EQ(reread->Open(gallery->GetXmlPath(), nullptr, false), S_OK);
                const CGalleryActivity* shared
                    = reread->GetOrganizations()->GetByIdentifier(L"org")->GetActivities()->GetAt(0);
                EXPECT_EQ(shared->GetFiles()->GetCount(), 1u);
                before.erase("imsmanifest.xml");
                std::map<std::string, std::string> after = snapshot(dir);
                after.erase("imsmanifest.xml");
                EXPECT_EQ(after, before);
                ::unlink(bytes(CGalleryManifest::GetUninstallFilePath(L"hostile-copy", content)).c_str());
                before.clear();
                break;
            }
            case Operation::Delete: {
                CGalleryFile* bad = AddBadItem(spelling.href);
                Save({ gallery });
                before = snapshot(dir);
                CAtlArray<CGalleryObject*> objects;
                objects.Add(obj(bad));
                EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), E_FAIL);
                EXPECT_EQ(bad->GetParent()->GetFiles()->IndexOf(bad), 1u);
                // The folder holding it goes no more than the item.
                objects.RemoveAll();
                objects.Add(obj(bad->GetParent()));
                EXPECT_EQ(CGallery::DeleteObjectsFromGallery(objects), E_FAIL);
                break;
            }
            case Operation::Add: {
                Tree hostile(L"hostile");
                BuildHostile(hostile, spelling.href);
                // A file whose name holds "\\" cannot go into an archive (the
                // zip would fail): such an href is only named by the manifest.
                if (std::wstring(spelling.href).find(L'\\') != std::wstring::npos)
                    ::unlink((bytes(hostile->GetContentDirectoryPath()) + "/"
                        + CGallery::ConvertUTF8(spelling.href).GetString())
                                 .c_str());
                const std::string archive = bytes(freshFolder(L"archives")) + "/hostile.gallery";
                ASSERT_TRUE(CZipHelper::ZipFolderToFile(hostile->GetContentDirectoryPath(),
                    COrvanFilePath(MakePathFromFileSystemString(archive.c_str()))));
                before = snapshot(dir);
                CAtlArray<COrvanFilePath> paths;
                paths.Add(COrvanFilePath(MakePathFromFileSystemString(archive.c_str())));
                CAtlArray<COrvanFilePath> failed;
                EXPECT_EQ(CGallery::AddFilePathsToGallery(Shared(), paths, failed, false), E_FAIL);
                EXPECT_EQ(failed.GetCount(), 1u);
                EXPECT_EQ(Shared()->GetFiles()->GetCount(), 1u);
                break;
            }
            }
            if (!before.empty()) {
                EXPECT_EQ(snapshot(dir), before);
            }
            // The gallery as it was: without the item "bad".
            CGalleryActivity* shared = Shared();
            while (shared->GetFiles()->GetCount() > 1) {
                CGalleryFile* extra = shared->GetFiles()->GetAt(1);
                shared->GetFiles()->RemoveAt(1);
                extra->Dispose();
                CGalleryFile::DeleteInstance(&extra);
            }
            Save({ gallery });
        }
    }
}

} // namespace
