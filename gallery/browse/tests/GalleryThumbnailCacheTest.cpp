/*
 * Checks how thumbnails and preview files are made from the preview.png inside gallery packages,
 * and how the cache of them behaves. A test writes a package for an item, then asks the display
 * resources for its entry; that reads the preview in memory, fits it on a white 68 x 68 picture
 * and appends an entry. The cache runs from the longest unused entry to the latest used and holds
 * at most 216. An entry's preview file is written on first request and goes with the entry, so
 * tests that watch for its end must first drop their own references.
 */
#include "BrowseGalleryFixture.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryItemFileHelper.h"
#include "CThumbnailCacheItem.h"
#include "CZipHelper.h"
#include "GXBitmap.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using namespace browsetest;

// The reference points into the bitmap, which must outlive it; the bitmap's raw device has to be a
// QImage.
QImage& raw(const boost::shared_ptr<GXBitmap>& bitmap)
{
    return *dynamic_cast<QImage*>(bitmap->GetRawDevice());
}

bool exists(const COrvanFilePath& path)
{
    return QFileInfo::exists(QString(path.GetFilePathString()));
}

// A PNG that declares the size in its header and holds no picture data.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    // The whole file comes to 57 bytes: 8 of signature, 25 for the header chunk, 12 for the empty
    // data chunk and 12 for the end chunk.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr("IHDR");
    char size[8];
    qToBigEndian(width, size);
    qToBigEndian(height, size + 4);
    ihdr.append(size, 8);
    // The explicit count matters: the literal holds zero bytes, and append() without it would stop
    // at the first.
    ihdr.append("\x08\x02\x00\x00\x00", 5);
    char length[4];
    // The length field counts the data alone, 4 + 4 + 5 = 13, without the four letters of the
    // chunk type.
    qToBigEndian(quint32(13), length);
    png.append(length, 4);
    png.append(ihdr);
    // The checksum covers type and data, 17 bytes here, but not the length. It has to be right, or
    // a decoder could reject the file for that instead of for its size.
    char crc[4];
    qToBigEndian(
        quint32(::crc32(0, reinterpret_cast<const Bytef*>(ihdr.constData()), uInt(ihdr.size()))), crc);
    png.append(crc, 4);
    // An empty data chunk, so the header reads cleanly, then the end.
    const QByteArray idat("IDAT");
    png.append(QByteArray(4, '\0'));
    png.append(idat);
    qToBigEndian(
        quint32(::crc32(0, reinterpret_cast<const Bytef*>(idat.constData()), uInt(idat.size()))), crc);
    png.append(crc, 4);
    png.append(QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12));
    return png;
}

// Items of the My Content animals folder whose packages are written here,
// and the real display resources in the facade's place.
class ThumbnailCache : public BrowseGallery {
protected:
    void SetUp() override
    {
        BrowseGallery::SetUp();
        // Held twice, here and in the facade: the member gives tests the concrete type with its
        // cache, and the object ends only when both pointers are let go.
        resources = boost::make_shared<CGalleryDisplayResources>();
        CGallery::DisplayResources = resources;
        CGallery::EnableContentCreatorTools = false;
    }

    void TearDown() override
    {
        // The switch is global and a test may have left it on. Resetting the pointers below is
        // harmless where a test has already done so.
        CGallery::EnableContentCreatorTools = false;
        CGallery::DisplayResources.reset();
        resources.reset();
        BrowseGallery::TearDown();
    }

    QString contentFolder() const
    {
        return QFileInfo(QString(CAtlString(CGallery::GetMyContentManifest()->GetXmlPath()))).absolutePath();
    }

    // A package holding a "preview.png" of that picture (or those bytes).
    CGalleryFile* itemWithPreview(const QString& id, const QByteArray& preview, bool withPreview = true)
    {
        const QString source = contentFolder() + "/src-" + id;
        QDir().mkpath(source);
        QFile meta(source + "/metadata.xml");
        EXPECT_TRUE(meta.open(QIODevice::WriteOnly));
        meta.write("<lom/>");
        meta.close();
        // No preview and an empty one are different cases: without the file the item gets no cache
        // entry, with zero bytes it gets one with a white thumbnail.
        if (withPreview) {
            QFile file(source + "/preview.png");
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(preview);
        }
        // item() is given only the id, so this name, in the folder of the My Content manifest, is
        // what ties the item to its package.
        const QString package = contentFolder() + "/" + id + ".galleryitem";
        EXPECT_TRUE(CZipHelper::ZipFolderToFile(
            COrvanDirectoryPath(CAtlString(source)), COrvanFilePath(CAtlString(package))));
        const std::wstring wide = id.toStdWString();
        return item(mineAnimals, wide.c_str(), wide.c_str());
    }

