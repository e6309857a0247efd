// The working set of a lesson of the document factory: its folders, the
// copy into the working set by extension, files held once, tokens and the
// paths made from them, which never lead out of the working folder.

#include "COrvanDirectoryPath.h"
#include "Crc32.h"
#include "GXBitmap.h"
#include "GXImage.h"
#include "ManagedImage.h"
#include "PathNameFunctions.h"
#include "WorkingSetTestLesson.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own lesson and empty
// maps. No token or file of one test can be met by the next.
class CTempFileManagerCopyTest : public testing::Test {
protected:
    WorkingSetTestLesson lesson;

    // The token starts as "untouched", so a caller expecting a failure can tell from the returned
    // text that the copy left its out parameter alone. The result is checked with EXPECT and not
    // ASSERT, since ASSERT returns without a value and does not compile in a function that returns
    // one. A wrong result is therefore reported and the test goes on with whatever token came
    // back.
    CAtlString Copy(const QString& source, const QString& base, HRESULT expected = S_OK)
    {
        CAtlString token(L"untouched");
        EXPECT_EQ(lesson.set->CopyFileToWorkingSet(lesson.PathOf(source), CAtlString(base), token), expected)
            << source.toStdString();
        return token;
    }
};

TEST_F(CTempFileManagerCopyTest, FourteenFoldersAndTheTitlePage)
{
    for (const char* folder :
        { "images", "videos", "sounds", "playingvideos", "flash", "html", "scratch", "fixupscratch",
            "annotationmetadata", "questions", "submissions", "presentations", "learningobjects", "collada" })
        EXPECT_TRUE(QFileInfo(lesson.InWork(folder)).isDir()) << folder;
    EXPECT_EQ(QString(lesson.set->GetStagingAreaPath().GetDirectoryPathString()), lesson.InWork("scratch"));
    EXPECT_EQ(
        QString(lesson.set->GetImagesDirectoryPath().GetDirectoryPathString()), lesson.InWork("images"));

    // Without the template in the given folder, the application's copy.
    COrvanFilePath panel;
    // The name passed in has no part in the result: the panel is the title page template itself,
    // named by its path beside the application and not copied into the working set.
    EXPECT_EQ(lesson.set->CreateFlashPanel(L"ignored", panel), S_OK);
    EXPECT_EQ(lesson.Text(panel),
        QCoreApplication::applicationDirPath() + "/Resources/Response/titlepage_blue.galleryitem");

    const QString titles = lesson.Source("titles");
    QDir().mkpath(titles);
    lesson.WriteBytes(titles + "/titlepage_blue.galleryitem", "item");
    const QString work = lesson.Source("work");
    {
        // A second manager with a working folder of its own, whose last argument is the folder
        // searched first for the template. The block around it matters: its end destroys the
        // manager, and the check after the block expects the working folder to have gone with it.
        CTempFileManager own(nullptr, {}, COrvanDirectoryPath(CAtlString(work)), COrvanFilePath(),
            COrvanFilePath(), COrvanDirectoryPath(CAtlString(titles)));
        EXPECT_EQ(own.CreateFlashPanel(L"", panel), S_OK);
        EXPECT_EQ(lesson.Text(panel), titles + "/titlepage_blue.galleryitem");
        // The three flags must start out false; the two with setters are then turned on
        // separately, so a setter that wrote to the wrong flag would leave one of the last checks
        // false.
        EXPECT_FALSE(own.hadRdf());
        EXPECT_FALSE(own.isFromCompactGalleryItem());
        EXPECT_FALSE(own.fromClone());
        own.setHadRdf(true);
        own.setIsFromCompactGalleryItem(true);
        EXPECT_TRUE(own.hadRdf());
        EXPECT_TRUE(own.isFromCompactGalleryItem());
    }
    EXPECT_FALSE(QFileInfo::exists(work));
}

