// Clipping of segments and polygons against rectangles and edges, with any
// coordinates: the visible part of a segment and a polygon clipped to a
// rectangle lie within the rectangle.

#include "FuzzSupport.h"
#include "GXClipping.h"

#include <QPointF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

bool finite(const PointF& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// The edges count as inside. A NaN coordinate fails every comparison and so counts as outside.
bool within(const PointF& p, float xmin, float ymin, float xmax, float ymax)
{
    return p.X >= xmin && p.X <= xmax && p.Y >= ymin && p.Y <= ymax;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Four floats of rectangle, then points; the first byte picks the side.
    if (size < 1 + 4 * sizeof(float))
        return 0;
    // Bit 0 picks the side of the edge, bit 1 keeps the raw floats: a first byte of 3 sets both.
    const bool rightSide = data[0] & 1;
    const bool huge = data[0] & 2;
    ++data;
    --size;
    // The bytes are copied because data has no float alignment after the first byte. Up to three
    // trailing bytes are dropped; the size check above leaves at least the rectangle's four
    // values.
    std::vector<float> values(size / sizeof(float));
    std::memcpy(values.data(), data, values.size() * sizeof(float));
    // fmod keeps the sign, so 5000 becomes 904 and -5000 becomes -904.
    if (!huge) {
        // Mostly coordinates of a screen's size, so crossings happen often.
        for (float& v : values)
            v = std::isfinite(v) ? std::fmod(v, 4096.0f) : v;
    }
    const float xmin = values[0], ymin = values[1], xmax = values[2], ymax = values[3];
    std::vector<PointF> points;
    // An odd float at the end is dropped: nine values give two points.
    for (size_t i = 4; i + 1 < values.size(); i += 2)
        points.emplace_back(values[i], values[i + 1]);
    // With a NaN or an infinity the containment checks mean nothing, so only they are skipped; the
    // clipping calls still run.
    const bool allFinite = std::isfinite(xmin) && std::isfinite(ymin) && std::isfinite(xmax)
        && std::isfinite(ymax)
        && std::all_of(points.begin(), points.end(), [](const PointF& p) { return finite(p); });

    // Points pair up as separate segments. No point lies within a rectangle whose xmin exceeds
    // xmax, so there the clip has to report nothing visible.
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        PointF out1, out2;
        if (GXClipLine(xmin, ymin, xmax, ymax, &points[i], &points[i + 1], &out1, &out2) && allFinite) {
            FUZZ_CHECK(within(out1, xmin, ymin, xmax, ymax));
            FUZZ_CHECK(within(out2, xmin, ymin, xmax, ymax));
        }
    }

    const int count = static_cast<int>(points.size());
    if (count >= 2) {
        std::vector<PointF> edgeOut(2 * points.size());
        // Starts at -1 so that a success which never sets the count fails the check.
        int outCount = -1;
        if (GXPolygonClip(points.data(), edgeOut.data(), count, &outCount, points[0], points[1], rightSide)
            == S_OK)
            FUZZ_CHECK(outCount >= 0 && outCount <= 2 * count);
    }
    const RectF rect(xmin, ymin, xmax - xmin, ymax - ymin);
    std::vector<PointF> clipped;
    // Finite corners can still be so far apart that the width overflows to infinity, so the
    // differences are tested as well.
    if (GXPolygonClip(points.data(), clipped, count, rect) == S_OK && allFinite && xmax > xmin && ymax > ymin
        && std::isfinite(xmax - xmin) && std::isfinite(ymax - ymin)) {
        // Rebuilt from the width because of float rounding: xmin -1 and xmax 0.00000001 give a
        // width of 1 and a right side of 0, not xmax.
        const float right = rect.X + rect.Width, bottom = rect.Y + rect.Height;
        for (const PointF& p : clipped)
            FUZZ_CHECK(within(p, rect.X, rect.Y, right, bottom));
    }

    std::vector<QPointF> qpoints;
    for (const PointF& p : points)
        qpoints.emplace_back(p.X, p.Y);
    if (count >= 2) {
        std::vector<QPointF> qout(2 * qpoints.size());
        int outCount = -1;
        GXPolygonClip(qpoints.data(), qout.data(), count, &outCount, qpoints[0], qpoints[1], rightSide);
        // The result of this overload is not looked at, so an untouched -1 is allowed.
        FUZZ_CHECK(outCount >= -1 && outCount <= 2 * count);
    }
    QPolygonF qclipped;
    GXPolygonClip(qpoints.data(), qclipped, count, rect);
    return 0;
}
