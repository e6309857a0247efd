// An animated GIF of 200 frames (320 x 240) shown by raster image objects,
// against decoding its frames in order. Redrawing the frame an object shows
// (its last), against one frame read in order; a tick of two objects on
// the one file at frames 100 apart (each takes its next frame and draws),
// against two readers each reading their next frame. Both sides check the
// frame they end on.

#include "CoAnnotationRasterImage.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "IAnnotation4ActiveContent.h"
#include "IRedrawAdvise.h"
#include "RatioReporter.h"
#include "TestWorkingSet.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Must equal the count in the script's range(200), which is written out there. BM_FrameInOrder
// checks the two against each other before it times anything.
constexpr int kGifFrames = 200;

// The frames differ in a moving bar over a gradient, so that each decodes
// to its own picture; the file is about 0.8 MB.
const QString& GifBenchFile()
{
    static QTemporaryDir* folder = new QTemporaryDir;
    // Runs once, at the first call. Later calls return the same path, also when it is empty, so a
    // failed script is not tried again.
    static const QString path = [] {
        const QString target = folder->path() + QStringLiteral("/anim.gif");
        const char* script
            = "import sys\n"
              "from PIL import Image, ImageDraw\n"
              "frames = []\n"
              "for i in range(200):\n"
              "    im = Image.new('RGB', (320, 240))\n"
              "    d = ImageDraw.Draw(im)\n"
              "    for y in range(0, 240, 4):\n"
              "        d.rectangle([0, y, 319, y + 3], fill=((y + i) % 256, (2 * y) % 256, (3 * i) % 256))\n"
              "    d.rectangle([i, 40 + i % 50, i + 60, 140 + i % 50], fill=(255, 255 - i, i))\n"
              "    d.text((10 + i % 200, 200), 'frame %d' % i, fill=(0, 0, 0))\n"
              "    frames.append(im)\n"
              "frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], duration=100, loop=0)\n";
        // With -c the target arrives as sys.argv[1]; -I keeps the user's Python settings and site
        // folder out. A missing interpreter, a missing PIL or a crash all give a nonzero result
        // and so the empty path that GifBenchReady tests for.
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"), { "-I", "-c", script, target }) != 0)
            return QString();
        return target;
    }();
    return path;
}

// Keeps one decoded picture per token, as the lesson's working set does.
class GifBenchWorkingSet : public mosaiq::test::TestWorkingSet {
public:
    // Objects that ask for the same token get the same GXImage, so in BM_TwoObjectsTick two
    // objects at different frames stand on one shared picture.
    boost::shared_ptr<GXImage> GetImage(const CAtlString& token) override
    {
        // A new token makes an empty entry here. The reference stays good while others are added,
        // as std::map does not move its nodes. A null result is asked for again at the next call.
        boost::shared_ptr<GXImage>& kept = m_images[std::wstring(token.GetString())];
        if (!kept)
            kept = TestWorkingSet::GetImage(token);
        return kept;
    }

private:
    std::map<std::wstring, boost::shared_ptr<GXImage>> m_images;
};

class GifBenchRedraws : public IRedrawAdvise {
public:
    // Redraw requests are dropped: the benchmarks call DrawAnnotation themselves, so each drawing
    // happens where it is timed.
    void RequestRedraw(unsigned int) override { }
    void RequestRedraw(tagRECT) override { }
};

// Holds one reference to an object loaded from XML. The working set and the redraw sink are passed
// in by reference and must outlive it, so the benchmarks declare them first.
struct GifBenchObject {
    GifBenchObject(GifBenchWorkingSet& workingSet, GifBenchRedraws& redraws)
        : object(new CoAnnotationRasterImage(&workingSet))
    {
        TiXmlDocument document;
        // The href is the name under which GifBenchReady adds the file's bytes; change the two
        // together.
        document.Parse("<image x=\"0\" y=\"0\" width=\"320\" height=\"240\" xlink:href=\"imagesanim.gif\"/>");
        // The root is tested first, so LoadFromXML is not called with a null element. A failure is
        // only noted; the benchmarks report it after their loops.
        loaded = document.RootElement() && object->LoadFromXML(document.RootElement()) == S_OK;
        object->RegisterAppRequest(&redraws);
    }
    ~GifBenchObject()
    {
        // The sink is taken out before the object is told to go and its reference is given up, so
        // no request can reach a sink about to be destroyed.
        object->RegisterAppRequest(nullptr);
        object->GoingOutOfScope();
        object->Release();
    }
    // A copy would release the same reference a second time.
    GifBenchObject(const GifBenchObject&) = delete;
    GifBenchObject& operator=(const GifBenchObject&) = delete;

    CoAnnotationRasterImage* object;
    bool loaded = false;
};

// A canvas of the GIF's own size, so that drawing into 320 x 240 needs no scaling and a pixel can
// be compared with the decoded frame's.
struct GifBenchSurface {
    GifBenchSurface()
        : image(320, 240, QImage::Format_ARGB32_Premultiplied)
        , painter(new QPainter(&image))
        , context(new GXGraphicsContext(painter))
    {
    }
    ~GifBenchSurface()
    {
        // The context was given the painter, so it goes first; the painter then ends while the
        // image it paints on still exists.
        context.reset();
        painter.reset();
    }
    // The order of these members matters: the painter is built on the image and the context on the
    // painter.
    QImage image;
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> context;
};

// Must be called before objects are made on the working set. On false the state already carries
// the error, and the caller has to return without entering its loop.
bool GifBenchReady(benchmark::State& state, GifBenchWorkingSet& workingSet)
{
    QFile file(GifBenchFile());
    if (GifBenchFile().isEmpty() || !file.open(QIODevice::ReadOnly)
        || !workingSet.AddFile(L"imagesanim.gif", file.readAll())) {
        state.SkipWithError("no GIF (python3-pil makes it)");
        return false;
    }
    return true;
}

