// A page saved as a gallery item, read back with the zip layer: the page
// text, the preview, the compact form's group classes and failed objects.

#include "AnnotationFactory.h"
#include "CZipHelper.h"
#include "IAnnotation4List.h"
#include "PageTestSupport.h"
#include "xmlpage.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>

namespace {

// Builds one page description that each test saves to a package in a temporary folder and reads
// back from there. The page has a plain tile, a group with a tile inside, a text tile with a group
// class of its own, and a repeating layer.
class PageGalleryItemTest : public testing::Test {
protected:
    PageGalleryItemTest()
    {
        page.m_strPageID = L"page.77";
        // Letters outside ASCII, so that the saved title shows whether it was written as UTF-8.
        page.m_strTitle = L"Gr\u00fc\u00dfe";
        page.m_arrAnnotations.Add(pagestest::Tile::Make(10, 10, 110, 60));
        CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
        CComPtr<IAnnotation4List> list;
        // The address of the raw member is passed because QueryInterface returns a pointer that
        // already carries a reference. The smart pointer then releases it.
        group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
        list->InsertAnnotation2(pagestest::Tile::Make(200, 200, 300, 300), -1);
        page.m_arrAnnotations.Add(group);
        pagestest::Tile* shape = nullptr;
        page.m_arrAnnotations.Add(pagestest::Tile::Make(0, 0, 1, 1, ANNOTATION_TEXT, &shape));
        // Set through the raw pointer after the tile was added. The array holds the reference that
        // keeps it alive.
        shape->groupClass = "textshape";
        page.m_pRepeatingLayer = pagestest::Tile::Make(0, 0, 100, 100, ANNOTATION_COLLECTION);
    }

    COrvanFilePath Target(const char* name) const
    {
        return COrvanFilePath(CAtlString((dir.path() + "/" + name).toUtf8().constData()));
    }

    // Reads one entry of the package. A missing entry gives an empty string, so the caller's
    // comparison fails rather than this helper.
    static std::string Entry(const COrvanFilePath& package, const wchar_t* name)
    {
        void* block = nullptr;
        unsigned long size = 0;
        std::string bytes;
        if (CZipHelper::UnzipToMemory(package, CAtlString(name), &block, &size) && block) {
            // Copied by length, since a PNG contains zero bytes. The block belongs to the caller
            // and is released with free.
            bytes.assign(static_cast<const char*>(block), size);
            std::free(block);
        }
        return bytes;
    }

    // The class of every "g" nested in a top-level "g" of the page text.
    static std::vector<std::string> NestedClasses(const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        std::vector<std::string> classes;
        TiXmlElement* root = document.RootElement();
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // noted and the empty list returned.
        EXPECT_TRUE(root);
        if (!root)
            return classes;
        for (TiXmlElement* top = root->FirstChildElement("g"); top; top = top->NextSiblingElement("g"))
            for (TiXmlElement* nested = top->FirstChildElement("g"); nested;
                 nested = nested->NextSiblingElement("g"))
                classes.push_back(nested->Attribute("class") ? nested->Attribute("class") : "");
        return classes;
    }

    // Removes the folder with all packages when the fixture is destroyed.
    QTemporaryDir dir;
    CTemplateInfo page { nullptr };
};

} // namespace

TEST_F(PageGalleryItemTest, PackageHoldsThePageAndItsPreview)
{
    const COrvanFilePath target = Target("page.galleryitem");
    ASSERT_EQ(S_OK, page.SavePageToGalleryItemFile(target, COrvanDirectoryPath()));

    const std::string svg = Entry(target, L"page0.svg");
    // Position 0 means that the text begins with this. The title is split before the "e" because a
    // hex escape takes in all hex digits that follow, and "e" is one.
    EXPECT_EQ(0u,
        svg.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><svg width=\"800\" "
                 "height=\"600\" xml:id=\"page.77\"><title>Gr\xc3\xbc\xc3\x9f"
                 "e</title>"))
        << svg;
    // Searching from index 1 passes over the declaration at the start and finds a second one, if
    // the page text brought its own.
    EXPECT_EQ(std::string::npos, svg.find("<?xml", 1)) << "one declaration only";
    TiXmlDocument document;
    document.Parse(svg.c_str());
    ASSERT_FALSE(document.Error()) << document.ErrorDesc();
    ASSERT_TRUE(document.RootElement());
    EXPECT_EQ(std::string("svg"), document.RootElement()->Value());

    const std::string png = Entry(target, L"preview.png");
    // Data that is no PNG gives a null image of width 0, so the size checks below fail.
    const QImage preview
        = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
    // The 800 x 600 page is reduced by 0.16: 800 * 0.16 = 128 and 600 * 0.16 = 96.
    EXPECT_EQ(128, preview.width());
    EXPECT_EQ(96, preview.height());
    // The black tiles of the protected layer cover the whole preview, as the
    // page is drawn scaled into it.
    EXPECT_EQ(qRgb(0, 0, 0), preview.pixel(0, 0) | 0xFF000000u);
    EXPECT_EQ(qRgb(0, 0, 0), preview.pixel(127, 95) | 0xFF000000u);
    // Drawing the preview moves the repeating piece about, so its position in the description is
    // read again after saving.
    EXPECT_EQ(RectF(0, 0, 100, 100), [&] {
        RectF bounds;
        page.m_pRepeatingLayer->get_RawPosition(&bounds);
        return bounds;
    }()) << "saving leaves the description as it was";
}

TEST_F(PageGalleryItemTest, CompactFormRenamesNestedGroupsUnlessAskedToKeepThem)
{
    const COrvanFilePath renamed = Target("renamed.galleryitem");
    ASSERT_EQ(S_OK, page.SavePageToCompactGalleryItemFile(renamed, false, COrvanDirectoryPath()));
    const std::string svg = Entry(renamed, L"page0.svg");
    EXPECT_EQ(0u, svg.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><svg ")) << svg;
    // The shape's own class "textshape" becomes "group". The list follows document order, so the
    // shape is the second entry.
    EXPECT_EQ((std::vector<std::string> { "group", "group" }), NestedClasses(svg)) << svg;

    // A separate file, so the result of the first save cannot be mistaken for this one.
    const COrvanFilePath kept = Target("kept.galleryitem");
    ASSERT_EQ(S_OK, page.SavePageToCompactGalleryItemFile(kept, true, COrvanDirectoryPath()));
    const std::string keptSvg = Entry(kept, L"page0.svg");
    EXPECT_EQ((std::vector<std::string> { "group", "textshape" }), NestedClasses(keptSvg)) << keptSvg;
}

TEST_F(PageGalleryItemTest, AFailedObjectMakesNoPackage)
{
    pagestest::Tile* failing = nullptr;
    // Added behind three objects that save without error, so the failure comes from this one
    // alone.
    page.m_arrAnnotations.Add(pagestest::Tile::Make(0, 0, 5, 5, ANNOTATION_RASTERIMAGE, &failing));
    failing->saveResult = E_FAIL;
    const COrvanFilePath target = Target("failed.galleryitem");
    EXPECT_EQ(E_FAIL, page.SavePageToGalleryItemFile(target, COrvanDirectoryPath()));
    // Both forms aim at the same path. The single check below therefore catches a partial file
    // left by either of them.
    EXPECT_EQ(E_FAIL, page.SavePageToCompactGalleryItemFile(target, false, COrvanDirectoryPath()));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/failed.galleryitem"));
}
