// The browse view's layout pass and painting, 1,000 and 10,000 tiles in one
// folder (pictures, sounds and animations on their backdrop, every
// thumbnail already in the cache), laid out 800 wide. Painting is measured
// for the whole view and for an 800 x 600 region in its middle, onto an
// 800 x 600 picture. The reference replays with a raw QPainter the calls
// the view made: for the layout pass the text measurements
// (QPainter::boundingRect with the same font, box and options), for
// painting every state change and draw call a recording paint engine saw.
// Painting is timed after one untimed paint of the same region. The time
// ratios are printed at the end.

#include "CGallery.h"
#include "CGalleryBrowseDisplay.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryMetadata.h"
#include "CThumbnailCacheItem.h"
#include "GXBitmap.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "RatioReporter.h"
#include "RecordingPaintDevice.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using mosaiq::test::PaintRecord;
using mosaiq::test::RecordingPaintDevice;

// The width is shared by layout, clip, canvas and recording device, so a change here moves all of
// them together. It is a float because it goes into RectF, and is cast to int where a pixel size
// is needed.
constexpr float kWidth = 800;
constexpr int kViewHeight = 600;

// The hue is in degrees and has to stay below 360 for QColor::fromHsv; the largest one used here
// is 15 * 22 = 330.
boost::shared_ptr<GXBitmap> picture(int width, int height, int hue)
{
    boost::shared_ptr<GXBitmap> bitmap(new GXBitmap(width, height));
    // The fill below is a QImage member, so this relies on GXBitmap being backed by a QImage.
    QImage* image = dynamic_cast<QImage*>(bitmap->GetRawDevice());
    image->fill(QColor::fromHsv(hue, 60, 240));
    QPainter painter(image);
    painter.fillRect(
        QRectF(width * 0.2, height * 0.2, width * 0.6, height * 0.6), QColor::fromHsv(hue, 200, 200));
    return bitmap;
}

// One measurement the layout pass made.
struct Measure {
    QString text;
    QFont font;
    QRectF layout;
    // Null for the forms without a string format.
    std::shared_ptr<QTextOption> option;
};

// Passes everything on and notes the text measurements.
class MeasureRecorder : public GXGraphicsContext {
public:
    explicit MeasureRecorder(QPaintDevice* device)
        : GXGraphicsContext(device)
    {
    }
    // Forwarding to the base class gives the view real bounds, so the pass it lays out while being
    // recorded takes the same course as a timed one.
    HRESULT MeasureString(const CAtlString& text, int length, const GXFont* font, const RectF& layout,
        const GXStringFormat* format, RectF* bounds) const override
    {
        note(text, font, QRectF(layout.X, layout.Y, layout.Width, layout.Height), format);
        return GXGraphicsContext::MeasureString(text, length, font, layout, format, bounds);
    }
    // This form has no box to note, so the replay gets one the size of the visible view. The
    // origin goes to the base class only.
    HRESULT MeasureString(const CAtlString& text, int length, const GXFont* font, const PointF& origin,
        const GXStringFormat* format, RectF* bounds) const override
    {
        note(text, font, QRectF(0, 0, kWidth, kViewHeight), format);
        return GXGraphicsContext::MeasureString(text, length, font, origin, format, bounds);
    }
    // The null format leaves Measure::option empty, which later selects the boundingRect overload
    // that takes flags instead of a QTextOption.
    HRESULT MeasureString(const CAtlString& text, int length, const GXFont* font, const PointF& origin,
        RectF* bounds) const override
    {
        note(text, font, QRectF(0, 0, kWidth, kViewHeight), nullptr);
        return GXGraphicsContext::MeasureString(text, length, font, origin, bounds);
    }

    // Mutable because MeasureString is const in the base class and the overrides still have to
    // append here.
    mutable std::vector<Measure> measures;

private:
    void note(
        const CAtlString& text, const GXFont* font, const QRectF& layout, const GXStringFormat* format) const
    {
        // Without a font there is nothing to copy for the replay; the call itself is still
        // forwarded by the caller.
        if (!font)
            return;
        // Text, font and option are copied rather than pointed to, because the replay runs after
        // the layout pass that owned them has ended.
        Measure m { QString(text), *font->GetRawFont(), layout, nullptr };
        if (format)
            m.option = std::make_shared<QTextOption>(*format->GetRawSF());
        measures.push_back(m);
    }
};