    // PNG keeps the colour exactly, so tests can compare thumbnail pixels with the value given
    // here.
    CGalleryFile* itemWithPicture(const QString& id, int width, int height, QRgb colour)
    {
        QImage picture(width, height, QImage::Format_ARGB32);
        picture.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return itemWithPreview(id, bytes);
    }

    // Takes the item out of its folder's list and puts it into another's.
    static void move(CGalleryFile* file, CGalleryActivity* into)
    {
        CGalleryFileCollection* list = file->GetParent()->GetFiles();
        // A removal shifts the later entries, so the loop ends right after it.
        for (unsigned long i = 0; i < list->GetCount(); ++i) {
            if (list->GetAt(i) == file) {
                list->RemoveAt(i);
                break;
            }
        }
        // The file's parent and the folder's list must agree, so both are changed.
        file->SetParent(into);
        into->GetFiles()->Add(file);
    }

    boost::shared_ptr<CGalleryDisplayResources> resources;
};

TEST_F(ThumbnailCache, TheSameFileBuildsOnceAndMovesToTheEnd)
{
    CGalleryFile* a = itemWithPicture("a", 10, 10, 0xFFFF0000);
    CGalleryFile* b = itemWithPicture("b", 10, 10, 0xFF0000FF);
    const boost::shared_ptr<CThumbnailCacheItem> first = resources->GetThumbnailCacheItem(a);
    ASSERT_TRUE(first);
    ASSERT_TRUE(resources->GetThumbnailCacheItem(b));
    // A hit: the count stays at 2, and "a" moves behind "b", from index 0 to 1.
    EXPECT_EQ(resources->GetThumbnailCacheItem(a), first);
    ASSERT_EQ(resources->ThumbnailCache.GetCount(), 2u);
    EXPECT_EQ(resources->ThumbnailCache[1], first);
    EXPECT_EQ(resources->GetFileThumbnail(a), first->m_thumbnail);
    // The preview file is made only when asked for, once.
    EXPECT_TRUE(first->m_previewPath.GetFilePathString().IsEmpty());
    const COrvanFilePath preview = resources->GetFileThumbnailPath(a);
    EXPECT_EQ(QString(preview.GetFilePathString()), QString(first->m_previewPath.GetFilePathString()));
    EXPECT_EQ(QString(resources->GetFileThumbnailPath(a).GetFilePathString()),
        QString(preview.GetFilePathString()));
    EXPECT_EQ(resources->ThumbnailCache.GetCount(), 2u);
    // Going through uint32_t fills the upper half of the 64 bits with zeros, so a hash with its
    // top bit set is not sign-extended.
    EXPECT_EQ(first->m_hash, uint64_t(uint32_t(CGallery::GetHashFromString(L"a"))));
    EXPECT_TRUE(QFileInfo(QString(preview.GetFilePathString())).fileName().startsWith("svkdroppreviewimage"));
    EXPECT_TRUE(exists(preview));
    // SetUp() turned content creation off, and without it an entry carries no stamp.
    EXPECT_EQ(first->m_stamp, nullptr);
}