// Two lessons take in pictures on two threads at once, as lessons opened on
// threads of their own do: each picture is read whole into its own set.
TEST(CTempFileManagerThreadsTest, PicturesTakenInOnTwoThreadsAtOnce)
{
    // Declared before the threads and outliving them, because both are joined before the test
    // returns. The lambda holds references to these arrays, so leaving early without the joins
    // would end the program in the destructor of std::thread.
    WorkingSetTestLesson lessons[2];
    const QRgb colours[2] = { qRgb(200, 10, 10), qRgb(10, 10, 200) };
    int readWhole[2] = { 0, 0 };
    // Each thread touches just the elements at its own index, so the arrays need no lock. What the
    // two lessons may still share lies inside the library, and that is what this test puts under
    // load. The counts are compared after the joins, when no thread writes to them any more.
    const auto takeIn = [&](int which) {
        WorkingSetTestLesson& lesson = lessons[which];
        for (int i = 0; i < 10; ++i) {
            const QString name = QString("picture%1.png").arg(i);
            // The width grows with i, so the ten pictures of a lesson differ in content as well as
            // in name. Equal pictures would be held once and share the first token, and the width
            // check below would then prove nothing. For i = 3 the picture is 19 by 12.
            const QString source = lesson.WritePicture(name, colours[which], 16 + i, 12);
            CAtlString token;
            // A failed copy is skipped without a message and shows up as a count below ten at the
            // end.
            if (lesson.set->CopyFileToWorkingSet(
                    lesson.PathOf(source), CAtlString(QFileInfo(name).baseName()), token)
                != S_OK)
                continue;
            const boost::shared_ptr<GXImage> image = lesson.set->GetImage(token);
            // The comparison yields 0 or 1, which is added to the count. A null image stops the
            // chain before GetWidth is called, so a picture that could not be read counts as 0.
            readWhole[which] += image && image->GetWidth() == UINT(16 + i) && image->GetHeight() == 12u;
        }
    };
    std::thread first(takeIn, 0);
    std::thread second(takeIn, 1);
    first.join();
    second.join();
    EXPECT_EQ(10, readWhole[0]);
    EXPECT_EQ(10, readWhole[1]);
}

TEST_F(CTempFileManagerCopyTest, EachExtensionToItsFolder)
{
    // Pre-existing names push a new picture to the next free one.
    lesson.WriteBytes(lesson.InWork("images/temp.png"), "0");
    lesson.WriteBytes(lesson.InWork("images/temp(1).png"), "1");
    // For most rows token and file are the same path. The html rows differ: the token names a
    // folder made for that one document, "html/html" and then "html/html1", and the file lies
    // inside it under its source name, so the base name goes unused. Row order matters there,
    // since the second folder gets its number from the first one being taken. In the picture names
    // "&" and the backslashes are dropped, while "#", "?" and "%" turn into "_".
    const struct {
        const char* source;
        const char* base;
        const char* token;
        const char* file; // relative to the working folder
    } cases[] = {
        { "p1.png", "My&Pic", "images/MyPic.png", "images/MyPic.png" },
        { "p2.png", "", "images/temp(2).png", "images/temp(2).png" },
        { "p3.JPG", "photo", "images/photo.JPG", "images/photo.JPG" },
        { "p4.jpeg", "p4", "images/p4.jpeg", "images/p4.jpeg" },
        { "p5.gif", "p5", "images/p5.gif", "images/p5.gif" },
        // Outside names never reach the lesson's own files at the top.
        { "a.xml", "assessment", "annotationmetadata/assessment.xml", "annotationmetadata/assessment.xml" },
        { "m.rdf", "metadata", "images/metadata.rdf", "images/metadata.rdf" },
        { "metadata.xml", "metadata", "annotationmetadata/metadata.xml", "annotationmetadata/metadata.xml" },
        { "s.mp3", "s", "sounds/s.mp3", "sounds/s.mp3" },
        { "s.wav", "s", "sounds/s.wav", "sounds/s.wav" },
        { "s.OGG", "s", "sounds/s.OGG", "sounds/s.OGG" },
        { "v.flv", "v", "videos/v.flv", "videos/v.flv" },
        { "c.xml", "c", "annotationmetadata/c.xml", "annotationmetadata/c.xml" },
        { "g.galleryitem", "g", "submissions/g.galleryitem", "submissions/g.galleryitem" },
        { "l.zip", "l", "learningobjects/l.zip", "learningobjects/l.zip" },
        { "r.rdf", "r", "images/r.rdf", "images/r.rdf" },
        { "report.pdf", "ignored", "html/html", "html/html/report.pdf" },
        { "page.html", "ignored", "html/html1", "html/html1/page.html" },
        // Separators of an outside name stay in the name.
        { "p6.png", "..\\..\\evil", "images/....evil.png", "images/....evil.png" },
        // What a reader of a saved page takes as part of an address does not.
        { "p7.png", "Bild #1?%41", "images/Bild _1__41.png", "images/Bild _1__41.png" },
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each source its own bytes, "content 0", "content 1" and so on. Without
        // it, pictures of equal content would come back under the token of the first, and reading
        // the stored file could not tell which source it came from.
        const QByteArray content = QByteArray("content ") + QByteArray::number(n++);
        lesson.WriteBytes(lesson.Source(c.source), content);
        const CAtlString token = Copy(lesson.Source(c.source), c.base);
        EXPECT_EQ(lesson.Text(token), c.token) << c.source;
        EXPECT_EQ(lesson.ReadBytes(lesson.InWork(c.file)), content) << c.source;
        EXPECT_TRUE(QFileInfo::exists(lesson.Source(c.source))) << "a copy keeps its source";
        const QString resolved = lesson.Text(lesson.set->GetPathNameForToken(token));
        // Either path is accepted because a token may stand for a file or for the folder made
        // around it: "html/html" can resolve to the folder, while the file checked above is
        // "html/html/report.pdf".
        EXPECT_TRUE(resolved == lesson.InWork(c.file) || resolved == lesson.InWork(QFileInfo(c.file).path()))
            << c.source << " " << resolved.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(lesson.sources + "/../evil.png"));
}

