#pragma once

// A graph engine a test factory hands out; it knows only its serial number.

#include "IGraphEngine.h"

namespace mosaiq::test {

class RecordingGraphEngine : public IGraphEngine {
public:
    explicit RecordingGraphEngine(int serial)
        : m_serial(serial)
    {
    }
    int Serial() const { return m_serial; }

private:
    int m_serial;
};

} // namespace mosaiq::test
