/*
 * Counts each render request and, if it can, draws a grey plot frame with black axes. The request
 * arrives in a boost::any, and the engine inside it supplies all the geometry.
 */
#include "RecordingGraphRenderer.h"

#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "IGraphEngine.h"

namespace mosaiq::test {

void RecordingGraphRenderer::Render(const boost::any& holder)
{
    ++m_renders;
    const RenderRequest* request = boost::any_cast<RenderRequest>(&holder);
    // A holder of another type, or a request lacking its context or engine, is counted but draws
    // nothing.
    if (!request || !request->context || !request->engine)
        return;
    GXGraphicsContext& gc = *request->context;
    IGraphEngine& engine = *request->engine;
    const IGraphEngine::Rect plot = engine.GetPlotRect();
    GXPen frame(Color(0xFF808080), 1.0f, false);
    gc.DrawRectangle(&frame, float(plot.min.x), float(plot.min.y), float(plot.width), float(plot.height));
    const IGraphEngine::Rect range = engine.GetVisibleRange();
    const IGraphEngine::Point origin = engine.GraphToPixel({ 0, 0, 1 });
    GXPen axis(Color(0xFF000000), 1.0f, false);
    // An axis is drawn only where zero is in view: for x from 2 to 8 the vertical one is left out,
    // as it would fall outside the frame.
    if (range.min.y <= 0 && range.max.y >= 0)
        gc.DrawLine(&axis, float(plot.min.x), float(origin.y), float(plot.max.x), float(origin.y));
    if (range.min.x <= 0 && range.max.x >= 0)
        gc.DrawLine(&axis, float(origin.x), float(plot.min.y), float(origin.x), float(plot.max.y));
}

} // namespace mosaiq::test