TEST_F(CTempFileManagerCopyTest, NameThatIsNotUtf8KeepsItsBytes)
{
    // The byte E9 is an accented e in Latin-1, but followed by a dot it is not valid UTF-8. The
    // path is built as bytes and opened with fopen, because a trip through QString could replace
    // the byte before it ever reached the disk.
    const QByteArray source = QFile::encodeName(lesson.sources) + "/caf\xe9.png";
    FILE* file = std::fopen(source.constData(), "w");
    ASSERT_TRUE(file);
    std::fputs("latin-1 name", file);
    std::fclose(file);
    const COrvanFilePath path(MakePathFromFileSystemString(source.constData()));
    CAtlString token;
    ASSERT_EQ(lesson.set->CopyFileToWorkingSet(path, path.GetBaseFileName(), token), S_OK);
    // The stored name must give back the very byte E9, not a replacement character and not the two
    // bytes of a composed letter. The image is null because the file holds plain text; the copy
    // does not depend on the content being a picture.
    const COrvanFilePath stored = lesson.set->GetPathNameForToken(token);
    EXPECT_EQ(QByteArray(stored.GetFilePathStringA_UTF8().GetString()),
        QFile::encodeName(lesson.InWork("images")) + "/caf\xe9.png");
    EXPECT_TRUE(lesson.set->GetImage(token) == nullptr);
}

TEST_F(CTempFileManagerCopyTest, ModelFileIsMappedNotCopied)
{
    const QString model = lesson.WriteBytes(lesson.Source("model.dae"), "<COLLADA/>");
    // For a model the token is read as well as written: the caller chooses the key beforehand and
    // gets it back unchanged. The key is mapped to the source path itself, so the model has to
    // stay where it is for the token to remain of use, and the "collada" folder stays empty.
    CAtlString token(L"collada/m/model.dae");
    EXPECT_EQ(lesson.set->CopyFileToWorkingSet(lesson.PathOf(model), L"model", token), S_OK);
    EXPECT_EQ(lesson.Text(token), "collada/m/model.dae");
    COrvanFilePath path;
    EXPECT_TRUE(lesson.set->Query3DResourceFileByToken(token, path));
    EXPECT_EQ(lesson.Text(path), model);
    EXPECT_EQ(lesson.Text(lesson.set->GetPathNameForToken(token)), model);
    EXPECT_TRUE(QDir(lesson.InWork("collada")).isEmpty());
}

TEST_F(CTempFileManagerCopyTest, ModelKeyDropsTheBareNamedFileOfItsPath)
{
    // A picture first registered as a file, then claimed by a model.
    const CAtlString token = Copy(lesson.WritePicture("wood.png", qRgb(90, 60, 30)), "wood");
    ASSERT_EQ(lesson.Text(token), "images/wood.png");
    EXPECT_EQ(lesson.set->GetLoadedImageCount(), 1);
    CAtlString key(L"collada/model/wood.png");
    // Registering a model key also removes a file entry whose token equals the bare file name,
    // here "wood.png". The picture was registered as "images/wood.png", which does not match, so
    // both tokens stay and lead to the same file.
    EXPECT_EQ(lesson.set->Add3DFileMap(lesson.PathOf(lesson.InWork("images/wood.png")), key), S_OK);
    // Stored under the bare file name only: "images/wood.png" is not that.
    EXPECT_TRUE(lesson.set->LookupToken(token));
    COrvanFilePath path;
    EXPECT_TRUE(lesson.set->Query3DResourceFileByToken(key, path));
    EXPECT_EQ(lesson.Text(path), lesson.InWork("images/wood.png"));

    // The bare names of the working folder's own files are their tokens.
    lesson.WriteBytes(lesson.InWork("metadata.rdf"), "<rdf/>");
    // At the top of the working folder the relative path and the bare name are the same,
    // "metadata.rdf". This is the case in which the model key does push out the file entry, so the
    // lookup after it fails.
    const CAtlString rdf = lesson.set->AddNewFileToMap(lesson.PathOf(lesson.InWork("metadata.rdf")));
    EXPECT_EQ(lesson.Text(rdf), "metadata.rdf");
    CAtlString rdfKey(L"collada/m/metadata.rdf");
    lesson.set->Add3DFileMap(lesson.PathOf(lesson.InWork("metadata.rdf")), rdfKey);
    EXPECT_FALSE(lesson.set->LookupToken(L"metadata.rdf"));
}

