/*
 * Creates graph engines and renderers, giving each a number from a separate counter per kind that
 * is raised before use.
 */
#include "RecordingGraphFactory.h"

#include "RecordingGraphEngine.h"
#include "RecordingGraphRenderer.h"

namespace mosaiq::test {

boost::shared_ptr<IGraphEngine> RecordingGraphFactory::CreateGraphEngine()
{
    return boost::shared_ptr<IGraphEngine>(new RecordingGraphEngine(++m_engines));
}

boost::shared_ptr<IGraphRenderer> RecordingGraphFactory::CreateGraphRenderer()
{
    return boost::shared_ptr<IGraphRenderer>(new RecordingGraphRenderer(++m_renderers));
}

} // namespace mosaiq::test