TEST_F(ThumbnailCache, The217thFileEvictsTheOldestAndItsPreview)
{
    std::vector<CGalleryFile*> files;
    for (int i = 0; i < 217; ++i)
        files.push_back(itemWithPicture(QString("f%1").arg(i), 4, 4, 0xFF00FF00));
    boost::shared_ptr<CThumbnailCacheItem> oldest = resources->GetThumbnailCacheItem(files[0]);
    ASSERT_TRUE(oldest);
    // Only f0 is cached at this point, so asking for its preview does not change the order; it
    // stays the oldest.
    const COrvanFilePath oldestPreview = resources->GetFileThumbnailPath(files[0]);
    // Weak pointers watch without keeping alive. The strong one is dropped next, which leaves the
    // cache as the entry's owner.
    const boost::weak_ptr<GXBitmap> oldestThumbnail = oldest->m_thumbnail;
    const boost::weak_ptr<CThumbnailCacheItem> watch = oldest;
    oldest.reset();
    // With f0 this makes 216, the most the cache holds, so nothing is evicted yet.
    for (int i = 1; i < 216; ++i)
        ASSERT_TRUE(resources->GetThumbnailCacheItem(files[size_t(i)]));
    EXPECT_EQ(resources->ThumbnailCache.GetCount(), 216u);
    EXPECT_TRUE(exists(oldestPreview));

    // One too many: f0 goes, with its thumbnail and its file on disk, and f1 becomes the oldest.
    ASSERT_TRUE(resources->GetThumbnailCacheItem(files[216]));
    EXPECT_EQ(resources->ThumbnailCache.GetCount(), 216u);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(oldestThumbnail.expired());
    EXPECT_FALSE(exists(oldestPreview));
    EXPECT_EQ(QString(resources->ThumbnailCache[0]->m_identifier), "f1");

    // Every preview goes with the resources.
    std::vector<COrvanFilePath> previews;
    // Six files, f1, f41, f81, f121, f161 and f201, all still cached since only f0 was evicted.
    for (size_t i = 1; i < files.size(); i += 40)
        previews.push_back(resources->GetFileThumbnailPath(files[i]));
    // Both owners have to let go before the resources end and take the preview files with them.
    CGallery::DisplayResources.reset();
    resources.reset();
    for (const COrvanFilePath& preview : previews) {
        // An empty path would also count as not existing, so it is ruled out first.
        EXPECT_FALSE(preview.GetFilePathString().IsEmpty());
        EXPECT_FALSE(exists(preview));
    }
}

TEST_F(ThumbnailCache, ATouchedFileGetsANewEntryOnlyWithContentCreation)
{
    for (bool creator : { false, true }) {
        SCOPED_TRACE(creator ? "content creation on" : "content creation off");
        CGallery::EnableContentCreatorTools = creator;
        CGalleryFile* file = itemWithPicture(creator ? "on" : "off", 8, 8, 0xFFFF0000);
        const boost::shared_ptr<CThumbnailCacheItem> old = resources->GetThumbnailCacheItem(file);
        ASSERT_TRUE(old);
        EXPECT_EQ(old->m_stamp != nullptr, creator);
        // A later modification time than the thumbnail's.
        const QString package = QString(file->GetHrefFilePath().GetFilePathString());
        // Set 100 seconds ahead, so the difference shows even where file times are coarse.
        // utimes() takes the access time first and the modification time second.
        struct timeval later[2];
        ::gettimeofday(&later[0], nullptr);
        later[0].tv_sec += 100;
        later[1] = later[0];
        ASSERT_EQ(::utimes(package.toLocal8Bit().constData(), later), 0);
        const size_t before = resources->ThumbnailCache.GetCount();

        boost::shared_ptr<CThumbnailCacheItem> again = resources->GetThumbnailCacheItem(file);
        // Without a stamp the changed time goes unnoticed, so the old entry is still a hit.
        if (!creator) {
            EXPECT_EQ(again, old);
            EXPECT_EQ(resources->ThumbnailCache.GetCount(), before);
            // Empties the cache, so that the second round starts from nothing and its "before" is
            // 1.
            resources->ThumbnailCache.RemoveAll();
            continue;
        }
        ASSERT_TRUE(again);
        EXPECT_NE(again, old);
        // The outdated entry is not replaced: both stand in the cache, the old at index 0 and the
        // new at 1, and the delete below removes the new one.
        ASSERT_EQ(resources->ThumbnailCache.GetCount(), before + 1);

        resources->DeleteFileThumbnail(file);
        ASSERT_EQ(resources->ThumbnailCache.GetCount(), before);
        EXPECT_EQ(resources->ThumbnailCache[before - 1], old);
        const boost::weak_ptr<CThumbnailCacheItem> watch = again;
        // The test's own reference would otherwise keep the entry alive.
        again.reset();
        EXPECT_TRUE(watch.expired());
    }
}