// A folder of n files shown in one view, with the fonts and pictures a host
// sets and every thumbnail in the cache.
class Scene {
public:
    // The order matters: the shared resources come first, then the files with their thumbnails,
    // then the expanded state of the categories, then the view. The closing layOut fills content,
    // which clip() needs before any paint.
    explicit Scene(int n)
    {
        resources = boost::make_shared<CGalleryDisplayResources>();
        resources->TextFont = new GXFont(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel);
        resources->HeadingFont = new GXFont(CAtlString(L"DejaVu Sans"), 14, GXFontStyleBold, GXUnitPixel);
        resources->LinkFont = new GXFont(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel);
        resources->HeadingBrush = new GXSolidBrush(Color(0xFFDCE6F2));
        resources->ExpandedImage = picture(12, 12, 210);
        resources->OverlaySound = picture(16, 16, 300);
        resources->OverlayWebLink = picture(16, 16, 180);
        resources->AnimationBackdrop = picture(68, 51, 0);
        resources->AnimationBackdropMask = picture(68, 51, 90);
        // This is one global, so building a second scene replaces the first one's set, while the
        // resources member keeps the earlier set alive. Identifiers start at item-0 in each scene,
        // so the 10,000 set is given an entry for every identifier the 1,000 scene uses.
        CGallery::DisplayResources = resources;

        std::vector<boost::shared_ptr<GXBitmap>> thumbnails;
        // Sixteen bitmaps are shared by all the tiles: item 17 takes thumbnails[17 % 16], the one
        // with hue 22. Memory for pictures therefore does not grow with n.
        for (int i = 0; i < 16; ++i)
            thumbnails.push_back(picture(68, 51, i * 22));
        CGalleryFileCollection::CreateInstance(&files);
        for (int i = 0; i < n; ++i) {
            CGalleryFile* file = nullptr;
            CGalleryFile::CreateInstance(&file);
            const std::wstring id = L"item-" + std::to_wstring(i);
            const std::wstring title = L"Item number " + std::to_wstring(i);
            file->GetMetadata()->SetIdentifier(id.c_str());
            file->GetMetadata()->GetTitle()->Add(L"en", title.c_str());
            // The formats rotate so that neighbouring tiles differ: item 3 is a picture, item 4 a
            // sound with a web link, item 5 a video. With 1,000 files that makes 334, 333 and 333.
            file->GetMetadata()->SetFormat(i % 3 == 0 ? L"image/png"
                    : i % 3 == 1 ? L"audio/mpeg;x-orvanco-scrivlet-sound=yes;x-orvanco-scrivlet-link=web"
                                 : L"video/mp4");
            files->Add(file);
            // The scene keeps its own list of the files because the destructor deletes them one by
            // one after the collection is gone.
            owned.push_back(file);
            const CAtlString identifier(file->GetIdentifier());
            // The cache key is the identifier's hash, widened by way of uint32_t so that it is
            // zero-extended: a hash of -1 would become 0x00000000FFFFFFFF, not sixteen F digits.
            // Keep the cast in step with how the key is looked up, or thumbnails will not be
            // found.
            resources->ThumbnailCache.Add(boost::make_shared<CThumbnailCacheItem>(
                uint64_t(uint32_t(CGallery::GetHashFromString(identifier.GetString()))), identifier,
                COrvanFilePath(), thumbnails[size_t(i) % thumbnails.size()], nullptr));
        }

        const CAtlString title(L"Bench view");
        CGalleryBrowseDisplay::AddTitle(title);
        // Both categories are expanded before the view exists. The state is set by title through
        // static calls, and each scene uses the same title.
        for (auto type : { CGalleryFormatInfo::eGalleryFormatInfoCategoryPictures,
                 CGalleryFormatInfo::eGalleryFormatInfoCategoryInteractive })
            CGalleryBrowseDisplay::SetCollapsed(title, type, false);
        view.reset(new CGalleryBrowseDisplay(title, boost::shared_ptr<GXBitmap>()));
        view->SetDisplayInfo(nullptr, files);
        canvas = QImage(int(kWidth), kViewHeight, QImage::Format_ARGB32_Premultiplied);
        layOut();
    }

    // Teardown runs against construction: the view goes before the collection it shows, and the
    // collection before the files in it. The loop variable is a copy, so the entries of owned keep
    // their old values and must not be used afterwards.
    ~Scene()
    {
        view.reset();
        CGalleryFileCollection::DeleteInstance(&files);
        for (CGalleryFile* file : owned)
            CGalleryFile::DeleteInstance(&file);
        CGallery::DisplayResources.reset();
    }