TEST_F(CTempFileManagerCopyTest, ExtendedCopyIsTheCopy)
{
    ITempFileManager* set = lesson.set.get();
    CAtlString token;
    // The extended call goes through the interface and must file the sound just as the plain copy
    // does, in "sounds" under the given base name.
    EXPECT_EQ(set->CopyFileToWorkingSetEx(
                  lesson.PathOf(lesson.WriteBytes(lesson.Source("e.mp3"), "ID3")), L"e", token),
        S_OK);
    EXPECT_EQ(lesson.Text(token), "sounds/e.mp3");
}

TEST_F(CTempFileManagerCopyTest, MoveTakesTheStagedFile)
{
    // The file is staged inside the working folder, in "scratch". Unlike a copy, the move must
    // leave nothing behind there, while folder and token follow from the extension as they do for
    // a copy.
    const QString staged = lesson.WriteBytes(lesson.InWork("scratch/s.png"), "staged");
    CAtlString token;
    EXPECT_EQ(lesson.set->MoveStagingAreaFileToWorkingSet(lesson.PathOf(staged), L"s", token), S_OK);
    EXPECT_EQ(lesson.Text(token), "images/s.png");
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_EQ(lesson.ReadBytes(lesson.InWork("images/s.png")), "staged");
}

TEST_F(CTempFileManagerCopyTest, RefusedSourcesChangeNothing)
{
    const QString fifo = lesson.Source("pipe.png");
    // Opening a pipe for reading blocks until somebody writes to it, and nobody does here. The
    // copy has to refuse it before opening it, or this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString dangling = lesson.Source("dangling.png");
    ASSERT_TRUE(QFile::link(lesson.Source("missing-target.png"), dangling));
    // An empty path, a missing file, a pipe and a link without a target all end in E_INVALIDARG,
    // and the token keeps its starting text in each case.
    for (const QString& source : { QString(), lesson.Source("missing.png"), fifo, dangling })
        EXPECT_EQ(lesson.Text(Copy(source, "x", E_INVALIDARG)), "untouched") << source.toStdString();

    // A folder that cannot be written to: the copy fails and maps stay.
    const QString kept = lesson.WritePicture("kept.png", qRgb(1, 2, 3));
    const CAtlString keptToken = Copy(kept, "kept");
    // A plain file in the place of the folder makes writing below "images/" fail for any user.
    // Taking away write permission would not do, since root ignores it.
    ASSERT_TRUE(QDir(lesson.InWork("images")).removeRecursively());
    lesson.WriteBytes(lesson.InWork("images"), "a file in the folder's place");
    const QString other = lesson.WritePicture("other.png", qRgb(4, 5, 6));
    EXPECT_EQ(lesson.Text(Copy(other, "other", E_UNEXPECTED)), "untouched");
    EXPECT_FALSE(lesson.set->LookupToken(L"images/other.png"));
    EXPECT_TRUE(lesson.set->LookupToken(keptToken));
    // The path comes from the map and not from a look at the disk: the stored picture was deleted
    // with its folder, yet its token still resolves. The failed copy added no entry and took none
    // away.
    EXPECT_EQ(lesson.Text(lesson.set->GetPathNameForToken(keptToken)), lesson.InWork("images/kept.png"));
}

TEST_F(CTempFileManagerCopyTest, OnePictureUnderTwoNamesIsHeldOnce)
{
    const QString first = lesson.WritePicture("first.png", qRgb(200, 10, 10));
    // A byte for byte copy, so size, checksum and content all agree. The second copy then succeeds
    // but returns the first token, and no second file is written. Callers must use the token they
    // get back and not build one from the name they passed.
    QFile::copy(first, lesson.Source("second.png"));
    const CAtlString one = Copy(first, "first");
    const CAtlString two = Copy(lesson.Source("second.png"), "second");
    EXPECT_EQ(lesson.Text(one), "images/first.png");
    EXPECT_EQ(lesson.Text(two), "images/first.png");
    EXPECT_FALSE(QFileInfo::exists(lesson.InWork("images/second.png")));

    // Metadata files of one content under two names stay two.
    lesson.WriteBytes(lesson.Source("a.xml"), "<same/>");
    lesson.WriteBytes(lesson.Source("b.xml"), "<same/>");
    const CAtlString a = Copy(lesson.Source("a.xml"), "a");
    const CAtlString b = Copy(lesson.Source("b.xml"), "b");
    EXPECT_EQ(lesson.Text(a), "annotationmetadata/a.xml");
    EXPECT_EQ(lesson.Text(b), "annotationmetadata/b.xml");
    EXPECT_TRUE(QFileInfo::exists(lesson.InWork("annotationmetadata/b.xml")));
}