TEST_F(ThumbnailCache, PicturesAreFittedAndCentredOnWhite)
{
    // The box is where the picture must land in the 68 x 68 square: 200 x 100 scales to 68 x 34,
    // and (68 - 34) / 2 = 17 rows of white stand above it. Smaller pictures are enlarged, as 50 x
    // 50 shows.
    struct Case {
        int width, height;
        QRect box;
    };
    const Case cases[] = {
        { 200, 100, QRect(0, 17, 68, 34) },
        { 100, 200, QRect(17, 0, 34, 68) },
        { 50, 50, QRect(0, 0, 68, 68) },
        // 68 * 68 / 680 = 6.8, cut to 6, placed at (68 - 6) / 2 = 31.
        { 680, 68, QRect(0, 31, 68, 6) },
        // The largest side that is still decoded.
        { 4096, 2048, QRect(0, 17, 68, 34) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        CGalleryFile* file
            = itemWithPicture(QString("p%1x%2").arg(c.width).arg(c.height), c.width, c.height, 0xFFFF0000);
        const boost::shared_ptr<GXBitmap> thumbnail = resources->GetFileThumbnail(file);
        ASSERT_TRUE(thumbnail);
        // Converted so that pixel() values compare with plain ARGB literals whatever format the
        // thumbnail uses.
        const QImage picture = raw(thumbnail).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(68, 68));
        // Starts null and grows to enclose the red pixels. Other pixels must be pure white, so a
        // blended edge fails too.
        QRect red;
        for (int y = 0; y < 68; ++y) {
            for (int x = 0; x < 68; ++x) {
                const QRgb pixel = picture.pixel(x, y);
                if (pixel == 0xFFFF0000)
                    red |= QRect(x, y, 1, 1);
                else
                    ASSERT_EQ(pixel, 0xFFFFFFFFu) << x << "," << y;
            }
        }
        EXPECT_EQ(red, c.box);
    }
}

// A temporary folder whose name is not UTF-8 holds previews like any other.
TEST_F(ThumbnailCache, PreviewsInAFolderWhoseNameIsNotUtf8)
{
    COrvanDirectoryPath saved = COrvanDirectoryPath::GetTempFileDirectoryPath();
    // The byte 0xFF never occurs in valid UTF-8. The folder is made and removed through its raw
    // bytes, without the path class.
    const QByteArray rawName = QFile::encodeName(QString(saved.GetDirectoryPathString())) + "/t\xFFmp";
    ASSERT_EQ(::mkdir(rawName.constData(), 0700), 0);
    // In a path string the lone surrogate 0xDCFF stands for that byte. It has to turn back into
    // 0xFF when the preview is written, or the file would miss the folder made above.
    COrvanDirectoryPath odd(CAtlString(QString(saved.GetDirectoryPathString()) + "/t") + L"\xDCFFmp");
    COrvanDirectoryPath::SetTempFileDirectoryPath(odd);
    CGalleryFile* file = itemWithPicture("odd", 20, 10, 0xFFFF0000);
    boost::shared_ptr<CThumbnailCacheItem> entry = resources->GetThumbnailCacheItem(file);
    // Called for its effect: it writes the preview while the odd folder is still the temporary
    // one.
    resources->GetFileThumbnailPath(file);
    // Put back before the assertions below, which could leave the test early.
    COrvanDirectoryPath::SetTempFileDirectoryPath(saved);
    ASSERT_TRUE(entry);
    EXPECT_EQ(QString(entry->m_previewPath.GetDirectoryPath().GetDirectoryPathString()),
        QString(odd.GetDirectoryPathString()));
    // 20 x 10 becomes 68 x 34 in rows 17 to 50, so the middle pixel is red.
    EXPECT_EQ(raw(entry->m_thumbnail).pixel(34, 34), 0xFFFF0000u);
    // The entry's end deletes the preview, so the folder is empty again.
    entry.reset();
    // The cache still holds a reference, so the entry ends only here. rmdir() refuses a folder
    // that is not empty, which makes it the check.
    resources->ThumbnailCache.RemoveAll();
    EXPECT_EQ(::rmdir(rawName.constData()), 0);
}

