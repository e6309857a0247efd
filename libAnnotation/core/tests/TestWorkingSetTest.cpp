#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "TestWorkingSet.h"

#include <QBuffer>
#include <QImage>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString TestWorkingSetQ(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString());
}

COrvanFilePath TestWorkingSetPath(const QString& path)
{
    return COrvanFilePath(CAtlString(path.toStdWString().c_str()));
}

TEST(TestWorkingSetTest, FilesComeInOnlyInsideItsFolderWhichGoesWithIt)
{
    QTemporaryDir outside { QDir::tempPath() + QStringLiteral("/outside-XXXXXX") };
    QFile source(outside.path() + QStringLiteral("/picture.png"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("png");
    source.close();

    QString folder;
    {
        mosaiq::test::TestWorkingSet workingSet;
        folder = TestWorkingSetQ(workingSet.Folder().GetDirectoryPathString());
        ASSERT_FALSE(folder.isEmpty());

        CAtlString first, second, hostile;
        ASSERT_EQ(workingSet.CopyFileToWorkingSet(TestWorkingSetPath(source.fileName()), L"pic", first), S_OK);
        ASSERT_EQ(workingSet.CopyFileToWorkingSet(TestWorkingSetPath(source.fileName()), L"pic", second), S_OK);
        ASSERT_EQ(
            workingSet.CopyFileToWorkingSet(TestWorkingSetPath(source.fileName()), L"../../escape", hostile), S_OK);
        EXPECT_NE(first, second);
        for (const CAtlString& token : { first, second, hostile }) {
            const QString path = TestWorkingSetQ(workingSet.GetPathNameForToken(token).GetFilePathString());
            EXPECT_EQ(QFileInfo(path).path(), folder);
            EXPECT_TRUE(QFile::exists(path));
        }
        EXPECT_EQ(workingSet.GetSizeOfWorkingSet(), 9u);
        EXPECT_TRUE(workingSet.GetPathNameForToken(L"../picture.png").IsEmptyPath());
        EXPECT_TRUE(workingSet.GetPathNameForToken(L"unknown").IsEmptyPath());

        // Only files waiting in the staging area are moved in.
        CAtlString moved;
        EXPECT_EQ(workingSet.MoveStagingAreaFileToWorkingSet(TestWorkingSetPath(source.fileName()), L"m", moved),
            E_INVALIDARG);
        EXPECT_TRUE(source.exists());
        const QString staged = TestWorkingSetQ(workingSet.GetStagingAreaPath().GetDirectoryPathString())
            + QStringLiteral("/staged.wav");
        ASSERT_TRUE(QFile::copy(source.fileName(), staged));
        ASSERT_EQ(workingSet.MoveStagingAreaFileToWorkingSet(TestWorkingSetPath(staged), L"sound", moved), S_OK);
        EXPECT_FALSE(QFile::exists(staged));
        EXPECT_TRUE(workingSet.GetPathNameForToken(moved).FileExists());

        const COrvanFilePath forgotten = workingSet.UnManageFile(first);
        EXPECT_TRUE(forgotten.FileExists());
        EXPECT_TRUE(workingSet.GetPathNameForToken(first).IsEmptyPath());
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { QStringLiteral("picture.png") });
}

TEST(TestWorkingSetTest, PicturesAreDecodedAndNonPicturesAreNot)
{
    mosaiq::test::TestWorkingSet workingSet;
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    ASSERT_TRUE(workingSet.AddFile(L"red.png", png));
    ASSERT_TRUE(workingSet.AddFile(L"notes.png", "not a picture"));

    boost::shared_ptr<GXImage> image = workingSet.GetImage(L"red.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 160u);
    EXPECT_EQ(workingSet.GetNumberOfFrames(L"red.png", nullptr), 1u);
    boost::shared_ptr<GXBitmap> thumbnail = workingSet.GetThumbnail(L"red.png");
    ASSERT_TRUE(thumbnail);
    EXPECT_LE(thumbnail->GetWidth(), 80u);
    EXPECT_LE(thumbnail->GetHeight(), 60u);

    EXPECT_FALSE(workingSet.GetImage(L"notes.png"));
    EXPECT_FALSE(workingSet.GetThumbnail(L"notes.png"));
    EXPECT_EQ(workingSet.GetNumberOfFrames(L"notes.png", nullptr), 0u);
    EXPECT_FALSE(workingSet.GetImage(L"unknown.png"));
}

} // namespace