TEST_F(CTempFileManagerCopyTest, EqualSizeAndChecksumButOtherBytesStayTwo)
{
    // Two different pictures padded to one length; four chosen bytes at the
    // end of the second give it the first one's CRC-32 (the checksum is
    // linear, so those bytes are the XOR of the two checksums).
    QByteArray red = WorkingSetTestLesson::PngBytes(qRgb(255, 0, 0));
    QByteArray blue = WorkingSetTestLesson::PngBytes(qRgb(0, 0, 255), 17, 12);
    // The eight extra bytes leave room for four of padding and the four last ones, even after the
    // longer picture. With sizes 100 and 104 the length is 112: red gets 8 zeros and blue 4, and
    // both stand at 108 before their last four bytes. The zeros follow the end of the PNG data, so
    // the pictures can still be read.
    const int length = std::max(red.size(), blue.size()) + 8;
    red.append(QByteArray(length - 4 - red.size(), '\0')).append("RRRR");
    blue.append(QByteArray(length - 4 - blue.size(), '\0'));
    // Both checksums cover length - 4 bytes: red already ends in "RRRR", which is left out, and
    // blue has not received its last bytes yet. Covering different lengths would break the
    // calculation.
    const uint32_t target
        = CalculateCRC32(red.constData(), red.size() - 4) ^ CalculateCRC32(blue.constData(), blue.size());
    // XOR with red's own last four bytes gives the four that blue needs. "R" is 0x52, so a target
    // of 0x00000001 would give 0x52525253.
    const uint32_t chosen = target ^ (uint32_t('R') << 24 | uint32_t('R') << 16 | uint32_t('R') << 8 | 'R');
    // The highest byte goes first, so 0x52525253 is appended as 52 52 52 53. The shift has to be
    // signed: it ends the loop by reaching -8, which an unsigned value never would.
    for (int shift = 24; shift >= 0; shift -= 8)
        blue.append(char((chosen >> shift) & 0xFF));
    // These three checks hold up the rest of the test. If length or checksum differed, the two
    // files would stay apart for that reason alone, and the comparison of the bytes would never be
    // put to the test.
    ASSERT_EQ(red.size(), blue.size());
    ASSERT_NE(red, blue);
    ASSERT_EQ(CalculateCRC32(red.constData(), red.size()), CalculateCRC32(blue.constData(), blue.size()));

    const CAtlString one = Copy(lesson.WriteBytes(lesson.Source("red.png"), red), "red");
    const CAtlString two = Copy(lesson.WriteBytes(lesson.Source("blue.png"), blue), "blue");
    EXPECT_EQ(lesson.Text(one), "images/red.png");
    EXPECT_EQ(lesson.Text(two), "images/blue.png");
    EXPECT_EQ(lesson.ReadBytes(lesson.InWork("images/blue.png")), blue);
    // Asserted first because the next line dereferences the image. The width of 17 was given to
    // the blue picture, so it shows that the second token leads to its own pixels.
    ASSERT_TRUE(lesson.set->GetImage(two));
    EXPECT_EQ(lesson.set->GetImage(two)->GetWidth(), 17u);
}

class CTempFileManagerTokenTest : public testing::Test {
protected:
    WorkingSetTestLesson lesson;
};

