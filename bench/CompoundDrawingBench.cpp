// A compound page object of 20,000 filled boxes drawn into a 1,000 x 1,000
// picture through a clip that covers 1 % of them, against the same boxes
// drawn one by one on the context without culling (the context and Qt clip
// what lies outside). The time ratio is printed at the end.

#include "CCompoundAnnotation.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "RatioReporter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The grid spans 200 * 10 = 2,000 by 100 * 10 = 1,000 units, so the boxes from column 100 on lie
// beyond the 1,000-pixel picture even without the clip.
const int kColumns = 200;
const int kRows = 100;
// 20 x 10 of the 200 x 100 boxes on their 10-unit grid.
const RectF kClip(0, 0, 200, 100);

// The cheapest child there can be: one fill per draw, so the times show mainly what it costs to
// reach a child or skip it.
class Box : public CAnnotationBase {
public:
    Box()
        : CAnnotationBase(nullptr)
    {
    }
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter*, long) override { return S_OK; }
    using CAnnotationBase::DrawAnnotation;
    HRESULT DrawAnnotation(const Context& context, RectF, bool, float) override
    {
        GXSolidBrush brush(Color(255, 0, 0, 0));
        // The whole box is filled and the clip argument ignored, so a box can be left out only by
        // the caller or cut by the context.
        return context->FillRectangle(&brush, m_rcBounds);
    }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_RASTERIMAGE; }
};

class Group : public CCompoundAnnotation {
public:
    Group()
        : CCompoundAnnotation(nullptr)
    {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                Box* box = new Box;
                // Boxes are 8 units wide on a 10-unit step: column 19 spans 190 to 198 and column
                // 20 starts at 200, so the right edge of kClip cuts through none.
                box->put_RawPosition(column * 10.0f, row * 10.0f, column * 10.0f + 8, row * 10.0f + 8, true);
                m_Annotations.Add(CComPtr<IAnnotation4Base>(box));
                // Gives up the reference that came with new; the pointer in the array keeps the
                // box alive from here on.
                box->Release();
            }
        }
        // Taken once, after the last box is in; bounds computed earlier would miss the boxes added
        // later.
        RecalculateBoundingRect(false);
    }
    HRESULT SaveToXML(XSAVE, IORVANXMLWriter*, long) override { return S_OK; }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_COLLECTION; }
    // Lets BM_EveryChildDrawn walk the very boxes that the group draws, so both sides share one
    // set of objects.
    const CAnnotationArray& Children() const { return m_Annotations; }
};

Group& group()
{
    // Built on the first call, which both benchmarks make before their timed loop, and never
    // deleted, so nothing is torn down at exit.
    static Group* shared = new Group;
    return *shared;
}

struct Surface {
    Surface()
        : image(1000, 1000, QImage::Format_ARGB32_Premultiplied)
        , painter(new QPainter(&image))
        , context(new GXGraphicsContext(painter))
    {
        image.fill(Qt::white);
        context->SetClip(kClip);
    }
    // The order of these members matters: the painter is built on the image and the context on the
    // painter, and destruction runs backwards, so the painter ends before its image goes.
    QImage image;
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> context;
};

void BM_CompoundCulled(benchmark::State& state)
{
    Surface surface;
    Group& g = group();
    for (auto _ : state)
        g.DrawAnnotation(surface.context, kClip, false, 1);
    // Counts all 20,000 boxes, culled ones included, so that the rate compares with
    // BM_EveryChildDrawn.
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

void BM_EveryChildDrawn(benchmark::State& state)
{
    Surface surface;
    const CAnnotationArray& children = group().Children();
    for (auto _ : state) {
        for (size_t i = 0; i < children.GetCount(); ++i)
            children[i]->DrawAnnotation(surface.context, kClip, false, 1);
    }
    state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}

BENCHMARK(BM_CompoundCulled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EveryChildDrawn)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The names must match the benchmark functions; without a ratio for the pair nothing is
    // printed.
    return RunBenchmarks<QGuiApplication>(argc, argv, [](const RatioReporter& reporter) {
        if (const auto ratio = reporter.Ratio("BM_EveryChildDrawn", "BM_CompoundCulled"))
            std::printf("compound with culling is %.1f times as fast as drawing every child\n", *ratio);
    });
}
