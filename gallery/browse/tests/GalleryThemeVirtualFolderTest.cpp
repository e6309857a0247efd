/*
 * Checks the folder object that gathers the theme items of all loaded collections into one flat
 * list. The fixture supplies the collections, theme() plants items whose format marks them as
 * themes, and listed() reads back what the folder holds. The folder keeps object pointers in
 * order, duplicates included: a collect replaces the list, while adding and deleting edit it entry
 * by entry, so tests compare pointers as well as titles.
 */
#include "BrowseGalleryFixture.h"
#include "CGalleryThemeVirtualFolder.h"

#include <memory>

namespace {

using namespace browsetest;

const wchar_t* const ThemeFormat
    = L"application/x-orvanco-galleryitem;x-original-type=image/xml+svg;x-orvanco-scrivlet-page=theme";

class ThemeFolder : public BrowseGallery {
protected:
    CGalleryObject* theme(CGalleryActivity* folder, const wchar_t* id, const wchar_t* title)
    {
        CGalleryFile* file = item(folder, id, title);
        file->GetMetadata()->SetFormat(ThemeFormat);
        return file->GetGalleryObject();
    }

    // EXPECT_EQ is used because ASSERT_EQ returns without a value and so cannot stand in a
    // function with a result. Only the pointers are copied, not the objects.
    static std::vector<CGalleryObject*> listed(CGalleryThemeVirtualFolder& folder)
    {
        CAtlArray<CGalleryObject*> out;
        EXPECT_EQ(folder.GetAllGalleryThemes(out), S_OK);
        return std::vector<CGalleryObject*>(out.GetData(), out.GetData() + out.GetCount());
    }
};

TEST_F(ThemeFolder, RegisteredInTheStandInsPlace)
{
    const boost::function<IGalleryThemeFolder*()> make = CGalleryHooks::GetBrowse().themeFolder;
    ASSERT_TRUE(make);
    // The hook hands out a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<IGalleryThemeFolder> made(make());
    auto* folder = dynamic_cast<CGalleryThemeVirtualFolder*>(made.get());
    ASSERT_NE(folder, nullptr);
    CGalleryObject* object = made->GetGalleryObject();
    EXPECT_EQ(object, static_cast<CGalleryObject*>(folder));
    EXPECT_EQ(object->GetType(), eGalleryObjectTypeThemeFolder);
    EXPECT_EQ(object->GetMetadata(), nullptr);
    EXPECT_EQ(std::wstring(object->GetDisplayTitle().GetString()), L"Backgrounds and Themes");
    EXPECT_TRUE(listed(*folder).empty());
}

TEST_F(ThemeFolder, GathersThemesOfEveryCollectionKeepingDuplicates)
{
    // The same theme in My Content and in the stock. Each collection's
    // animals folder lists the animals of all three (Ocean once, then the
    // sub-folder's Savanna), so both come three times.
    theme(mineAnimals, L"ocean", L"Ocean");
    theme(stockAnimals, L"ocean", L"Ocean");
    theme(cats, L"savanna", L"Savanna");
    CGalleryObject* forest = theme(pictures, L"forest", L"Forest");

    CGalleryThemeVirtualFolder folder;
    // Put in by hand first, to show that collecting starts afresh: Forest comes once below, at its
    // place in the walk and not also in front.
    folder.AddNewGalleryObject(forest);
    folder.CollectGalleryObjects();
    const std::vector<CGalleryObject*> all = listed(folder);
    std::vector<std::wstring> names;
    for (CGalleryObject* each : all)
        names.emplace_back(each->GetDisplayTitle().GetString());
    EXPECT_EQ(names,
        (std::vector<std::wstring> {
            L"Ocean", L"Savanna", L"Ocean", L"Savanna", L"Forest", L"Ocean", L"Savanna" }));
    ASSERT_EQ(all.size(), 7u);
    // Equal pointers, not just equal titles: entries 0, 2 and 5 are one and the same Ocean object.
    EXPECT_EQ(all[0], all[2]);
    EXPECT_EQ(all[0], all[5]);

    // Collecting again rebuilds instead of appending.
    folder.CollectGalleryObjects();
    EXPECT_EQ(listed(folder), all);

    // Deleting removes the first entry only.
    folder.DeleteGalleryObject(all[0]);
    EXPECT_EQ(listed(folder), std::vector<CGalleryObject*>(all.begin() + 1, all.end()));
    // The same pointer again, now taking out the entry that was at index 2; the one at index 5
    // stays.
    folder.DeleteGalleryObject(all[0]);
    EXPECT_EQ(listed(folder), (std::vector<CGalleryObject*> { all[1], all[3], all[4], all[5], all[6] }));
}

TEST_F(ThemeFolder, HostAddsAndDeletesWithoutChecks)
{
    CGalleryThemeVirtualFolder folder;
    CGalleryObject* a = theme(pictures, L"a", L"A");
    CGalleryObject* b = theme(pictures, L"b", L"B");
    folder.AddNewGalleryObject(a);
    folder.AddNewGalleryObject(nullptr);
    folder.AddNewGalleryObject(b);
    folder.AddNewGalleryObject(a);
    EXPECT_EQ(listed(folder), (std::vector<CGalleryObject*> { a, b, a }));
    // Null and absent entries change nothing.
    folder.DeleteGalleryObject(nullptr);
    folder.DeleteGalleryObject(pictures->GetGalleryObject());
    EXPECT_EQ(listed(folder), (std::vector<CGalleryObject*> { a, b, a }));
    folder.DeleteGalleryObject(a);
    EXPECT_EQ(listed(folder), (std::vector<CGalleryObject*> { b, a }));

    // Appends to what the caller already holds.
    CAtlArray<CGalleryObject*> out;
    out.Add(pictures->GetGalleryObject());
    EXPECT_EQ(folder.GetAllGalleryThemes(out), S_OK);
    EXPECT_EQ(titles(out), (std::vector<std::wstring> { L"Pictures", L"B", L"A" }));
}

TEST_F(ThemeFolder, NoCollectionsGiveAnEmptyList)
{
    // Takes the fixture's gallery down early, so that no collection is loaded; SetUp() at the end
    // builds it again for the fixture's own TearDown().
    TearDown();
    CGalleryThemeVirtualFolder folder;
    // An entry to begin with, so the empty result shows that collecting clears the list even with
    // nothing to walk.
    folder.AddNewGalleryObject(folder.GetGalleryObject());
    folder.CollectGalleryObjects();
    EXPECT_TRUE(listed(folder).empty());
    SetUp();
}

} // namespace