TEST_F(ThumbnailCache, OutsizedOrUndecodablePreviewsGiveAWhiteThumbnail)
{
    struct Case {
        const char* id;
        QByteArray bytes;
    };
    QImage wide(4097, 10, QImage::Format_RGB32);
    wide.fill(0xFFFF0000);
    QByteArray wideBytes;
    QBuffer buffer(&wideBytes);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    // At four bytes a pixel, 60000 x 60000 would take 14.4 GB once decoded, so the size has to be
    // judged from the header.
    const Case cases[] = {
        { "huge", pngHeaderOnly(60000, 60000) },
        // A real picture, one pixel wider than allowed.
        { "wide", wideBytes },
        { "garbage", QByteArray("this is no picture") },
        { "empty", QByteArray() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const boost::shared_ptr<CThumbnailCacheItem> entry
            = resources->GetThumbnailCacheItem(itemWithPreview(c.id, c.bytes));
        // Unlike a package without a preview, these are cached: the entry exists and its thumbnail
        // is simply blank.
        ASSERT_TRUE(entry);
        ASSERT_TRUE(entry->m_thumbnail);
        const QImage picture = raw(entry->m_thumbnail).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(68, 68));
        for (int y = 0; y < 68; ++y)
            for (int x = 0; x < 68; ++x)
                ASSERT_EQ(picture.pixel(x, y), 0xFFFFFFFFu);
    }
}