TEST_F(CTempFileManagerTokenTest, AttachmentTokensStayInTheAttachmentsFolder)
{
    const QString attachments = lesson.InWork("attachments");
    // With and without the file (and the folder).
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(lesson.Text(lesson.set->GetPathNameForToken(L"file://attachments/report.pdf")),
            attachments + "/report.pdf");
        // The prefix is matched without regard to case, but the path is built with the folder's
        // real name in lower case, which matters on a file system that tells the two apart.
        EXPECT_EQ(lesson.Text(lesson.set->GetPathNameForToken(L"FILE://ATTACHMENTS/report.pdf")),
            attachments + "/report.pdf");
        QDir().mkpath(attachments + "/sub");
        lesson.WriteBytes(attachments + "/report.pdf", "pdf");
    }
    EXPECT_EQ(lesson.Text(lesson.set->GetPathNameForToken(L"file://attachments/sub/a.txt")),
        attachments + "/sub/a.txt");

    // A link planted in the folder leads out; so do ".." in both spellings.
    // A first component that only starts like the folder names none of it.
    lesson.WriteBytes(lesson.Source("secret.txt"), "secret");
    ASSERT_TRUE(QFile::link(lesson.sources, attachments + "/out"));
    ASSERT_TRUE(QFile::link(lesson.Source("secret.txt"), attachments + "/secret-link.txt"));
    // The dots are followed step by step, whether or not the folders exist: "a/../../x" goes down
    // one and up two and so lands beside the attachments folder. The two links contain no dots at
    // all and can be caught only by resolving the real path. A refusal is an empty path, not an
    // error code.
    for (const wchar_t* token :
        { L"file://attachments/../x", L"file://attachments/..\\..\\x", L"file://attachments/a/../../x",
            L"file://attachments/..\\..\\..\\etc\\passwd", L"file://attachments/sub\\..\\..\\x",
            L"file://attachments/out/secret.txt", L"file://attachments/secret-link.txt",
            L"file://attachments../x", L"file://attachments_private/report.pdf", L"file://attachmentsx" })
        EXPECT_TRUE(lesson.set->GetPathNameForToken(token).IsEmptyPath())
            << QString(CAtlString(token)).toStdString();
}

TEST_F(CTempFileManagerTokenTest, AbsolutePathsStayInTheWorkingFolder)
{
    // Neither file exists; the path is formed from the token alone, so a caller can use it for a
    // file still to be written.
    EXPECT_EQ(lesson.Text(lesson.set->CreateAbsoluteFilePathFromToken(L"images/a.png")),
        lesson.InWork("images/a.png"));
    EXPECT_EQ(
        lesson.Text(lesson.set->CreateAbsoluteFilePathFromToken(L"page0.svg")), lesson.InWork("page0.svg"));
    ASSERT_TRUE(QFile::link(lesson.sources, lesson.InWork("images/out")));
    // Besides the dots, a leading slash or backslash is refused, and so is a path that leaves
    // through the link made above. The empty token gives an empty path and not the working folder
    // itself.
    for (const wchar_t* token : { L"", L"../x", L"..\\x", L"images/..\\..\\x", L"a/../../x", L"/etc/passwd",
             L"\\etc\\passwd", L"images/out/x.png" })
        EXPECT_TRUE(lesson.set->CreateAbsoluteFilePathFromToken(token).IsEmptyPath())
            << QString(CAtlString(token)).toStdString();
}

TEST_F(CTempFileManagerTokenTest, DecomposedNameFindsComposedFile)
{
    const QString composed = QString::fromUtf8("caf\xc3\xa9.png");
    const CAtlString token = lesson.set->AddNewFileToMap(
        lesson.PathOf(lesson.WriteBytes(lesson.InWork("images/" + composed), "x")));
    EXPECT_EQ(lesson.Text(token), "images/" + composed);
    // The same word in its other Unicode spelling: the file has the single letter U+00E9, bytes C3
    // A9, while this token has a plain "e" followed by the combining accent U+0301, bytes CC 81.
    // Compared byte for byte they differ, so the lookup has to normalize the token to find the
    // entry.
    const CAtlString decomposed(QString::fromUtf8("images/cafe\xcc\x81.png"));
    EXPECT_EQ(lesson.Text(lesson.set->GetPathNameForToken(decomposed)), lesson.InWork("images/" + composed));
    EXPECT_TRUE(lesson.set->LookupToken(decomposed));
    EXPECT_EQ(lesson.Text(NormalizeUnicodeString(decomposed)), "images/" + composed);
    // Printable ASCII and lone surrogates (bytes of names that are not
    // UTF-8) pass unchanged.
    EXPECT_EQ(lesson.Text(NormalizeUnicodeString(L"images/a b.png")), "images/a b.png");
    // The lone surrogate 0xDCE9 stands beside an "e" and U+0301, which would be joined into one
    // letter if they stood alone. The whole string comes back unchanged, so one such unit is
    // enough to switch normalization off for the rest of the name as well.
    const wchar_t raw[] = { L'a', wchar_t(0xDCE9), L'e', wchar_t(0x301), 0 };
    EXPECT_EQ(NormalizeUnicodeString(raw), CAtlString(raw));
}

