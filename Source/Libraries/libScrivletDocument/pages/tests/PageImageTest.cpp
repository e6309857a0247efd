// A page saved as a picture: the size fitted into the bounds, the protected
// layer alone, and saves that fail without harming an earlier picture.

#include "CScrivPageModel.h"

#include "COrvanFilePath.h"
#include "CScrivletDocument.h"
#include "MakeTestLesson.h"
#include "TestBox.h"
#include "xmlpage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Goes through a wide string, the form from which CAtlString and then the path are built.
COrvanFilePath PageImagePath(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toStdWString().c_str()));
}

// Keeps a lesson, a page model and a temporary folder for each test. ReadPage gives the model its
// content before a test saves it.
class PageImageTest : public ::testing::Test {
protected:
    PageImageTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page2.svg"), CAtlString(L"Two")))
    {
    }
    // Reads a page of the given height, with a corner piece when asked.
    void ReadPage(long height, bool corner)
    {
        auto page = boost::make_shared<CTemplateInfo>(document->GetTempFileManager().get());
        page->m_nPageHeight = height;
        page->m_crBackgroundColor = 0x00FF00;
        CComPtr<IAnnotation4Base> box;
        // Attach takes over the new object's pointer without adding a reference, so the smart
        // pointer alone answers for it.
        box.Attach(new TestBox());
        box->put_RawPosition(100, 100, 300, 200, true);
        page->m_arrAnnotations.Add(box);
        if (corner) {
            // This corner piece is what the protected layer tests depend on. The ordinary box
            // above does not count as layer content.
            page->m_pNonRepeatingLayer.Attach(new TestBox());
            page->m_pNonRepeatingLayer->put_RawPosition(0, 0, 50, 50, true);
        }
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(0, model->ReadPageFromTemplateInfo(page));
    }
    QString Path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    QTemporaryDir folder;
    // The model is built from the document's raw pointer, so the document must be declared first:
    // it is then made before the model and destroyed after it.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
};

} // namespace

TEST_F(PageImageTest, FittedIntoTheBounds)
{
    // The expected sizes come from a page 800 wide, scaled by the tighter bound. A height of 1200
    // in 400 x 400 gives 800 * 400 / 1200 = 266.7, so 267. A height of 6000 held to 16384 gives
    // 800 * 16384 / 6000 = 2184.5, so 2185.
    const struct {
        long pageHeight;
        int maxWidth;
        int maxHeight;
        int width;
        int height;
    } cases[] = { { 600, 1000, 300, 400, 300 }, { 1200, 400, 400, 267, 400 }, { 600, 800, 6000, 800, 600 },
        // Bounds without limit give a picture no side of which exceeds 16384.
        { 6000, INT_MAX, INT_MAX, 2185, 16384 } };
    for (const auto& c : cases) {
        ReadPage(c.pageHeight, false);
        // Each case saves over the picture of the case before, so replacing an existing file is
        // exercised as well.
        const QString path = Path("page.png");
        ASSERT_EQ(S_OK, model->SaveToImage(PageImagePath(path), c.maxWidth, c.maxHeight, false));
        const QImage picture(path);
        EXPECT_EQ(c.width, picture.width()) << c.pageHeight;
        EXPECT_EQ(c.height, picture.height()) << c.pageHeight;
    }
}

TEST_F(PageImageTest, ProtectedLayerNeedsAPattern)
{
    ReadPage(600, false);
    const QString path = Path("layer.png");
    EXPECT_EQ(E_FAIL, model->SaveProtectedLayerToImage(PageImagePath(path), 400, 300, false));
    EXPECT_FALSE(QFile::exists(path));

    ReadPage(600, true);
    EXPECT_EQ(S_OK, model->SaveProtectedLayerToImage(PageImagePath(path), 400, 300, false));
    // The picture has the size of the fitted page, 800 x 600 into 400 x 300, and not that of the
    // 50 x 50 corner piece.
    EXPECT_EQ(400, QImage(path).width());
}

TEST_F(PageImageTest, FailedSavesReportAndLeaveNoFile)
{
    // The corner piece is present so that the layer saves below fail because of the path and not
    // for want of a pattern.
    ReadPage(600, true);
    // The three paths fail for different reasons: a folder that does not exist, an extension no
    // picture format has, and no extension at all.
    const QString missing = Path("missing/page.png");
    const QString unknown = Path("page.notapicture");
    const QString noExtension = Path("page");
    for (const QString& path : { missing, unknown, noExtension }) {
        EXPECT_EQ(E_FAIL, model->SaveToImage(PageImagePath(path), 400, 300, false)) << path.toStdString();
        EXPECT_EQ(E_FAIL, model->SaveProtectedLayerToImage(PageImagePath(path), 400, 300, false));
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    }
    // No room at all.
    EXPECT_EQ(E_FAIL, model->SaveToImage(PageImagePath(Path("empty.png")), 0, 0, false));
    EXPECT_EQ(E_FAIL, model->SaveToImage(PageImagePath(Path("empty.png")), -5, 300, false));
    EXPECT_FALSE(QFile::exists(Path("empty.png")));
}

TEST_F(PageImageTest, FailedSaveKeepsAnEarlierPicture)
{
    ReadPage(600, false);
    // The unknown extension is what makes the save fail here, although the file can be written.
    const QString path = Path("page.notapicture");
    {
        // The inner block closes the file, so its bytes are on disk before the save runs.
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier picture");
    }
    EXPECT_EQ(E_FAIL, model->SaveToImage(PageImagePath(path), 400, 300, false));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("earlier picture"), kept.readAll());
    // Nothing but the earlier file is in the folder.
    EXPECT_EQ(1u, QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size());
}
