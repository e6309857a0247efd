/*
 * Builds trees of several shapes, saves each to disk, reads the file into a second tree, and
 * requires the same bytes at each stage. The string the writer gives for the built tree is the
 * reference for both the saved file and the reread tree. No expected text is spelled out here, so
 * the cases check that saving and reading agree with the writer, not what the format looks like.
 */
#include "CGalleryKeyedStringCollection.h"
#include "GalleryManifestXmlWriter.h"
#include "GalleryTestTree.h"
#include "IORVANXMLWriter.h"
#include "ManifestText.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace testtree;

namespace {

// The loop hands build a newly made tree, so a case adds only what it needs; name appears in the
// trace of a failure.
struct RoundTripCase {
    const char* name;
    std::function<void(Tree&)> build;
};

// Holds sequences that would end text, an attribute, a comment or a CDATA section early if written
// raw. It also holds text that already looks escaped: "&amp;" has to come back as five characters,
// not as one ampersand.
const wchar_t* const Hostile = L"a<b>&c\"d'e ]]> <!-- x --> <![CDATA[ y ]]> &amp; &#x41; ?> </item>";

} // namespace

// A saved manifest holds the bytes the writer gives on a string, and
// reading it back gives a tree that writes the same bytes again.
TEST(GalleryManifestRoundTrip, SavedBytesMatchTheWriterAndReadBackTheSame)
{
    const RoundTripCase cases[] = {
        { "empty", [](Tree&) {} },
        { "one item",
            [](Tree& tree) {
                CGalleryOrganization* organization = tree.Organization(L"org", L"Shapes");
                CGalleryActivity* folder = Tree::Folder(organization, nullptr, L"f", L"Folder");
                Tree::Item(folder, L"i", L"one.png", L"One");
            } },
        { "duplicated identifiers",
            [](Tree& tree) {
                CGalleryOrganization* organization = tree.Organization(L"org", L"Same");
                // Two folders and four items all carry the identifier "dup". A reader that merged
                // or dropped equal identifiers would write a shorter string the second time.
                for (int f = 0; f < 2; ++f) {
                    CGalleryActivity* folder = Tree::Folder(organization, nullptr, L"dup", L"Dup");
                    Tree::Item(folder, L"dup", L"same.png", L"Same");
                    Tree::Item(folder, L"dup", L"same.png", L"Same");
                }
            } },
        { "unicode",
            [](Tree& tree) {
                CGalleryOrganization* organization
                    = tree.Organization(L"org-\u00e9", L"\u00c9t\u00e9 \u6f22\u5b57");
                CGalleryActivity* folder = Tree::Folder(organization, nullptr, L"f-\u00fc", L"K\u00e4tzchen");
                // The title mixes a character beyond the basic plane with right-to-left text, in a
                // folder nested inside another.
                Tree::Folder(
                    organization, folder, L"sub", L"\U0001F600 \u0645\u0631\u062d\u0628\u0627", L"ar");
                CGalleryFile* item
                    = Tree::Item(folder, L"i-\u00df", L"Bilder/K\u00e4tzchen \u6f22.png", L"\u00c4pfel");
                item->GetMetadata()->GetKeywords()->Add(L"de", L"Stra\u00dfe");
                item->GetMetadata()->SetFormat(L"image/png");
            } },
        { "hostile text",
            [](Tree& tree) {
                tree->GetStringVersions()->Add(L"en", Hostile);
                CGalleryOrganization* organization = tree.Organization(Hostile, Hostile);
                CGalleryActivity* folder = Tree::Folder(organization, nullptr, Hostile, Hostile);
                CGalleryFile* item = Tree::Item(folder, Hostile, L"a&b <c>/d\"e'.png", Hostile);
                item->GetMetadata()->GetKeywords()->Add(L"en", Hostile);
                item->GetMetadata()->SetOriginalId(Hostile);
                item->GetMetadata()->GetMinimumRequirements()->Add(L"Scrivlet", L"1.0");
            } },
        { "many items",
            [](Tree& tree) {
                CGalleryOrganization* organization = tree.Organization(L"org", L"Many");
                for (int f = 0; f < 4; ++f) {
                    CGalleryActivity* folder
                        = Tree::Folder(organization, nullptr, (L"f" + std::to_wstring(f)).c_str(), L"Folder");
                    // Four folders of 1500 give 6000 items; the folder number inside n keeps
                    // identifiers apart, from "i0-0" to "i3-1499".
                    for (int i = 0; i < 1500; ++i) {
                        const std::wstring n = std::to_wstring(f) + L"-" + std::to_wstring(i);
                        Tree::Item(folder, (L"i" + n).c_str(), (L"p" + n + L".png").c_str(),
                            (L"Picture " + n).c_str());
                    }
                }
            } },
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const COrvanDirectoryPath folder = freshFolder(L"roundtrip");
        const COrvanFilePath xml = folder.CreateFilePath(L"imsmanifest.xml");
        Tree tree(L"coll");
        c.build(tree);
        // Taken before SaveAs, so anything the save altered in the written content would show as a
        // difference from the file.
        const std::string expected = ManifestWrittenOnString(*tree.get());
        ASSERT_EQ(tree->SaveAs(xml.GetFilePathString().GetString(), false), S_OK);
        EXPECT_EQ(read(bytes(xml)), expected);

        Tree reread(L"");
        ASSERT_EQ(reread->Open(xml.GetFilePathString().GetString(), nullptr, false), S_OK);
        EXPECT_EQ(ManifestWrittenOnString(*reread.get()), expected);
        reread.Drop();
        CDirectoryManipulator::RemoveDirectoryAndContents(folder);
    }
}
