#pragma once

// A graph renderer a test factory hands out; it knows only its serial
// number.

#include "IGraphRenderer.h"

namespace mosaiq::test {

class RecordingGraphRenderer : public IGraphRenderer {
public:
    explicit RecordingGraphRenderer(int serial)
        : m_serial(serial)
    {
    }
    int Serial() const { return m_serial; }

private:
    int m_serial;
};

} // namespace mosaiq::test