// The colour of the frame's first pixel, to compare both sides' frames.
QRgb GifBenchPixel(const QImage& image)
{
    // Row y = 5 lies in the band from 4 to 7, above the bar and the text. The script paints it red
    // 4 + i, green 8 and blue 3i mod 256: frame 100 gets (104, 8, 44), before the GIF's palette
    // reduces the colours.
    return image.pixel(5, 5);
}

// The reference for the checks: a fresh reader goes through the frames one by one up to the wanted
// one. For frame 0 the loop does not run and the picture is taken as opened. It is called after
// the timed loops, so its cost is not measured.
QRgb GifBenchFramePixel(int frame)
{
    GXImage image(CAtlString(GifBenchFile().toStdWString().c_str()), false);
    for (int i = 1; i <= frame; ++i)
        image.SelectActiveFrame(nullptr, unsigned(i));
    return GifBenchPixel(image.GetRawImage()->toImage());
}

void BM_FrameInOrder(benchmark::State& state)
{
    GXImage image(CAtlString(GifBenchFile().toStdWString().c_str()), false);
    if (image.GetFrameCount(nullptr) != kGifFrames) {
        state.SkipWithError("the GIF has not 200 frames");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // Starts with frame 1 and wraps from 199 to 0. The 400 iterations are two rounds of the
        // file and end on frame 0.
        frame = (frame + 1) % kGifFrames;
        image.SelectActiveFrame(nullptr, unsigned(frame));
    }
    if (GifBenchPixel(image.GetRawImage()->toImage()) != GifBenchFramePixel(frame))
        state.SkipWithError("not the frame asked for");
}

// Each reader has its own GXImage and so its own place in the file; neither has to go back for the
// other.
void BM_TwoFramesInOrder(benchmark::State& state)
{
    GXImage first(CAtlString(GifBenchFile().toStdWString().c_str()), false);
    GXImage second(CAtlString(GifBenchFile().toStdWString().c_str()), false);
    int a = 0;
    int b = 100;
    // The jump to frame 100 is made before the loop and is not timed.
    second.SelectActiveFrame(nullptr, unsigned(b));
    for (auto _ : state) {
        a = (a + 1) % kGifFrames;
        b = (b + 1) % kGifFrames;
        first.SelectActiveFrame(nullptr, unsigned(a));
        second.SelectActiveFrame(nullptr, unsigned(b));
    }
    // After 400 steps b is (100 + 400) % 200 = 100 again. Only the second reader's frame is
    // compared.
    if (GifBenchPixel(second.GetRawImage()->toImage()) != GifBenchFramePixel(b))
        state.SkipWithError("not the frame asked for");
}

void BM_RedrawCurrentFrame(benchmark::State& state)
{
    GifBenchWorkingSet workingSet;
    if (!GifBenchReady(state, workingSet))
        return;
    GifBenchRedraws redraws;
    GifBenchObject shown(workingSet, redraws);
    GifBenchSurface surface;
    // 199 ticks lead from frame 0 to frame 199, each one drawn. The timed loop then has no tick,
    // so it draws that one frame again and again.
    for (int i = 1; i < kGifFrames; ++i) {
        shown.object->OnTimer();
        shown.object->DrawAnnotation(surface.context, RectF(0, 0, 320, 240), false, 1.0f);
    }
    for (auto _ : state)
        shown.object->DrawAnnotation(surface.context, RectF(0, 0, 320, 240), false, 1.0f);
    // Painting must have ended before the image is read.
    surface.painter->end();
    if (!shown.loaded || GifBenchPixel(surface.image) != GifBenchFramePixel(kGifFrames - 1))
        state.SkipWithError("not the last frame drawn");
}

void BM_TwoObjectsTick(benchmark::State& state)
{
    GifBenchWorkingSet workingSet;
    if (!GifBenchReady(state, workingSet))
        return;
    GifBenchRedraws redraws;
    GifBenchObject first(workingSet, redraws);
    GifBenchObject second(workingSet, redraws);
    GifBenchSurface surface;
    GifBenchSurface other;
    // Brings the second object to frame 100 without drawing; b follows its frame from here on.
    for (int i = 0; i < 100; ++i)
        second.object->OnTimer();
    int b = 100;
    for (auto _ : state) {
        // Both objects tick before either draws, so each drawing wants a frame 100 away from the
        // one drawn just before it.
        first.object->OnTimer();
        second.object->OnTimer();
        first.object->DrawAnnotation(surface.context, RectF(0, 0, 320, 240), false, 1.0f);
        second.object->DrawAnnotation(other.context, RectF(0, 0, 320, 240), false, 1.0f);
        b = (b + 1) % kGifFrames;
    }
    other.painter->end();
    if (!first.loaded || !second.loaded || GifBenchPixel(other.image) != GifBenchFramePixel(b))
        state.SkipWithError("not the frame of the tick drawn");
}

// Iterations and repetitions become part of the reported name, as in
// "BM_FrameInOrder/iterations:400/repeats:3". The names in main must be changed with them, or the
// ratios find no results.
BENCHMARK(BM_FrameInOrder)->Iterations(400)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawCurrentFrame)->Iterations(400)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoFramesInOrder)->Iterations(400)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoObjectsTick)->Iterations(400)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Each pair names the raster image object's benchmark first and the plain reading it is
    // measured against second.
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        { { "BM_RedrawCurrentFrame/iterations:400/repeats:3", "BM_FrameInOrder/iterations:400/repeats:3" },
            { "BM_TwoObjectsTick/iterations:400/repeats:3",
                "BM_TwoFramesInOrder/iterations:400/repeats:3" } },
        2);
}
