/*
 * Presents itself to QPainter as a 96 dpi, 32-bit surface of fixed size, and hands out its own
 * recording engine, so painting on it is logged there.
 */
#include "RecordingPaintDevice.h"

namespace mosaiq::test {

RecordingPaintDevice::RecordingPaintDevice(const QSize& size)
    : m_size(size)
{
}

RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine* RecordingPaintDevice::paintEngine() const
{
    return &m_engine;
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // At 96 dpi a pixel is 25.4/96 mm, written in whole numbers; 200 pixels give 52 mm,
        // rounded down.
        return m_size.width() * 254 / 960;
    case PdmHeightMM:
        return m_size.height() * 254 / 960;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt expects this ratio in fixed point, so a ratio of 1 is the scale factor itself.
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return 0;
    }
}

} // namespace mosaiq::test