// Thumbnails are decoded from memory: making them writes nothing to the
// temporary folder.
TEST_F(ThumbnailCache, ThumbnailsLeaveNoFileBehind)
{
    const QDir temporary(QString(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString()));
    const QStringList before = temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (int i = 0; i < 5; ++i) {
        const boost::shared_ptr<CThumbnailCacheItem> entry = resources->GetThumbnailCacheItem(
            itemWithPicture(QString("plain%1").arg(i), 30, 20, 0xFF00FF00));
        ASSERT_TRUE(entry);
        // 30 x 20 fits as 68 x 45 from row 11, so a green middle pixel shows that the picture was
        // really decoded.
        EXPECT_EQ(raw(entry->m_thumbnail).pixel(34, 34), 0xFF00FF00u);
    }
    EXPECT_EQ(temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
}

// A small package whose preview inflates past what any real preview takes
// is refused before anything is inflated: no entry, no file.
TEST_F(ThumbnailCache, APreviewBombGivesNoEntryAndNoFile)
{
    // Zeros compress extremely well, so the package stays under 1 MiB while its preview is one
    // byte over the cap.
    const QByteArray bomb(int(CGalleryItemFileHelper::MaxPreviewSize) + 1, '\0');
    CGalleryFile* file = itemWithPreview("bomb", bomb);
    EXPECT_LT(QFileInfo(QString(file->GetHrefFilePath().GetFilePathString())).size(), 1 << 20);
    const QDir temporary(QString(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString()));
    const QStringList before = temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_FALSE(resources->GetThumbnailCacheItem(file));
    EXPECT_TRUE(resources->GetFileThumbnailPath(file).GetFilePathString().IsEmpty());
    // Filled beforehand, to show that a refusal also clears the caller's buffer.
    std::string data = "left over";
    EXPECT_FALSE(CGalleryItemFileHelper::GetPreviewDataFromGalleryItemFile(file->GetHrefFilePath(), data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    EXPECT_EQ(resources->ThumbnailCache.GetCount(), 0u);

    // A preview of exactly the cap is read.
    CGalleryFile* largest
        = itemWithPreview("largest", QByteArray(int(CGalleryItemFileHelper::MaxPreviewSize), '\0'));
    // The reader hands out the bytes without decoding them, so plain zeros will do as a preview
    // here.
    EXPECT_TRUE(CGalleryItemFileHelper::GetPreviewDataFromGalleryItemFile(largest->GetHrefFilePath(), data));
    EXPECT_EQ(data.size(), size_t(CGalleryItemFileHelper::MaxPreviewSize));
}

TEST_F(ThumbnailCache, PackagesWithoutAPreviewGiveNoEntry)
{
    CGalleryFile* none = itemWithPreview("none", QByteArray(), false);
    // This item does have a file at its path, but it is no zip archive.
    CGalleryFile* text = item(mineAnimals, L"text", L"text");
    QFile fake(QString(text->GetHrefFilePath().GetFilePathString()));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a zip");
    fake.close();
    // Nothing is written for this one, so its path leads to no file.
    CGalleryFile* missing = item(mineAnimals, L"missing", L"missing");
    // The cast gives the list a single element type; a bare nullptr among the pointers would not
    // compile.
    for (CGalleryFile* file : { none, text, missing, static_cast<CGalleryFile*>(nullptr) }) {
        EXPECT_FALSE(resources->GetThumbnailCacheItem(file));
        EXPECT_FALSE(resources->GetFileThumbnail(file));
        EXPECT_TRUE(resources->GetFileThumbnailPath(file).GetFilePathString().IsEmpty());
    }
    EXPECT_EQ(resources->ThumbnailCache.GetCount(), 0u);
    // Deleting what has no entry, or a null, must do nothing.
    resources->DeleteFileThumbnail(none);
    resources->DeleteFileThumbnail(nullptr);
    resources->DeleteActivityThumbnails(nullptr);
}

// djb2 multiplies by 33 and adds the next character: 69 * 33 + 122 for "Ez" and 70 * 33 + 89 for
// "FY" both give 2399, and the shared prefix "item" keeps the results equal.
TEST_F(ThumbnailCache, IdentifiersWithTheSameHashAreKeptApart)
{
    // "Ez" and "FY" have the same djb2 hash.
    ASSERT_EQ(CGallery::GetHashFromString(L"itemEz"), CGallery::GetHashFromString(L"itemFY"));
    CGalleryFile* red = itemWithPicture("itemEz", 10, 10, 0xFFFF0000);
    CGalleryFile* blue = itemWithPicture("itemFY", 10, 10, 0xFF0000FF);
    const boost::shared_ptr<CThumbnailCacheItem> r = resources->GetThumbnailCacheItem(red);
    const boost::shared_ptr<CThumbnailCacheItem> b = resources->GetThumbnailCacheItem(blue);
    ASSERT_TRUE(r && b);
    EXPECT_NE(r, b);
    EXPECT_EQ(r->m_hash, b->m_hash);
    EXPECT_EQ(resources->GetThumbnailCacheItem(red), r);
    EXPECT_EQ(raw(b->m_thumbnail).pixel(34, 34), 0xFF0000FFu);
    // The hash alone would fit both entries, so the right one can only be found by comparing
    // identifiers as well.
    resources->DeleteFileThumbnail(red);
    ASSERT_EQ(resources->ThumbnailCache.GetCount(), 1u);
    EXPECT_EQ(resources->ThumbnailCache[0], b);
}

TEST_F(ThumbnailCache, DeletingAFolderDropsTheEntriesOfEveryFolderBelow)
{
    CGalleryActivity* sub = folder(mineAnimals->GetOrganization(), mineAnimals, L"sub", L"Sub");
    CGalleryActivity* subsub = folder(mineAnimals->GetOrganization(), sub, L"subsub", L"Subsub");
    CGalleryFile* top = itemWithPicture("top", 4, 4, 0xFF000000);
    CGalleryFile* below = itemWithPicture("below", 4, 4, 0xFF000000);
    CGalleryFile* deep = itemWithPicture("deep", 4, 4, 0xFF000000);
    CGalleryFile* elsewhere = itemWithPicture("elsewhere", 4, 4, 0xFF000000);
    for (CGalleryFile* file : { top, below, deep, elsewhere })
        ASSERT_TRUE(resources->GetThumbnailCacheItem(file));
    // Moved only after caching, so the delete must go by where the files are now: one folder down,
    // two folders down, and outside the tree.
    move(below, sub);
    move(deep, subsub);
    move(elsewhere, teamAnimals);
    // "top" still sits in the folder itself, so three of the four entries go.
    resources->DeleteActivityThumbnails(mineAnimals);
    ASSERT_EQ(resources->ThumbnailCache.GetCount(), 1u);
    EXPECT_EQ(QString(resources->ThumbnailCache[0]->m_identifier), "elsewhere");
}

// The resources come and go with the gallery library through the browse
// hooks.
TEST(GalleryDisplayResourcesLifetime, MadeByInitializeAndReleasedByUninitialize)
{
    // This test does without the fixture, so it clears the hooks itself, before and after, and
    // leaves none registered for the next test.
    CGalleryHooks::Clear();
    RegisterGalleryBrowseHooks();
    ASSERT_EQ(CGallery::Initialize(false), S_OK);
    boost::shared_ptr<CGalleryDisplayResources> made = CGalleryDisplayResources::Get();
    ASSERT_TRUE(made);
    EXPECT_EQ(QString(CGallery::DisplayResources->GetString(eGalleryStringMyContent)), "My Content");
    const boost::weak_ptr<CGalleryDisplayResources> watch = made;
    // Drops the test's own reference, so the weak pointer shows whether Uninitialize() lets go of
    // the resources.
    made.reset();
    CGallery::Uninitialize();
    EXPECT_FALSE(CGallery::DisplayResources);
    EXPECT_TRUE(watch.expired());
    CGalleryHooks::Clear();
}

} // namespace
