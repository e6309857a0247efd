// Managed pictures of a working set: decoding, thumbnails and frames, the
// flush policy on page changes, the size of the working set, filling it
// from an unpacked lesson, and its removal with the working set.

#include "GXBitmap.h"
#include "GXImage.h"
#include "ManagedImage.h"
#include "OrvanDrawImageHelper.h"
#include "WorkingSetTestLesson.h"

#include <QFileInfo>
#include <cstring>
#include <stdexcept>

namespace {

// Milliseconds, shared by the tests of this file and not reset between them. A test that needs an
// absolute time must set it, while the others just add to it.
uint32_t managedTempFileTestNow = 1000;

uint32_t ManagedTempFileTestTick()
{
    return managedTempFileTestNow;
}

class CManagedTempFileTest : public testing::Test {
protected:
    // The fixture's members are built before SetUp and destroyed after TearDown, so the lesson's
    // working set is created and removed without this clock. What a test copies or flushes in its
    // body is timed by it.
    void SetUp() override { CManagedTempFile::SetTickSource(&ManagedTempFileTestTick); }
    void TearDown() override { CManagedTempFile::SetTickSource(nullptr); }

    // Returns the token even when the copy fails, because EXPECT_EQ records the failure and goes
    // on. The caller then works with whatever the token holds.
    CAtlString Copy(const QString& source, const QString& base)
    {
        CAtlString token;
        EXPECT_EQ(lesson.set->CopyFileToWorkingSet(lesson.PathOf(source), CAtlString(base), token), S_OK);
        return token;
    }

