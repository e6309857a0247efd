/*
 * Drives TestWorkingSet through its own calls and compares the tokens, paths and result codes it
 * answers with what is really on disk. Each test, and each table row where there is a table,
 * builds a fresh working set, so no state passes between them. Files are first written to an
 * outside temporary folder or to the staging area, then imported, and the resulting tokens are
 * resolved back to paths. Where the working folder's removal matters, its path is kept outside the
 * block that holds the working set, and checked after that block ends.
 */
#include "TestWorkingSet.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "GXBitmap.h"
#include "GXImage.h"

#include "CAnnotationArray.h"
#include "GXBrushConfigure.h"
#include "IAnnotation4Base.h"

#include <QBuffer>
#include <QImage>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>

namespace {

QString TestWorkingSetQ(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString());
}

COrvanFilePath TestWorkingSetPath(const QString& path)
{
    // The temporary wide string lives until the end of the full expression, so its buffer is still
    // valid while the CAtlString is built from it.
    return COrvanFilePath(CAtlString(path.toStdWString().c_str()));
}

TEST(TestWorkingSetTest, FilesComeInOnlyInsideItsFolderWhichGoesWithIt)
{
    // The source lies in a folder of its own, so a copy can be told from the original and a stray
    // write there shows up at the end.
    QTemporaryDir outside { QDir::tempPath() + QStringLiteral("/outside-XXXXXX") };
    QFile source(outside.path() + QStringLiteral("/picture.png"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("png");
    // Closing flushes the three bytes to disk; the size check further down counts on them being
    // there.
    source.close();

    // Declared before the inner block because it is needed after the working set has been
    // destroyed.
    QString folder;
    {
        mosaiq::test::TestWorkingSet workingSet;
        folder = TestWorkingSetQ(workingSet.Folder().GetDirectoryPathString());
        ASSERT_FALSE(folder.isEmpty());

        CAtlString first, second, hostile;
        ASSERT_EQ(
            workingSet.CopyFileToWorkingSet(TestWorkingSetPath(source.fileName()), L"pic", first), S_OK);
        // The same source under the same wanted name must give a second token, not reuse or
        // overwrite the first.
        ASSERT_EQ(
            workingSet.CopyFileToWorkingSet(TestWorkingSetPath(source.fileName()), L"pic", second), S_OK);
        // A name with parent steps is expected to succeed, but with the file landing inside the
        // folder like the others.
        ASSERT_EQ(
            workingSet.CopyFileToWorkingSet(TestWorkingSetPath(source.fileName()), L"../../escape", hostile),
            S_OK);
        EXPECT_NE(first, second);
        for (const CAtlString& token : { first, second, hostile }) {
            const QString path = TestWorkingSetQ(workingSet.GetPathNameForToken(token).GetFilePathString());
            // The path of a QFileInfo is its parent directory, so equality means the file sits
            // directly in the folder, not in a subfolder.
            EXPECT_EQ(QFileInfo(path).path(), folder);
            EXPECT_TRUE(QFile::exists(path));
        }
        // Three copies of a three-byte file: 3 * 3 = 9.
        EXPECT_EQ(workingSet.GetSizeOfWorkingSet(), 9u);
        EXPECT_TRUE(workingSet.GetPathNameForToken(L"../picture.png").IsEmptyPath());
        EXPECT_TRUE(workingSet.GetPathNameForToken(L"unknown").IsEmptyPath());

        // Only files waiting in the staging area are moved in.
        CAtlString moved;
        // A refused move must also leave the source where it was, which the next check confirms.
        EXPECT_EQ(
            workingSet.MoveStagingAreaFileToWorkingSet(TestWorkingSetPath(source.fileName()), L"m", moved),
            E_INVALIDARG);
        EXPECT_TRUE(source.exists());
        const QString staged = TestWorkingSetQ(workingSet.GetStagingAreaPath().GetDirectoryPathString())
            + QStringLiteral("/staged.wav");
        ASSERT_TRUE(QFile::copy(source.fileName(), staged));
        ASSERT_EQ(
            workingSet.MoveStagingAreaFileToWorkingSet(TestWorkingSetPath(staged), L"sound", moved), S_OK);
        // The staged file is gone afterwards, which tells a move from a copy.
        EXPECT_FALSE(QFile::exists(staged));
        EXPECT_TRUE(workingSet.GetPathNameForToken(moved).FileExists());

        // Unmanaging drops the token but not the file: the returned path still exists, while
        // looking up the token gives an empty path.
        const COrvanFilePath forgotten = workingSet.UnManageFile(first);
        EXPECT_TRUE(forgotten.FileExists());
        EXPECT_TRUE(workingSet.GetPathNameForToken(first).IsEmptyPath());
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Directories are listed too, so the outside folder must hold exactly the picture it started
    // with.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList { QStringLiteral("picture.png") });
}

TEST(TestWorkingSetTest, PicturesAreDecodedAndNonPicturesAreNot)
{
    mosaiq::test::TestWorkingSet workingSet;
    // Larger than 80 by 60 in both directions, so the thumbnail has to be shrunk. Fitted in
    // proportion, 160 by 90 is halved to 80 by 45, which meets both limits below.
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    ASSERT_TRUE(workingSet.AddFile(L"red.png", png));
    // The name ends in .png but the bytes are text, so the failures expected below must come from
    // the contents and not from the extension.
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
    // A file that can't be decoded has zero frames, while a still picture has one.
    EXPECT_EQ(workingSet.GetNumberOfFrames(L"notes.png", nullptr), 0u);
    EXPECT_FALSE(workingSet.GetImage(L"unknown.png"));
}

// The file is closed by the QFile destructor, so the contents are on disk when this returns. A
// failed ASSERT_TRUE leaves just this helper; the calling test carries on.
void TestWorkingSetWrite(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

TEST(TestWorkingSetTest, ImportersCopyFilesInAndStagedOnesOnlyFromTheStagingArea)
{
    using Importer = std::function<void(mosaiq::test::TestWorkingSet&, const CAtlArray<COrvanFilePath>&)>;
    // Turns a call that takes one file into an importer that takes a list, by calling it for each
    // file in order. The function pointer is captured by value, so the importer stays valid after
    // eachFile returns.
    const auto eachFile = [](void (*call)(mosaiq::test::TestWorkingSet&, const COrvanFilePath&)) {
        return Importer([call](mosaiq::test::TestWorkingSet& set, const CAtlArray<COrvanFilePath>& files) {
            for (size_t i = 0; i < files.GetCount(); ++i)
                call(set, files[i]);
        });
    };
    struct Case {
        const char* name;
        Importer import;
        // True where the importer may take files from the staging area alone, false where it may
        // take them from anywhere.
        bool stagedOnly;
    };
    const Case cases[] = {
        { "objects on staged files",
            [](mosaiq::test::TestWorkingSet& set, const CAtlArray<COrvanFilePath>& files) {
                CAnnotationArray objects;
                set.CreateAnnotationsOnFilesInStagingArea(files, objects);
            },
            true },
        { "pages on staged files",
            [](mosaiq::test::TestWorkingSet& set, const CAtlArray<COrvanFilePath>& files) {
                CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
                CAtlArray<CAtlString> groupNames;
                CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
                set.CreatePagesOnFilesInStagingArea(files, pages, groupNames, groupPages, true);
                // No page is made from these files, yet the staged one is still copied in, as the
                // token count below shows.
                EXPECT_EQ(pages.GetCount(), 0u);
            },
            true },
        { "theme pages", eachFile([](mosaiq::test::TestWorkingSet& set, const COrvanFilePath& file) {
             CAtlArray<boost::shared_ptr<CTemplateInfo>> pages;
             set.CreateThemePagesOnFilesInStagingArea(file, pages);
         }),
            true },
        { "objects on files",
            [](mosaiq::test::TestWorkingSet& set, const CAtlArray<COrvanFilePath>& files) {
                CAnnotationArray objects;
                set.CreateAnnotationsOnFiles(files, objects);
            },
            false },
        { "3-D sources",
            [](mosaiq::test::TestWorkingSet& set, const CAtlArray<COrvanFilePath>& files) {
                CAnnotationArray objects;
                set.Create3DAnnotationsOnFileSources(files, objects);
            },
            false },
    };

    // The outside folder and the working set are made anew for each importer, so tokens counted
    // for one case can't come from another.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir outside { QDir::tempPath() + QStringLiteral("/outside-XXXXXX") };
        const QString outsideFile = outside.path() + QStringLiteral("/away.png");
        TestWorkingSetWrite(outsideFile, "away");
        QString folder;
        {
            mosaiq::test::TestWorkingSet workingSet;
            folder = TestWorkingSetQ(workingSet.Folder().GetDirectoryPathString());
            const QString staging = TestWorkingSetQ(workingSet.GetStagingAreaPath().GetDirectoryPathString());
            const QString staged = staging + QStringLiteral("/staged.png");
            TestWorkingSetWrite(staged, "staged");
            // A link in the staging area that leads out of it.
            const QString link = staging + QStringLiteral("/link.png");
            // The link's own path is inside the staging area while its target is outside, so
            // comparing path text alone would wrongly accept it as staged.
            ASSERT_TRUE(QFile::link(outsideFile, link));

            // The staged file is listed first because the contents check below expects it at the
            // front; the last entry names a file that doesn't exist.
            CAtlArray<COrvanFilePath> files;
            files.Add(TestWorkingSetPath(staged));
            files.Add(TestWorkingSetPath(outsideFile));
            files.Add(TestWorkingSetPath(link));
            files.Add(TestWorkingSetPath(staging + QStringLiteral("/missing.png")));
            test.import(workingSet, files);

            const std::vector<CAtlString>& tokens = workingSet.ImportedTokens();
            // An importer limited to staging takes the staged file and refuses the outside file
            // and the link, giving 1. The others take those three and skip the missing file,
            // giving 3. Being an ASSERT, it also guarantees that contents.front() has an element
            // to read.
            ASSERT_EQ(tokens.size(), test.stagedOnly ? 1u : 3u);
            QByteArrayList contents;
            for (const CAtlString& token : tokens) {
                const QString path
                    = TestWorkingSetQ(workingSet.GetPathNameForToken(token).GetFilePathString());
                // Whatever its origin, an imported file must be a copy directly in the working
                // folder, not a path back to its source.
                EXPECT_EQ(QFileInfo(path).path(), folder);
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                contents << file.readAll();
            }
            EXPECT_EQ(contents.front(), QByteArray("staged"));
            EXPECT_TRUE(QFile::exists(staged)); // copied, not moved
        }
        EXPECT_FALSE(QFileInfo::exists(folder));
        // The outside file must survive even the importers that accept it, so they too copy and
        // don't move.
        EXPECT_EQ(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList { QStringLiteral("away.png") });
    }
}

TEST(TestWorkingSetTest, BrushPictureIsTakenInFromTheStagingAreaOnly)
{
    QTemporaryDir outside { QDir::tempPath() + QStringLiteral("/outside-XXXXXX") };
    TestWorkingSetWrite(outside.path() + QStringLiteral("/away.png"), "away");
    mosaiq::test::TestWorkingSet workingSet;
    const QString staged = TestWorkingSetQ(workingSet.GetStagingAreaPath().GetDirectoryPathString())
        + QStringLiteral("/fill.png");
    TestWorkingSetWrite(staged, "fill");
    GXBrushConfigure brush;
    workingSet.CreateBrushOnFileInStagingArea(
        TestWorkingSetPath(outside.path() + QStringLiteral("/away.png")), brush);
    // The refused picture must leave no token behind; otherwise the count of one after the second
    // call would be wrong.
    EXPECT_TRUE(workingSet.ImportedTokens().empty());
    workingSet.CreateBrushOnFileInStagingArea(TestWorkingSetPath(staged), brush);
    // An ASSERT, since front() on an empty vector is undefined.
    ASSERT_EQ(workingSet.ImportedTokens().size(), 1u);
    EXPECT_TRUE(workingSet.GetPathNameForToken(workingSet.ImportedTokens().front()).FileExists());
}

TEST(TestWorkingSetTest, VideoPlayerIsMadeBesideAManagedVideo)
{
    // One row: the token asked for, the properties passed in, the expected result and the
    // properties expected back.
    struct Case {
        const char* token;
        const wchar_t* given;
        HRESULT result;
        const wchar_t* properties;
    };
    // The file entry is added after the properties given, with an ampersand between them when
    // there are any: "autoplay=1" becomes "autoplay=1&file=clip.flv", and an empty string becomes
    // "file=clip.flv". The two tokens that aren't managed are refused and leave the properties
    // empty.
    const Case cases[] = {
        { "clip.flv", L"", S_OK, L"file=clip.flv" },
        { "clip.flv", L"autoplay=1", S_OK, L"autoplay=1&file=clip.flv" },
        { "unknown.flv", L"", E_INVALIDARG, L"" },
        { "../clip.flv", L"", E_INVALIDARG, L"" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.token);
        mosaiq::test::TestWorkingSet workingSet;
        ASSERT_TRUE(workingSet.AddFile(L"clip.flv", "FLV"));
        COrvanFilePath player;
        CAtlString properties;
        EXPECT_EQ(workingSet.CreateSWFToWrapFLVVideo(CAtlString(test.token), player, properties, test.given),
            test.result);
        EXPECT_EQ(TestWorkingSetQ(properties), QString::fromWCharArray(test.properties));
        // On failure the player path must stay empty, and there is no file to look at, so the
        // remaining checks are skipped.
        if (test.result != S_OK) {
            EXPECT_TRUE(player.IsEmptyPath());
            continue;
        }
        EXPECT_EQ(QFileInfo(TestWorkingSetQ(player.GetFilePathString())).path(),
            TestWorkingSetQ(workingSet.Folder().GetDirectoryPathString()));
        // The player's file name works as its token, so the working set now manages it next to the
        // video.
        EXPECT_TRUE(workingSet.IsManaged(player.GetFileName()));
        QFile file(TestWorkingSetQ(player.GetFilePathString()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The whole player is the three bytes that open an uncompressed SWF file.
        EXPECT_EQ(file.readAll(), QByteArray("FWS"));
    }
}

TEST(TestWorkingSetTest, UsedFilesAreTheManagedOnesAndUnmadeThingsFailPlainly)
{
    mosaiq::test::TestWorkingSet workingSet;
    ASSERT_TRUE(workingSet.AddFile(L"a.png", "a"));
    ASSERT_TRUE(workingSet.AddFile(L"b.wav", "b"));
    ASSERT_TRUE(workingSet.AddFile(L"gone.png", "g"));
    // Two kinds of file must be missing from the used ones: this one, whose token is dropped, and
    // stray.txt, which is written straight into the folder and never gets a token.
    workingSet.UnManageFile(L"gone.png");
    TestWorkingSetWrite(
        TestWorkingSetQ(workingSet.Folder().GetDirectoryPathString()) + QStringLiteral("/stray.txt"), "s");
    workingSet.FlushFilesIfRequired();

    CAtlArray<COrvanFilePath> files;
    CAtlArray<COrvanDirectoryPath> folders, folders3D;
    workingSet.CalculateUsedFiles({}, files, folders, folders3D);
    QStringList names;
    for (size_t i = 0; i < files.GetCount(); ++i)
        names << TestWorkingSetQ(files[i].GetFileName());
    // The lists are compared in order, so a.png has to come before b.wav.
    EXPECT_EQ(names, (QStringList { QStringLiteral("a.png"), QStringLiteral("b.wav") }));
    EXPECT_EQ(folders.GetCount(), 0u);
    EXPECT_EQ(folders3D.GetCount(), 0u);

    TiXmlElement element("objects");
    CAnnotationArray objects;
    boost::shared_ptr<CTemplateInfo> page;
    // A null element must give E_POINTER, while a real one reaches E_NOTIMPL, so the argument is
    // checked first.
    EXPECT_EQ(workingSet.LoadAnnotationsFromPrivateClipboardFormat(nullptr, objects), E_POINTER);
    EXPECT_EQ(workingSet.LoadAnnotationsFromPrivateClipboardFormat(&element, objects), E_NOTIMPL);
    EXPECT_EQ(workingSet.LoadPageFromPrivateClipboardFormat(&element, &page), E_NOTIMPL);
    CAtlArray<CAtlString> uris;
    // The managed a.png gets as far as E_NOTIMPL; none.zip, for which no file was made, is
    // rejected as an argument. Neither call may add to uris.
    EXPECT_EQ(workingSet.UnpackLearningObject(workingSet.GetPathNameForToken(L"a.png"), uris), E_NOTIMPL);
    EXPECT_EQ(workingSet.UnpackLearningObject(workingSet.CreateAbsoluteFilePathFromToken(L"none.zip"), uris),
        E_INVALIDARG);
    EXPECT_TRUE(uris.IsEmpty());
    CAtlString token;
    EXPECT_EQ(workingSet.InsertAssessmentXml({}, L"assessment", token), E_POINTER);
    // A non-null marker, so the test can see the call set the pointer to null. It points to an XML
    // element, not an annotation, and must not be used or released as one.
    IAnnotation4Base* object = reinterpret_cast<IAnnotation4Base*>(&element);
    EXPECT_EQ(workingSet.HandleStagingAreaDownloadContent(
                  workingSet.GetPathNameForToken(L"a.png"), COrvanFilePath(), &object),
        E_NOTIMPL);
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(workingSet.HandleStagingAreaDownloadPreview(workingSet.GetPathNameForToken(L"a.png")));
    EXPECT_FALSE(workingSet.HandleStagingAreaLearningObject(workingSet.GetPathNameForToken(L"a.png"), L"t"));
    // Files put in by AddFile don't count as imported, and none of the calls above may have taken
    // one in.
    EXPECT_EQ(workingSet.ImportedTokens().size(), 0u);
}

} // namespace
