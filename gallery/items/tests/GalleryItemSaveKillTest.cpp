// kill -9 of a process in the middle of package saves, at random moments:
// the package on disk is always whole (the old one or the new one), and once
// what the killed saves left is older than the limit, the next save removes
// it: the temporary packages beside the targets and the working folders in
// the private temporary folder alike, but never a working folder still
// locked by its save.

#include "CAnnotationArray.h"
#include "CAtomicFile.h"
#include "CGalleryItemFileHelper.h"
#include "GXBrushConfigure.h"
#include "GXImage.h"
#include "GalleryItemsTestSupport.h"

#include <QDirIterator>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using galleryitemstest::Hold;
using galleryitemstest::ItemsFolder;
using galleryitemstest::PropertyBox;

namespace {

class GalleryItemSaveKill : public ItemsFolder {
protected:
    // Every entry below folder, hidden ones included, relative to it.
    static QStringList listing(const QString& folder)
    {
        QStringList found;
        QDirIterator it(
            folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder).relativeFilePath(it.next());
        found.sort();
        return found;
    }
    static void makeOld(const QString& path)
    {
        const timespec past { std::time(nullptr) - 2 * CAtomicFile::StaleTemporaryAge.count(), 0 };
        const timespec times[2] = { past, past };
        ASSERT_EQ(::utimensat(AT_FDCWD, path.toUtf8().constData(), times, AT_SYMLINK_NOFOLLOW), 0)
            << path.toStdString();
    }
};

TEST_F(GalleryItemSaveKill, KilledSavesKeepAWholePackageAndTheirLitterGoes)
{
    std::string big(8 << 20, '\0');
    std::mt19937 random(7);
    for (char& c : big)
        c = char(random());
    ASSERT_TRUE(write("ws/big.png", big));
    PropertyBox* box = new PropertyBox(ANNOTATION_SHAPE);
    CComPtr<IAnnotation4Base> held = Hold(box);
    box->texts = { { 38, CAtlString(path("ws/big.png")) } };
    box->put_RawPosition(RectF(0, 0, 10, 10));
    CAnnotationArray objects;
    objects.Add(held);
    CAnnotationArray none;
    const COrvanFilePath page = file("out/page.galleryitem");
    const COrvanFilePath object = file("out/object.galleryitem");
    folder("out");
    const auto savePage = [&](const char* svg, CAnnotationArray& with) {
        return CGalleryItemFileHelper::SavePageToCompactGalleryItemFile(
            page, CAtlStringA(svg), with, boost::shared_ptr<GXImage>(), GXBrushConfigure(), nullptr);
    };
    ASSERT_EQ(savePage("<svg>old</svg>", none), S_OK);
    ASSERT_TRUE(QFile::copy(path("out/page.galleryitem"), path("out/object.galleryitem")));
    const QString temporary
        = QString(COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathString());

    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(held, file("probe.galleryitem")), S_OK);
    std::uniform_int_distribution<long long> moment(0,
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                .count()
            * 3 / 2);

    for (int round = 0; round < 10; ++round) {
        const bool asPage = round % 2 == 0;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int save = 0; save < 100; ++save) {
                if (asPage)
                    savePage("<svg>new</svg>", objects);
                else
                    CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(held, object);
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const COrvanFilePath& target = asPage ? page : object;
        bool found = false;
        const std::string svg = entry(target, L"page0.svg", &found);
        ASSERT_TRUE(found) << "round " << round;
        if (svg != "<svg>old</svg>") {
            ASSERT_EQ(entry(target, L"images/big.png"), big) << "round " << round;
        }
    }

    // A working folder as old, but still locked by a save at work.
    const QString busy = temporary + "/orvangallery.Busy01";
    ASSERT_TRUE(QDir().mkpath(busy));
    const int lock = ::open(busy.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    for (const QString& folder : { path("out"), temporary }) {
        for (const QString& left : listing(folder))
            makeOld(folder + "/" + left);
    }
    ASSERT_EQ(savePage("<svg>last</svg>", none), S_OK);
    ASSERT_EQ(CGalleryItemFileHelper::SaveAnnotationToGalleryItemFile(held, object), S_OK);
    EXPECT_EQ(listing(path("out")).join(' ').toStdString(), "object.galleryitem page.galleryitem");
    EXPECT_EQ(listing(temporary).filter("orvangallery.").join(' ').toStdString(), "orvangallery.Busy01");
    ::close(lock);
    QDir(busy).removeRecursively();
}

} // namespace