    WorkingSetTestLesson lesson;
};

TEST_F(CManagedTempFileTest, StillPictureHasOneFrameAndAThumbnail)
{
    const CAtlString token = Copy(lesson.WritePicture("still.png", qRgb(10, 20, 30), 160, 90), "still");
    ASSERT_TRUE(lesson.set->GetImage(token));
    EXPECT_EQ(lesson.set->GetImage(token)->GetWidth(), 160u);
    const boost::shared_ptr<GXBitmap> thumbnail = lesson.set->GetThumbnail(token);
    ASSERT_TRUE(thumbnail);
    // A thumbnail does not keep the proportions of its picture: 160 by 90 would give 80 by 45, but
    // 80 by 60 is expected.
    EXPECT_EQ(thumbnail->GetWidth(), 80u);
    EXPECT_EQ(thumbnail->GetHeight(), 60u);
    _GUID dimension = { 7, 0, 0, {} };
    EXPECT_EQ(lesson.set->GetNumberOfFrames(token, &dimension), 1u);
    // A still picture counts one frame but has no delay, not even for frame 0.
    EXPECT_THROW(lesson.set->GetFrameDelay(token, 0), std::out_of_range);
}

TEST_F(CManagedTempFileTest, AnimationHasItsFramesAndDelays)
{
    const QString gif = lesson.WriteAnimatedGif("moving.gif", 12);
    const CAtlString token = Copy(gif, "moving");
    // The frame dimension is the drawing library's.
    _GUID expected = { 7, 0, 0, {} };
    boost::shared_ptr<GXImage> image;
    ASSERT_EQ(OrvanDrawImageHelper::OrvanDrawImageLoadfromFile(image, lesson.PathOf(gif)), S_OK);
    EXPECT_EQ(OrvanDrawImageHelper::GetNumberOfFrames(image, &expected), 12u);
    // Starts at 9 where the expected value starts at 7, so the comparison below cannot succeed if
    // neither call writes its dimension.
    _GUID dimension = { 9, 0, 0, {} };
    EXPECT_EQ(lesson.set->GetNumberOfFrames(token, &dimension), 12u);
    EXPECT_EQ(std::memcmp(&dimension, &expected, sizeof dimension), 0);
    // Frame 0 lasts 100 and frame 11 lasts 1200. No two delays are equal, so a delay taken from a
    // neighbouring frame shows.
    for (long frame = 0; frame < 12; ++frame)
        EXPECT_EQ(lesson.set->GetFrameDelay(token, frame), 100 * (frame + 1)) << frame;
    EXPECT_THROW(lesson.set->GetFrameDelay(token, 12), std::out_of_range);
    EXPECT_THROW(lesson.set->GetFrameDelay(token, -1), std::out_of_range);
}

TEST_F(CManagedTempFileTest, PictureThatDoesNotDecodeIsManagedAndTriedAgain)
{
    const CAtlString token = Copy(lesson.WriteBytes(lesson.Source("broken.png"), "not a picture"), "broken");
    // The copy succeeds and gives a token under images although the bytes are no picture. Decoding
    // fails later, and on its own.
    EXPECT_EQ(lesson.Text(token), "images/broken.png");
    EXPECT_FALSE(lesson.set->GetImage(token));
    EXPECT_FALSE(lesson.set->GetThumbnail(token));
    _GUID dimension = { 7, 0, 0, {} };
    EXPECT_EQ(lesson.set->GetNumberOfFrames(token, &dimension), 1u);
    // The dimension is overwritten with the null GUID rather than left at 7, while the frame count
    // is still 1.
    EXPECT_EQ(std::memcmp(&dimension, &GUID_NULL, sizeof dimension), 0);
    EXPECT_FALSE(lesson.set->GetImage(token));
    // Failed attempts leave nothing that counts as loaded.
    EXPECT_EQ(lesson.set->GetLoadedImageCount(), 0);

    // Each call decodes again: once the file is a picture, it is one.
    lesson.WriteBytes(lesson.InWork("images/broken.png"), WorkingSetTestLesson::PngBytes(qRgb(1, 1, 1)));
    EXPECT_TRUE(lesson.set->GetImage(token));
    EXPECT_EQ(lesson.set->GetLoadedImageCount(), 1);
}

TEST_F(CManagedTempFileTest, FewPicturesStayTwoMinutesManyOneSecond)
{
    CAtlArray<CAtlString> tokens;
    for (int i = 0; i < 5; ++i)
        tokens.Add(
            Copy(lesson.WritePicture(QString("p%1.png").arg(i), qRgb(i, 50, 50)), QString("p%1").arg(i)));
    // No picture was asked for yet, so copying alone leaves each of them decoded.
    EXPECT_EQ(lesson.set->GetLoadedImageCount(), 5);
    // 90 seconds is well over one second but under two minutes, so the pictures survive only if
    // five still fall under the longer limit.
    managedTempFileTestNow += 90000;
    lesson.FirePageChanged();
    for (size_t i = 0; i < tokens.GetCount(); ++i)
        EXPECT_TRUE(lesson.set->LookupToken(tokens[i])->HasImage()) << i;

    // A sixth: every picture idle for more than a second goes.
    tokens.Add(Copy(lesson.WritePicture("p5.png", qRgb(5, 50, 50)), "p5"));
    EXPECT_EQ(lesson.set->GetLoadedImageCount(), 6);
    // The sixth picture was copied at the current tick, so it too is 2000 ms idle at the next page
    // change and goes with the older five.
    managedTempFileTestNow += 2000;
    lesson.FirePageChanged();
    EXPECT_EQ(lesson.set->GetLoadedImageCount(), 0);
    for (size_t i = 0; i < tokens.GetCount(); ++i) {
        // Asks HasImage and not GetImage, since GetImage would decode the picture again and hide
        // the flush.
        EXPECT_FALSE(lesson.set->LookupToken(tokens[i])->HasImage()) << i;
        EXPECT_TRUE(lesson.set->GetThumbnail(tokens[i])) << i;
    }
    // Used again, decoded again.
    EXPECT_TRUE(lesson.set->GetImage(tokens[0]));
    // One and not six: the thumbnails fetched in the loop above brought no full picture back.
    EXPECT_EQ(lesson.set->GetLoadedImageCount(), 1);
}

TEST_F(CManagedTempFileTest, FlushCountsAcrossTheTickWrap)
{
    // 256 ms before the 32-bit tick wraps to zero. Idle time has to be the unsigned difference:
    // 100 - 0xFFFFFF00 gives 356, whereas comparing the two ticks directly would put the last use
    // in the future.
    managedTempFileTestNow = 0xFFFFFF00u;
    const CAtlString token = Copy(lesson.WritePicture("w.png", qRgb(1, 2, 3)), "w");
    managedTempFileTestNow = 100; // 356 ms later
    lesson.set->FlushFilesIfRequired();
    EXPECT_TRUE(lesson.set->LookupToken(token)->HasImage());
    // Now 130000 + 256 = 130256 ms idle, past the two minutes that a single picture is kept.
    managedTempFileTestNow = 130000;
    lesson.set->FlushFilesIfRequired();
    EXPECT_FALSE(lesson.set->LookupToken(token)->HasImage());
}

TEST_F(CManagedTempFileTest, SizeCountsDottedFilesOfTheWorkingFolderOnly)
{
    lesson.WriteBytes(lesson.InWork("a.txt"), QByteArray(10, 'a'));
    lesson.WriteBytes(lesson.InWork("page0.svg"), QByteArray(5, 'b'));
    lesson.WriteBytes(lesson.InWork("noextension"), QByteArray(7, 'c'));
    lesson.WriteBytes(lesson.InWork("images/big.png"), QByteArray(100, 'd'));
    // 10 for a.txt and 5 for page0.svg. The 7 bytes without a dot in the name and the 100 bytes in
    // the images subfolder are left out.
    EXPECT_EQ(lesson.set->GetSizeOfWorkingSet(), 15u);
}

TEST_F(CManagedTempFileTest, UnpackedLessonGetsItsTokens)
{
    const struct {
        // Paths are relative to the working folder. A null token marks the file that gets no check
        // of its own in the loop, because its folder is the token.
        const char* file;
        const char* token;
    } files[] = {
        { "images/a.png", "images/a.png" },
        { "sounds/b.mp3", "sounds/b.mp3" },
        { "videos/c.flv", "videos/c.flv" },
        { "flash/flash1/m.swf", "flash/flash1/m.swf" },
        { "annotationmetadata/x.xml", "annotationmetadata/x.xml" },
        { "learningobjects/l.zip", "learningobjects/l.zip" },
        { "collada/model/model.dae", "collada/model/model.dae" },
        { "html/html2/index.htm", nullptr },
    };
    // Numbers the contents, so that no two files hold equal bytes and could be taken for one
    // another.
    int n = 0;
    for (const auto& f : files) {
        QDir().mkpath(QFileInfo(lesson.InWork(f.file)).path());
        lesson.WriteBytes(lesson.InWork(f.file), QByteArray("file ") + QByteArray::number(n++));
    }
    lesson.WriteBytes(lesson.InWork("flash/flash1/readme.txt"), "not a movie");
    // A link planted in a media folder is not taken in.
    lesson.WriteBytes(lesson.Source("outside.png"), "outside");
    ASSERT_TRUE(QFile::link(lesson.Source("outside.png"), lesson.InWork("images/link.png")));

    // The files were written straight into the folders, past the working set. This call finds them
    // and gives them tokens.
    EXPECT_EQ(lesson.set->InitializeFrom95ZipFile(), S_OK);
    for (const auto& f : files) {
        if (f.token) {
            EXPECT_EQ(
                lesson.Text(lesson.set->GetPathNameForToken(CAtlString(f.token))), lesson.InWork(f.file))
                << f.token;
        }
    }
    // HTML content is known by its folder, so the token leads to html/html2 and not to index.htm.
    EXPECT_EQ(lesson.Text(lesson.set->GetPathNameForToken(L"html/html2")), lesson.InWork("html/html2"));
    // The folder alone does not earn a token: m.swf beside this file has one, the text file has
    // none.
    EXPECT_TRUE(lesson.set->GetPathNameForToken(L"flash/flash1/readme.txt").IsEmptyPath());
    EXPECT_TRUE(lesson.set->GetPathNameForToken(L"images/link.png").IsEmptyPath());
    EXPECT_TRUE(lesson.set->LookupToken(L"images/a.png"));
}

TEST_F(CManagedTempFileTest, DestructionRemovesTheFolderAndLinksButNotTheirTargets)
{
    const QString work = lesson.Source("work");
    const QString target = lesson.WriteBytes(lesson.Source("target.txt"), "kept");
    const QString targetFolder = lesson.Source("folder");
    QDir().mkpath(targetFolder);
    lesson.WriteBytes(targetFolder + "/inside.txt", "kept too");
    {
        // Lives in a block of its own, so its destructor has run before the checks below. The
        // links are made after construction, which is what creates the images and html folders
        // they lie in.
        CTempFileManager own(lesson.document.get(), {}, COrvanDirectoryPath(CAtlString(work)),
            COrvanFilePath(), COrvanFilePath(), COrvanDirectoryPath());
        ASSERT_TRUE(QFile::link(target, work + "/images/link.txt"));
        ASSERT_TRUE(QFile::link(targetFolder, work + "/html/folderlink"));
        lesson.WriteBytes(work + "/page0.svg", "<svg/>");
    }
    EXPECT_FALSE(QFileInfo::exists(work));
    // A removal that followed the links would have deleted this file, and the contents of the
    // linked folder with it.
    EXPECT_EQ(lesson.ReadBytes(target), "kept");
    EXPECT_EQ(lesson.ReadBytes(targetFolder + "/inside.txt"), "kept too");
    // Its listener went with it: the event reaches only the lesson's own set.
    lesson.FirePageChanged();
}

} // namespace
