#pragma once

// A graph renderer for tests: paints the engine's plot rectangle and its
// two axes (where the visible range holds 0), and counts its calls.

#include "IGraphRenderer.h"

namespace mosaiq::test {

class RecordingGraphRenderer : public IGraphRenderer {
public:
    explicit RecordingGraphRenderer(int serial)
        : m_serial(serial)
    {
    }
    int Serial() const { return m_serial; }
    int Renders() const { return m_renders; }

    void Render(const boost::any& holder) override;

private:
    int m_serial;
    int m_renders = 0;
};

} // namespace mosaiq::test
