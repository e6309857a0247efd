// A page model saved as a gallery item: the work folder is the call's own,
// gone after success, failure and an exception, and saves at the same time
// never pack each other's files.

#include "CScrivPageModel.h"

#include "AnnotationFactory.h"
#include "COrvanDirectoryPath.h"
#include "CScrivletDocument.h"
#include "CZipHelper.h"
#include "IAnnotation4List.h"
#include "MakeTestLesson.h"
#include "PageTestSupport.h"
#include "xmlpage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <boost/make_shared.hpp>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Saving it throws, as a failing allocation inside an object's saver would.
class PagePackageThrowingBox : public pagestest::Tile {
public:
    // Only the saver is overridden, so the tile can be put on a page and read back like an
    // ordinary one and fails first when the page is written out.
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter*, long) override { throw std::runtime_error("no memory"); }
};

// Two folders are kept apart. Packages are written under dir, while temporary names the program's
// private temporary folder, where the work folders are counted.
class PagePackageTest : public ::testing::Test {
protected:
    PagePackageTest()
        : temporary(QString::fromUtf8(
            COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathStringA_UTF8().GetString()))
    {
    }

    // Builds the model by reading a template page that holds one tile and, if given, the extra
    // object after it. The model receives only a raw document pointer, so the caller must keep the
    // document alive for as long as it uses the model.
    std::unique_ptr<CScrivPageModel> Page(const boost::shared_ptr<CScrivletDocument>& document,
        const wchar_t* title, CComPtr<IAnnotation4Base> extra = {})
    {
        auto model
            = std::make_unique<CScrivPageModel>(document.get(), PAGE_ID(L"page1.svg"), CAtlString(title));
        auto page = boost::make_shared<CTemplateInfo>(document->GetTempFileManager().get());
        page->m_strTitle = title;
        page->m_arrAnnotations.Add(pagestest::Tile::Make(10, 10, 110, 60));
        if (extra)
            page->m_arrAnnotations.Add(extra);
        // EXPECT is used because an ASSERT needs a function returning void, and this one has to
        // return the model.
        EXPECT_EQ(0, model->ReadPageFromTemplateInfo(page));
        return model;
    }
    // Only composes the path and creates no folder, so a name such as missing/page.galleryitem
    // points into a folder that does not exist.
    COrvanFilePath Target(const char* name) const
    {
        return COrvanFilePath(CAtlString((dir.path() + "/" + name).toUtf8().constData()));
    }
    // Returns an empty string when the package cannot be read, when it has no such entry and when
    // the entry has no bytes. Callers therefore take an empty result as "not packed" and must show
    // in another way that the package itself is readable.
    static std::string Entry(const COrvanFilePath& package, const wchar_t* name)
    {
        void* block = nullptr;
        unsigned long size = 0;
        std::string bytes;
        // The block is handed to the caller, who copies it by its size, not up to a zero byte, and
        // then releases it with free.
        if (CZipHelper::UnzipToMemory(package, CAtlString(name), &block, &size) && block) {
            bytes.assign(static_cast<const char*>(block), size);
            std::free(block);
        }
        return bytes;
    }
    // Work folders in the private temporary folder.
    QStringList WorkFolders() const
    {
        // QDir sorts the names by default, so two listings of the same folders compare equal.
        // Comparing names also notices one folder being swapped for another, which a count would
        // miss.
        return QDir(temporary).entryList(QStringList { "orvangallery*" }, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QString temporary;
    boost::shared_ptr<CScrivletDocument> document { mosaiq::test::MakeTestLesson() };
};

} // namespace

TEST_F(PagePackageTest, NoWorkFolderLeftWhateverTheOutcome)
{
    auto model = Page(document, L"Fractions");
    // The listing is a baseline, not an expected empty list, so work folders already lying there
    // do not fail the test.
    const QStringList before = WorkFolders();
    const struct {
        const char* target;
        bool saved;
    } cases[] = { { "page.galleryitem", true }, { "missing/page.galleryitem", false } };
    for (const auto& c : cases) {
        // Both forms go to the same target, so after a success the entry read below comes from the
        // compact save, which ran last.
        const HRESULT full = model->SaveToGalleryItemFile(Target(c.target));
        const HRESULT compact = model->SavePresentationPageToGalleryItemFile(Target(c.target));
        EXPECT_EQ(c.saved, full == S_OK) << c.target << " " << std::hex << full;
        EXPECT_EQ(c.saved, compact == S_OK) << c.target << " " << std::hex << compact;
        EXPECT_EQ(c.saved, !Entry(Target(c.target), L"page0.svg").empty()) << c.target;
        EXPECT_EQ(before, WorkFolders()) << c.target;
    }

    CComPtr<IAnnotation4Base> thrower;
    // Attach takes over the reference that new starts with. An ordinary assignment would add a
    // second one and leak the box.
    thrower.Attach(static_cast<IAnnotation4Base*>(new PagePackageThrowingBox));
    auto throwing = Page(document, L"Throws", thrower);
    // Form 0 is the full save and form 1 the compact one.
    for (int form = 0; form < 2; ++form) {
        // A failure code and a standard exception are both accepted here. Only S_OK is wrong,
        // because the thrower's content cannot have been written.
        try {
            const HRESULT saved = form
                ? throwing->SavePresentationPageToGalleryItemFile(Target("throw.galleryitem"))
                : throwing->SaveToGalleryItemFile(Target("throw.galleryitem"));
            EXPECT_NE(S_OK, saved);
        } catch (const std::exception&) {
        }
        // Stands after the catch so that the folders are compared on both ways out.
        EXPECT_EQ(before, WorkFolders()) << form;
    }
}

TEST_F(PagePackageTest, StrayFilesOfOldWorkFoldersStayOut)
{
    // The folders are planted before the saves under plain, predictable names. A save that took
    // one of them over as its work folder would pack stray.txt along with the page.
    for (const char* name : { "orvangallery", "orvangallery1" }) {
        ASSERT_TRUE(QDir(temporary).mkpath(name));
        QFile stray(temporary + "/" + name + "/stray.txt");
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write("not this page's");
    }
    auto model = Page(document, L"Fractions");
    ASSERT_EQ(S_OK, model->SaveToGalleryItemFile(Target("full.galleryitem")));
    ASSERT_EQ(S_OK, model->SavePresentationPageToGalleryItemFile(Target("compact.galleryitem")));
    // The page entry is checked first because Entry also returns nothing for an unreadable
    // package, which would let the stray check pass for the wrong reason.
    for (const char* package : { "full.galleryitem", "compact.galleryitem" }) {
        EXPECT_FALSE(Entry(Target(package), L"page0.svg").empty()) << package;
        EXPECT_TRUE(Entry(Target(package), L"stray.txt").empty()) << package;
    }
    // The planted folders match the pattern of WorkFolders, so they are taken away again at the
    // end.
    QDir(temporary + "/orvangallery").removeRecursively();
    QDir(temporary + "/orvangallery1").removeRecursively();
}

TEST_F(PagePackageTest, SavesOnTwoThreadsKeepTheirOwnPage)
{
    // Each thread gets a page of a document of its own, so the temporary folder is what the two
    // saves share.
    const boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeTestLesson();
    auto first = Page(document, L"FirstPage");
    auto second = Page(other, L"SecondPage");
    // Starting from failure means that a result counts only if its thread really stored one.
    HRESULT firstSaved = E_FAIL, secondSaved = E_FAIL;
    // A clash depends on timing, so the saves run five times, each round writing over the packages
    // of the one before.
    for (int round = 0; round < 5; ++round) {
        std::thread one([&] { firstSaved = first->SaveToGalleryItemFile(Target("first.galleryitem")); });
        std::thread two([&] { secondSaved = second->SaveToGalleryItemFile(Target("second.galleryitem")); });
        // Both joins must come before the results are read, since the threads write them through
        // references without a lock.
        one.join();
        two.join();
        ASSERT_EQ(S_OK, firstSaved);
        ASSERT_EQ(S_OK, secondSaved);
        const std::string a = Entry(Target("first.galleryitem"), L"page0.svg");
        const std::string b = Entry(Target("second.galleryitem"), L"page0.svg");
        // The title serves as the page's mark. Each package must contain its own and must not
        // contain the other's, which catches both a swapped page and a mixed one.
        EXPECT_NE(std::string::npos, a.find("FirstPage"));
        EXPECT_EQ(std::string::npos, a.find("SecondPage"));
        EXPECT_NE(std::string::npos, b.find("SecondPage"));
        EXPECT_EQ(std::string::npos, b.find("FirstPage"));
    }
}

TEST_F(PagePackageTest, PageWithoutQuestionKeepsItsGroupClasses)
{
    // A plain pointer to the tile that made owns, needed because groupClass belongs to the Tile
    // and not to the interface.
    pagestest::Tile* shape = nullptr;
    CComPtr<IAnnotation4Base> made = pagestest::Tile::Make(0, 0, 1, 1, ANNOTATION_TEXT, &shape);
    shape->groupClass = "textshape";
    // Only groups inside a group lose their class in the compact form.
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list;
    // QueryInterface stores a counted reference straight into the smart pointer's raw member, and
    // the smart pointer releases it later.
    group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
    list->InsertAnnotation2(made, -1);
    auto model = Page(document, L"Plain", group);
    ASSERT_EQ(S_OK, model->SavePresentationPageToGalleryItemFile(Target("compact.galleryitem")));
    const std::string svg = Entry(Target("compact.galleryitem"), L"page0.svg");
    // The shape sits directly in a top-level group, one level above the case where classes are
    // dropped, so its class must appear in the compact page.
    EXPECT_NE(std::string::npos, svg.find("class=\"textshape\"")) << svg;
}