    // The canvas only supplies a device to measure against; nothing is drawn. The laid-out size
    // lands in content, whose height decides what clip() returns.
    SizeF layOut()
    {
        const boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(&canvas));
        view->LayoutItems(gc, RectF(0, 0, kWidth, kViewHeight), content);
        return content;
    }

    // The clip and the shift that brings it onto the canvas.
    RectF clip(bool region) const
    {
        if (!region)
            return RectF(0, 0, kWidth, content.Height);
        // Cutting to a whole number keeps the shift in paint() on pixel boundaries. A content
        // height of 1501 gives top = 750, so the region covers 750 to 1350 and is moved up by 750.
        const float top = float(int(content.Height / 2));
        return RectF(0, top, kWidth, kViewHeight);
    }

    // Taking any paint device lets the timed paint and the recording run through the same code.
    // The shift is set on the painter before it is wrapped, so the view can go on painting in its
    // own coordinates.
    void paint(QPaintDevice* device, bool region)
    {
        const boost::shared_ptr<QPainter> painter(new QPainter(device));
        const RectF c = clip(region);
        painter->translate(0, -c.Y);
        const boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        view->OnPaint(gc, c);
    }

    boost::shared_ptr<CGalleryDisplayResources> resources;
    CGalleryFileCollection* files = nullptr;
    std::vector<CGalleryFile*> owned;
    std::unique_ptr<CGalleryBrowseDisplay> view;
    QImage canvas;
    SizeF content;
};

// The scenes live in a function-local static so that benchmarks of the same size share one, and so
// that main can clear them at a chosen moment.
std::map<int, std::unique_ptr<Scene>>& scenes()
{
    static std::map<int, std::unique_ptr<Scene>> made;
    return made;
}

Scene& scene(int n)
{
    // The map slot starts as a null pointer and is filled on first use. Benchmarks call this
    // before their timing loop, which keeps the cost of building a scene out of the results.
    std::unique_ptr<Scene>& s = scenes()[n];
    if (!s)
        s.reset(new Scene(n));
    return *s;
}

// The parts of a state change, in the order the engine reports them, and how
// a painter takes each.
struct StateSetter {
    QPaintEngine::DirtyFlag flag;
    void (*set)(QPainter&, const PaintRecord&);
};
// The order counts where one setter depends on another: QPainter takes a clip in its current
// coordinates, so the transform has to be set before the clip region and the clip path.
const StateSetter kStateSetters[] = {
    { QPaintEngine::DirtyPen, [](QPainter& p, const PaintRecord& r) { p.setPen(r.pen); } },
    { QPaintEngine::DirtyBrush, [](QPainter& p, const PaintRecord& r) { p.setBrush(r.brush); } },
    { QPaintEngine::DirtyBrushOrigin,
        [](QPainter& p, const PaintRecord& r) { p.setBrushOrigin(r.brushOrigin); } },
    { QPaintEngine::DirtyFont, [](QPainter& p, const PaintRecord& r) { p.setFont(r.font); } },
    { QPaintEngine::DirtyTransform, [](QPainter& p, const PaintRecord& r) { p.setTransform(r.transform); } },
    { QPaintEngine::DirtyHints, [](QPainter& p, const PaintRecord& r) { p.setRenderHints(r.hints, true); } },
    { QPaintEngine::DirtyCompositionMode,
        [](QPainter& p, const PaintRecord& r) { p.setCompositionMode(r.composition); } },
    { QPaintEngine::DirtyOpacity, [](QPainter& p, const PaintRecord& r) { p.setOpacity(r.opacity); } },
    { QPaintEngine::DirtyClipEnabled,
        [](QPainter& p, const PaintRecord& r) { p.setClipping(r.clipEnabled); } },
    { QPaintEngine::DirtyClipRegion,
        [](QPainter& p, const PaintRecord& r) { p.setClipRegion(r.clipRegion, r.clipOperation); } },
    { QPaintEngine::DirtyClipPath,
        [](QPainter& p, const PaintRecord& r) { p.setClipPath(r.clipPath, r.clipOperation); } },
};

// Replays recorded state changes and draw calls onto a painter.
void replay(
    QPainter& painter, const QVector<PaintRecord>& records, std::map<std::pair<int, int>, QImage>& images)
{
    for (const PaintRecord& r : records) {
        switch (r.kind) {
        case PaintRecord::State:
            // One record can carry several changes. If the pen and font bits are both set, both
            // setters run, in table order, and the others are skipped.
            for (const StateSetter& setter : kStateSetters) {
                if (r.dirty & setter.flag)
                    setter.set(painter, r);
            }
            break;
        case PaintRecord::Rects:
            painter.drawRects(r.rects.constData(), r.rects.size());
            break;
        case PaintRecord::Lines:
            for (int i = 0; i + 1 < r.points.size(); i += 2)
                painter.drawLine(r.points[i], r.points[i + 1]);
            break;
        case PaintRecord::Ellipse:
            for (const QRectF& e : r.rects)
                painter.drawEllipse(e);
            break;
        case PaintRecord::Path:
            painter.drawPath(r.path);
            break;
        case PaintRecord::Polygon:
            painter.drawPolygon(r.points);
            break;
        case PaintRecord::Points:
            painter.drawPoints(r.points);
            break;
        case PaintRecord::Pixmap:
        case PaintRecord::TiledPixmap:
        case PaintRecord::Image: {
            // Only the picture's size matters here, so one gray image is made per size and reused.
            // A null image marks a slot just created by the lookup.
            QImage& image = images[{ r.pictureSize.width(), r.pictureSize.height() }];
            if (image.isNull()) {
                image = QImage(r.pictureSize, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::gray);
            }
            painter.drawImage(r.target, image, r.source);
            break;
        }
        case PaintRecord::Text:
            // The font is not part of this call; it comes from the state records replayed earlier,
            // so records must not be reordered.
            painter.drawText(r.textPosition, r.text);
            break;
        }
    }
}

