// The drawing context under a clip against the same calls on a raw QPainter
// with that clip, in the same run: a 10,000-point polyline and polygon that
// lie mostly outside a 200 x 200 clip (solid and dashed outlines), and a
// string shortened with an ellipsis against QFontMetrics::elidedText plus
// drawText; and a protractor's scale, 180 short lines each drawn turned
// about the centre, under the same clip. The time ratios are printed at the
// end.

#include "CAtlString.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "RatioReporter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const int kPoints = 10000;
// Spans 100 to 300 on both axes, so its centre is (200, 200), the point that the outline and the
// scale ticks are built around.
const QRect kClip(100, 100, 200, 200);

// A huge circle around the clip, with every hundredth point a spike into
// its centre: most of the outline never shows.
const std::vector<PointF>& outline()
{
    // Filled on the first call and then shared, so the library and QPainter cases draw the same
    // points.
    static std::vector<PointF> points;
    if (points.empty()) {
        for (int i = 0; i < kPoints; ++i) {
            const double angle = 2 * M_PI * i / kPoints;
            // Radii run from 4700 to 5300, far beyond the clip, except where i % 100 is 50. Point
            // 0 lands at (5200, 200), while point 50 has radius 0 and lands on (200, 200). That
            // makes 100 spikes, whose two sides each cross the clip.
            const double radius = i % 100 == 50 ? 0 : 5000 + 300 * std::sin(i * 0.37);
            points.emplace_back(float(200 + radius * std::cos(angle)), float(200 + radius * std::sin(angle)));
        }
    }
    return points;
}

QPolygonF outlineAsPolygon()
{
    QPolygonF polygon;
    // Widens the already rounded float coordinates instead of computing them again in double, so
    // QPainter gets exactly the positions the library gets.
    for (const PointF& p : outline())
        polygon << QPointF(p.X, p.Y);
    return polygon;
}

// A painter on a 400 x 400 picture clipped to the 200 x 200 square.
struct Surface {
    Surface()
        : image(400, 400, QImage::Format_ARGB32_Premultiplied)
        , painter(new QPainter(&image))
        , context(painter)
    {
        image.fill(Qt::white);
        // Set on the painter that was handed to the context, so library calls and raw calls on one
        // Surface meet the same clip.
        painter->setClipRect(kClip);
    }

    // The order of these members matters. They are built top to bottom, as the painter needs the
    // image and the context needs the painter, and destroyed in reverse, so the image outlives the
    // painter that is active on it.
    QImage image;
    boost::shared_ptr<QPainter> painter;
    GXGraphicsContext context;
};