TEST_F(CTempFileManagerTokenTest, EmptyAndUnknownTokensGiveEmptyResults)
{
    // Filled with known values so that the check of Data1 can show that the frame count of an
    // unknown token leaves the caller's structure as it was.
    _GUID dimension = { 1, 2, 3, { 4 } };
    for (const wchar_t* token : { L"", L"images/none.png" }) {
        EXPECT_TRUE(lesson.set->GetPathNameForToken(token).IsEmptyPath());
        EXPECT_FALSE(lesson.set->GetImage(token));
        EXPECT_FALSE(lesson.set->GetThumbnail(token));
        EXPECT_EQ(lesson.set->GetNumberOfFrames(token, &dimension), 0u);
        EXPECT_EQ(dimension.Data1, 1u);
        EXPECT_EQ(lesson.set->GetFrameDelay(token, 0), 0);
        EXPECT_FALSE(lesson.set->LookupToken(token));
        EXPECT_TRUE(lesson.set->UnManageFile(token).IsEmptyPath());
        COrvanFilePath path;
        EXPECT_FALSE(lesson.set->Query3DResourceFileByToken(token, path));
    }
}

TEST_F(CTempFileManagerTokenTest, UnManageForgetsButKeepsTheFile)
{
    CAtlString token;
    ASSERT_EQ(lesson.set->CopyFileToWorkingSet(
                  lesson.PathOf(lesson.WritePicture("p.png", qRgb(9, 9, 9))), L"p", token),
        S_OK);
    EXPECT_EQ(lesson.set->GetLoadedImageCount(), 1);
    // The path is returned by the same call that removes the entry, and it is the last chance to
    // learn it from the token. The loaded image goes too, while deleting the file is left to the
    // caller.
    EXPECT_EQ(lesson.Text(lesson.set->UnManageFile(token)), lesson.InWork("images/p.png"));
    EXPECT_EQ(lesson.set->GetLoadedImageCount(), 0);
    EXPECT_FALSE(lesson.set->LookupToken(token));
    EXPECT_TRUE(QFileInfo::exists(lesson.InWork("images/p.png")));
}

class CTempFileManagerFolderTest : public testing::Test {
protected:
    WorkingSetTestLesson lesson;

    // The sources all hold the same three bytes, yet each call gets a folder of its own. Flash
    // files are thus not merged by content as pictures are, and tests can rely on the folder
    // numbers rising.
    CAtlString AddFlash(const QString& name)
    {
        const QString source = lesson.WriteBytes(lesson.Source(name), "FWS");
        CAtlString token;
        EXPECT_EQ(lesson.set->AddFlashFile(lesson.PathOf(source), token, true), S_OK) << name.toStdString();
        return token;
    }
};

TEST_F(CTempFileManagerFolderTest, FlashNamesStayInTheirFolder)
{
    // "&" is dropped and "?" becomes "_". In the second name nothing is left before the extension,
    // so "temp" takes its place, and the folder is "flash1" because "flash" is taken.
    EXPECT_EQ(lesson.Text(AddFlash("a&b?.swf")), "flash/flash/ab_.swf");
    EXPECT_EQ(lesson.Text(AddFlash("&.swf")), "flash/flash1/temp.swf");
    EXPECT_TRUE(QFileInfo::exists(lesson.InWork("flash/flash/ab_.swf")));

    // Narrowed to low bytes, U+012F is "/" and U+0100 a NUL.
    const QString slashes = QString::fromUtf8("..\xc4\xaf..\xc4\xaf..\xc4\xaf"
                                              "evil.swf");
    const QString nul = QString::fromUtf8("\xc4\x80.swf");
    const QString dots = QString::fromUtf8("\xc4\xae\xc4\xae.swf"); // U+012E twice: ".."
    for (const QString& name : { slashes, nul, dots }) {
        const CAtlString token = AddFlash(name);
        const COrvanFilePath path = lesson.set->GetPathNameForToken(token);
        ASSERT_FALSE(path.IsEmptyPath()) << name.toStdString();
        EXPECT_TRUE(IsPlainFileName(path.GetFileName())) << lesson.Text(path).toStdString();
        EXPECT_TRUE(COrvanDirectoryPath(CAtlString(lesson.InWork("flash"))).ContainsRealPath(path));
        // Five letters are compared because the folder number depends on how many files came
        // before; "flash2" and "flash4" both pass.
        EXPECT_EQ(QFileInfo(lesson.Text(path)).dir().dirName().left(5), "flash");
        EXPECT_TRUE(QFileInfo::exists(lesson.Text(path)));
    }
    EXPECT_FALSE(QFileInfo::exists(lesson.Work() + "/../evil.swf"));
    EXPECT_FALSE(QFileInfo::exists(lesson.InWork("evil.swf")));
}

