// Saving a page of 200 pictures as a gallery item package against zipping
// the same package folder with the zip utility alone, in the same run. The
// save writes the page, preview, manifest and metadata, collects each
// object's picture into the folder and zips it; the reference only zips.
// The ratio is printed at the end.

#include "CAnnotationArray.h"
#include "CGalleryItemFileHelper.h"
#include "COrvanDirectoryPath.h"
#include "CStringProp.h"
#include "CZipHelper.h"
#include "GXBrushConfigure.h"
#include "GXImage.h"
#include "RatioReporter.h"
#include "TestBox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

namespace {

constexpr int kPictures = 200;

// A box whose picture (the dependency service's property 38) is a file.
class SaveBenchPicture : public TestBox {
public:
    explicit SaveBenchPicture(const CAtlString& file)
        : m_file(file)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && property->m_ID == 38) {
            CStringProp* text = dynamic_cast<CStringProp*>(property);
            if (!text)
                return E_INVALIDARG;
            text->m_Value = m_file;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    CAtlString m_file;
};

struct Fixture {
    QTemporaryDir dir;
    CAnnotationArray objects;
    CAtlStringA page;
    boost::shared_ptr<GXImage> preview;
    COrvanDirectoryPath work;

    Fixture()
    {
        std::mt19937 random(7);
        QDir().mkpath(dir.path() + "/ws");
        page = "<?xml version=\"1.0\"?>\n<svg width=\"1024\" height=\"768\">";
        for (int i = 0; i < kPictures; ++i) {
            // Pictures as they come from cameras and the web: incompressible, 24 KiB.
            QByteArray bytes(24 * 1024, Qt::Uninitialized);
            for (char& c : bytes)
                c = char(random());
            const QString name = dir.path() + QString("/ws/picture%1.png").arg(i);
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return;
            CComPtr<IAnnotation4Base> object;
            object.Attach(new SaveBenchPicture(CAtlString(name)));
            objects.Add(object);
            page += "<image x=\"0\" y=\"0\" width=\"10\" height=\"10\"/>";
        }
        page += "</svg>";
        QImage picture(320, 240, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        preview.reset(new GXImage(QPixmap::fromImage(picture)));
        work = COrvanDirectoryPath(CAtlString(dir.path() + "/work"));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SavePageToGalleryItemFile(benchmark::State& state)
{
    Fixture& f = fixture();
    const COrvanFilePath target(CAtlString(f.dir.path() + "/page.galleryitem"));
    for (auto _ : state) {
        // Each save starts from an empty folder, as a new page save does.
        state.PauseTiming();
        QDir(QString(f.work.GetDirectoryPathString())).removeRecursively();
        state.ResumeTiming();
        COrvanDirectoryPath work = f.work;
        if (CGalleryItemFileHelper::SavePageToGalleryItemFile(
                target, f.page, f.objects, f.preview, GXBrushConfigure(), &work)
            != S_OK)
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SavePageToGalleryItemFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The reference: the folder the save left, zipped alone.
void BM_ZipFolderToFile(benchmark::State& state)
{
    Fixture& f = fixture();
    const COrvanFilePath target(CAtlString(f.dir.path() + "/zipped.galleryitem"));
    for (auto _ : state) {
        if (!CZipHelper::ZipFolderToFile(f.work, target))
            state.SkipWithError("zip failed");
    }
}
BENCHMARK(BM_ZipFolderToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks<QGuiApplication>(
        argc, argv,
        [](const RatioReporter& reporter) {
            if (const auto ratio = reporter.Ratio("BM_SavePageToGalleryItemFile/repeats:5/real_time",
                    "BM_ZipFolderToFile/repeats:5/real_time"))
                std::printf("SavePageToGalleryItemFile / ZipFolderToFile time ratio: %.2f\n", *ratio);
        },
        [] {
            if (fixture().objects.GetCount() == size_t(kPictures))
                return true;
            std::fprintf(stderr, "could not make the pictures\n");
            return false;
        });
}