void BM_ViewLayout(benchmark::State& state)
{
    Scene& s = scene(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.layOut());
    // Progress is counted in tiles, not passes: 10 iterations over 1,000 tiles report 10,000
    // items. The reference counts the same way, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QPainterMeasure(benchmark::State& state)
{
    Scene& s = scene(int(state.range(0)));
    // The recorder needs a paint device but draws nothing on it, so a tiny image will do.
    QImage scratch(10, 10, QImage::Format_ARGB32_Premultiplied);
    const boost::shared_ptr<GXGraphicsContext> recorder(new MeasureRecorder(&scratch));
    SizeF size;
    // One untimed layout pass collects the measurements. It writes to a local size, leaving the
    // scene's own content alone.
    s.view->LayoutItems(recorder, RectF(0, 0, kWidth, kViewHeight), size);
    const std::vector<Measure> measures = static_cast<MeasureRecorder*>(recorder.get())->measures;
    state.counters["measures"] = double(measures.size());
    for (auto _ : state) {
        // A painter is made in each iteration because layOut() likewise makes a fresh graphics
        // context for each pass.
        QPainter painter(&s.canvas);
        QRectF last;
        for (const Measure& m : measures) {
            painter.setFont(m.font);
            last = m.option ? painter.boundingRect(m.layout, m.text, *m.option)
                            : painter.boundingRect(m.layout, 0, m.text);
        }
        benchmark::DoNotOptimize(last);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ViewPaint(benchmark::State& state)
{
    Scene& s = scene(int(state.range(0)));
    const bool region = state.range(1) != 0;
    // Untimed, as the replay's recording is: the first paint makes what
    // later paints keep (each title's layout). Repeated paints are what
    // scrolling and exposing cost.
    s.paint(&s.canvas, region);
    for (auto _ : state)
        s.paint(&s.canvas, region);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QPainterReplay(benchmark::State& state)
{
    Scene& s = scene(int(state.range(0)));
    const bool region = state.range(1) != 0;
    // The recording device has the canvas's size, so the view sees the same area as in the timed
    // paint.
    RecordingPaintDevice device(QSize(int(kWidth), kViewHeight));
    s.paint(&device, region);
    const QVector<PaintRecord> records = device.engine().records();
    state.counters["draws"] = double(device.engine().draws().size());
    // Kept outside the loop so that the gray images are made in the first iteration only and later
    // ones just draw them.
    std::map<std::pair<int, int>, QImage> images;
    for (auto _ : state) {
        QPainter painter(&s.canvas);
        replay(painter, records, images);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Tiles, then 0 for the whole view or 1 for the exposed region.
BENCHMARK(BM_ViewLayout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterMeasure)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The arguments become part of the benchmark's name, so { 1000, 1 } runs as BM_ViewPaint/1000/1.
// The pairs in main use these names and have to change with them.
BENCHMARK(BM_ViewPaint)
    ->Args({ 1000, 0 })
    ->Args({ 10000, 0 })
    ->Args({ 1000, 1 })
    ->Args({ 10000, 1 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterReplay)
    ->Args({ 1000, 0 })
    ->Args({ 10000, 0 })
    ->Args({ 1000, 1 })
    ->Args({ 10000, 1 })
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no screen is needed. The scenes go
    // before the application does.
    return RunBenchmarks<QGuiApplication>(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatios(
            {
                { "BM_ViewLayout/1000", "BM_QPainterMeasure/1000" },
                { "BM_ViewLayout/10000", "BM_QPainterMeasure/10000" },
                { "BM_ViewPaint/1000/0", "BM_QPainterReplay/1000/0" },
                { "BM_ViewPaint/10000/0", "BM_QPainterReplay/10000/0" },
                { "BM_ViewPaint/1000/1", "BM_QPainterReplay/1000/1" },
                { "BM_ViewPaint/10000/1", "BM_QPainterReplay/10000/1" },
            },
            2);
        // Left to itself, the static map would be destroyed only after main returns.
        scenes().clear();
    });
}