// range(0): 0 solid, 1 dashed.
void BM_LibraryPolyline(benchmark::State& state)
{
    Surface surface;
    GXPen pen(Color(255, 0, 0, 0), 2, false);
    // The argument picks the outline style; BM_QPainterPolyline makes the same choice, so equal
    // arguments compare equal work.
    pen.SetDashStyle(state.range(0) ? GXDashStyleDash : GXDashStyleSolid);
    const std::vector<PointF>& points = outline();
    for (auto _ : state)
        surface.context.DrawLines(&pen, points.data(), int(points.size()));
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_QPainterPolyline(benchmark::State& state)
{
    Surface surface;
    GXPen pen(Color(255, 0, 0, 0), 2, false);
    pen.SetDashStyle(state.range(0) ? GXDashStyleDash : GXDashStyleSolid);
    const QPolygonF polygon = outlineAsPolygon();
    for (auto _ : state) {
        // The raw pen comes from a GXPen with the same colour, width and dash style as the library
        // case. Setting it inside the loop counts its cost in the raw time.
        surface.painter->setPen(*pen.GetRawPen());
        surface.painter->drawPolyline(polygon);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_LibraryPolygonFill(benchmark::State& state)
{
    Surface surface;
    GXSolidBrush brush(Color(255, 0, 0, 255));
    const std::vector<PointF>& points = outline();
    // Filling only, with no outline; the raw case has to switch its pen off to match.
    for (auto _ : state)
        surface.context.FillPolygon(&brush, points.data(), int(points.size()), GXFillModeAlternate);
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_QPainterPolygonFill(benchmark::State& state)
{
    Surface surface;
    GXSolidBrush brush(Color(255, 0, 0, 255));
    const QPolygonF polygon = outlineAsPolygon();
    for (auto _ : state) {
        // drawPolygon also strokes the outline with the current pen, so without NoPen this side
        // would do extra work.
        surface.painter->setPen(Qt::NoPen);
        surface.painter->setBrush(*brush.GetRawBrush());
        // Odd-even is Qt's counterpart of the alternate fill mode used in the library case.
        surface.painter->drawPolygon(polygon, Qt::OddEvenFill);
        surface.painter->setBrush(Qt::NoBrush);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

const CAtlString kText(L"Interactive whiteboard lessons gather pictures, backgrounds, page templates and "
                       L"themes from the gallery, and their titles rarely fit the tiles they are shown on");
const RectF kBox(10, 10, 150, 20);

GXFont& textFont()
{
    static GXFont font(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel);
    // Sets the size on the underlying QFont, which both text cases draw with, so they shorten the
    // string at the same 16 pixel size.
    font.GetRawFont()->setPixelSize(16);
    return font;
}

void BM_LibraryEllipsis(benchmark::State& state)
{
    Surface surface;
    GXSolidBrush brush(Color(255, 0, 0, 0));
    GXStringFormat format(GXSFTypeDefault);
    // Asks for trimming at a character with an ellipsis, which the raw case gets from
    // Qt::ElideRight.
    format.SetTrimming(GXStringTrimmingEllipsisCharacter);
    GXFont& font = textFont();
    for (auto _ : state)
        surface.context.DrawString(kText, -1, &font, kBox, &format, &brush);
}

void BM_QtElidedText(benchmark::State& state)
{
    Surface surface;
    const QFont& font = *textFont().GetRawFont();
    const QString text(kText);
    const QRectF box(kBox.X, kBox.Y, kBox.Width, kBox.Height);
    for (auto _ : state) {
        surface.painter->setFont(font);
        surface.painter->setPen(Qt::black);
        // Measuring and shortening are repeated in each iteration, so they are timed together with
        // the drawing. The width passed is 150.
        const QString elided = QFontMetrics(font).elidedText(text, Qt::ElideRight, int(kBox.Width));
        surface.painter->drawText(box, Qt::AlignLeft | Qt::AlignTop, elided);
    }
}

const int kTicks = 180;

// Each tick turned about the clip's centre, as the protractor draws its scale.
template <class DrawTick> void ScaleTicks(Surface& surface, DrawTick drawTick)
{
    for (int tick = 0; tick < kTicks; ++tick) {
        // Each tick starts from the untouched transform; without save and restore the turns would
        // add up from tick to tick. Both scale cases pay for this bookkeeping, so it is part of
        // both times.
        surface.painter->save();
        // The last transform set applies to a point first: shift the centre to the origin, turn,
        // shift back. For tick 90, (290, 200) becomes (90, 0), then (0, 90), then (200, 290).
        surface.painter->translate(200, 200);
        surface.painter->rotate(tick);
        surface.painter->translate(-200, -200);
        // One tick per degree over half a circle, with each tenth one twice as long: 18 long and
        // 162 short.
        drawTick(tick % 10 == 0 ? 20.0f : 10.0f);
        surface.painter->restore();
    }
}

void BM_LibraryScaleTicks(benchmark::State& state)
{
    Surface surface;
    GXPen pen(Color(255, 0, 0, 0), 1, false);
    for (auto _ : state) {
        ScaleTicks(surface, [&](float length) {
            // Runs inwards from 90 units right of the centre, to x = 270 for a long tick and 280
            // for a short one. As 90 is less than the clip's half width of 100, the ticks stay
            // inside it at any angle.
            const PointF tick[] = { { 290, 200 }, { 290 - length, 200 } };
            surface.context.DrawLines(&pen, tick, 2);
        });
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}

void BM_QPainterScaleTicks(benchmark::State& state)
{
    Surface surface;
    GXPen pen(Color(255, 0, 0, 0), 1, false);
    for (auto _ : state) {
        ScaleTicks(surface, [&](float length) {
            // Set for each tick, not once per scale, so the raw time includes 180 pen changes per
            // iteration.
            surface.painter->setPen(*pen.GetRawPen());
            surface.painter->drawLine(QPointF(290, 200), QPointF(290 - length, 200));
        });
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}

// Each Arg adds a suffix to the name, "/0" for solid and "/1" for dashed, and main's pairs refer
// to these names.
BENCHMARK(BM_LibraryPolyline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterPolyline)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryPolygonFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterPolygonFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryEllipsis)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtElidedText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryScaleTicks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterScaleTicks)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application; no screen is needed.
    return RunBenchmarksPrintingRatios<QGuiApplication>(argc, argv,
        {
            { "BM_LibraryPolyline/0", "BM_QPainterPolyline/0" },
            { "BM_LibraryPolyline/1", "BM_QPainterPolyline/1" },
            { "BM_LibraryPolygonFill", "BM_QPainterPolygonFill" },
            { "BM_LibraryEllipsis", "BM_QtElidedText" },
            { "BM_LibraryScaleTicks", "BM_QPainterScaleTicks" },
        },
        4);
}
