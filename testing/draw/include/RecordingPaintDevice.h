#pragma once

// A paint device of a given size whose painting is recorded by a
// RecordingPaintEngine instead of drawn.

#include "RecordingPaintEngine.h"

#include <QPaintDevice>
#include <QSize>

namespace mosaiq::test {

class RecordingPaintDevice : public QPaintDevice {
public:
    explicit RecordingPaintDevice(const QSize& size = QSize(200, 100));
    ~RecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    RecordingPaintEngine& engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    mutable RecordingPaintEngine m_engine;
};

} // namespace mosaiq::test
