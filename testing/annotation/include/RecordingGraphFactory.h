#pragma once

// A graph factory for tests: counts what it is asked to make and hands out
// numbered engines and renderers.

#include "IAnnotationGraphFactory.h"

namespace mosaiq::test {

class RecordingGraphFactory : public IAnnotationGraphFactory {
public:
    boost::shared_ptr<IGraphEngine> CreateGraphEngine() override;
    boost::shared_ptr<IGraphRenderer> CreateGraphRenderer() override;

    int EnginesMade() const { return m_engines; }
    int RenderersMade() const { return m_renderers; }

private:
    int m_engines = 0;
    int m_renderers = 0;
};

} // namespace mosaiq::test