TEST_F(CTempFileManagerFolderTest, CopiedSwfGoesToAFlashFolder)
{
    CAtlString token;
    EXPECT_EQ(lesson.set->CopyFileToWorkingSet(
                  lesson.PathOf(lesson.WriteBytes(lesson.Source("movie.swf"), "FWS")), L"m", token),
        S_OK);
    // The base name "m" is not used: a Flash file keeps its source name and is told apart by its
    // folder.
    EXPECT_EQ(lesson.Text(token), "flash/flash/movie.swf");
    EXPECT_EQ(lesson.Text(lesson.set->GetPathNameForToken(token)), lesson.InWork("flash/flash/movie.swf"));
}

TEST_F(CTempFileManagerFolderTest, WebPageFolders)
{
    const QString site = lesson.Source("site");
    QDir().mkpath(site + "/css");
    lesson.WriteBytes(site + "/index.htm", "<p/>");
    lesson.WriteBytes(site + "/css/a.css", "p{}");
    lesson.WriteBytes(site + "/sv-1.2.3.js", "api");
    CAtlString token;
    // A folder is accepted as the source too. Its own name becomes the folder below "html", and
    // its subfolders are copied with it. The script "sv-1.2.3.js" is left out when it lies at the
    // top, and the copy still succeeds.
    EXPECT_EQ(lesson.set->CopyFileToWorkingSet(lesson.PathOf(site), L"", token), S_OK);
    EXPECT_EQ(lesson.Text(token), "html/site");
    EXPECT_TRUE(QFileInfo::exists(lesson.InWork("html/site/css/a.css")));
    EXPECT_FALSE(QFileInfo::exists(lesson.InWork("html/site/sv-1.2.3.js")));
    EXPECT_TRUE(QFileInfo::exists(site + "/index.htm"));

    // The script below the top refuses the folder.
    lesson.WriteBytes(site + "/css/sv-1.2.3.js", "api");
    CAtlString refused(L"untouched");
    EXPECT_EQ(lesson.set->AddHtmlFolder(COrvanDirectoryPath(CAtlString(site)), refused, true), E_FAIL);
    EXPECT_EQ(lesson.Text(refused), "untouched");

    // A folder planted as a link in the place of "html" is not written into.
    const QString elsewhere = lesson.Source("elsewhere");
    QDir().mkpath(elsewhere);
    // The real folder has to go first, as a link cannot be made over an existing name. With "html"
    // leading elsewhere, AddHtmlFile must notice this before it writes, so the target folder has
    // to be empty afterwards.
    ASSERT_TRUE(QDir(lesson.InWork("html")).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, lesson.InWork("html")));
    lesson.WriteBytes(lesson.Source("p.pdf"), "pdf");
    EXPECT_EQ(lesson.set->AddHtmlFile(lesson.PathOf(lesson.Source("p.pdf")), refused, true), E_FAIL);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
}

TEST_F(CTempFileManagerFolderTest, DeepModelFoldersAreMapped)
{
    const QString texture = lesson.WriteBytes(lesson.Source("wood.png"), "wood");
    // Folders and files are matched by index: the first texture goes to "textures", the second to
    // "..". The second pair would give "collada/model/../wood.png", which is "collada/wood.png",
    // so both that key and that file must be missing.
    CAtlArray<CAtlString> subfolders;
    subfolders.Add(L"textures");
    subfolders.Add(L"..");
    CAtlArray<COrvanFilePath> files;
    files.Add(lesson.PathOf(texture));
    files.Add(lesson.PathOf(texture));
    lesson.set->AddDeepLevelSubFoldersAndFiles(L"collada", L"model", subfolders, files, true);
    COrvanFilePath path;
    EXPECT_TRUE(lesson.set->Query3DResourceFileByToken(L"collada/model/textures/wood.png", path));
    EXPECT_EQ(lesson.Text(path), lesson.InWork("collada/model/textures/wood.png"));
    EXPECT_EQ(lesson.ReadBytes(lesson.Text(path)), "wood");
    // ".." as a subfolder would lead back up: left out.
    EXPECT_FALSE(lesson.set->Query3DResourceFileByToken(L"collada/model/../wood.png", path));
    EXPECT_FALSE(QFileInfo::exists(lesson.InWork("collada/wood.png")));

    // A file list shorter than the folder list raises the array's error.
    subfolders.Add(L"more");
    EXPECT_THROW(lesson.set->AddDeepLevelSubFoldersAndFiles(L"collada", L"model", subfolders, files, false),
        std::out_of_range);
}

} // namespace
