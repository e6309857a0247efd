/*
 * Logs what a QPainter asks for instead of rendering it, so that tests can inspect the calls.
 * updateState() folds changed painter settings into m_current, and the draw methods go through
 * add(), which appends a copy of m_current for them to fill with their own data. A record thus
 * carries the pen, transform and clip as they stood at that call.
 */
#include "RecordingPaintEngine.h"

#include <QImage>
#include <QLineF>
#include <QTextItem>

namespace mosaiq::test {

// Claiming all features keeps QPainter from emulating them, so shapes arrive untransformed with
// the transform as separate state.
RecordingPaintEngine::RecordingPaintEngine()
    : QPaintEngine(QPaintEngine::AllFeatures)
{
}

bool RecordingPaintEngine::begin(QPaintDevice*)
{
    // Only the state starts afresh; m_records keeps its entries, so painting twice on one engine
    // extends the same log.
    m_current = PaintRecord();
    return true;
}

bool RecordingPaintEngine::end()
{
    return true;
}

void RecordingPaintEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags dirty = state.state();
    if (dirty & DirtyPen)
        m_current.pen = state.pen();
    if (dirty & DirtyBrush)
        m_current.brush = state.brush();
    if (dirty & DirtyBrushOrigin)
        m_current.brushOrigin = state.brushOrigin();
    if (dirty & DirtyFont)
        m_current.font = state.font();
    if (dirty & DirtyTransform)
        m_current.transform = state.transform();
    if (dirty & DirtyHints)
        m_current.hints = state.renderHints();
    if (dirty & DirtyCompositionMode)
        m_current.composition = state.compositionMode();
    if (dirty & DirtyOpacity)
        m_current.opacity = state.opacity();
    if (dirty & DirtyClipEnabled)
        m_current.clipEnabled = state.isClipEnabled();
    // Region and path replace each other; if both flags are set, the path, handled last, wins.
    // Either also overrides the enabled flag read above: Qt::NoClip switches clipping off, any
    // other operation switches it on.
    if (dirty & DirtyClipRegion) {
        m_current.clipOperation = state.clipOperation();
        m_current.clipRegion = state.clipRegion();
        m_current.clipPath = QPainterPath();
        m_current.clipEnabled = state.clipOperation() != Qt::NoClip;
    }
    if (dirty & DirtyClipPath) {
        m_current.clipOperation = state.clipOperation();
        m_current.clipPath = state.clipPath();
        m_current.clipRegion = QRegion();
        m_current.clipEnabled = state.clipOperation() != Qt::NoClip;
    }
    // Added after the merge, so the record holds the complete new state, while dirty tells which
    // parts changed.
    add(PaintRecord::State).dirty = dirty;
}

void RecordingPaintEngine::drawRects(const QRectF* rects, int count)
{
    PaintRecord& record = add(PaintRecord::Rects);
    for (int i = 0; i < count; ++i)
        record.rects << rects[i];
}

void RecordingPaintEngine::drawLines(const QLineF* lines, int count)
{
    PaintRecord& record = add(PaintRecord::Lines);
    // Both ends go into one flat list: line i occupies points 2i and 2i + 1.
    for (int i = 0; i < count; ++i)
        record.points << lines[i].p1() << lines[i].p2();
}

void RecordingPaintEngine::drawEllipse(const QRectF& rect)
{
    add(PaintRecord::Ellipse).rects << rect;
}

void RecordingPaintEngine::drawPath(const QPainterPath& path)
{
    add(PaintRecord::Path).path = path;
}

void RecordingPaintEngine::drawPoints(const QPointF* points, int count)
{
    PaintRecord& record = add(PaintRecord::Points);
    for (int i = 0; i < count; ++i)
        record.points << points[i];
}

void RecordingPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    PaintRecord& record = add(PaintRecord::Polygon);
    for (int i = 0; i < count; ++i)
        record.points << points[i];
    record.polygonMode = mode;
}

void RecordingPaintEngine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source)
{
    PaintRecord& record = add(PaintRecord::Pixmap);
    record.target = target;
    record.source = source;
    record.pictureSize = pixmap.size();
}

void RecordingPaintEngine::drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset)
{
    PaintRecord& record = add(PaintRecord::TiledPixmap);
    record.target = target;
    // Only the top-left corner carries data: a default QSizeF has width and height -1.
    record.source = QRectF(offset, QSizeF());
    record.pictureSize = pixmap.size();
}

void RecordingPaintEngine::drawImage(
    const QRectF& target, const QImage& image, const QRectF& source, Qt::ImageConversionFlags)
{
    PaintRecord& record = add(PaintRecord::Image);
    record.target = target;
    record.source = source;
    record.pictureSize = image.size();
}

void RecordingPaintEngine::drawTextItem(const QPointF& position, const QTextItem& item)
{
    PaintRecord& record = add(PaintRecord::Text);
    record.textPosition = position;
    record.text = item.text();
}

QPaintEngine::Type RecordingPaintEngine::type() const
{
    return QPaintEngine::User;
}

QVector<PaintRecord> RecordingPaintEngine::draws() const
{
    QVector<PaintRecord> result;
    for (const PaintRecord& record : m_records) {
        if (record.kind != PaintRecord::State)
            result << record;
    }
    return result;
}

// Searches from the newest record back for a state change sharing at least one bit with flags;
// nullptr when there is none. The pointer refers into m_records, so a later add() may invalidate
// it.
const PaintRecord* RecordingPaintEngine::lastState(QPaintEngine::DirtyFlags flags) const
{
    for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
        if (it->kind == PaintRecord::State && (it->dirty & flags))
            return &*it;
    }
    return nullptr;
}

// Sets kind on the copy, leaving m_current untouched. The reference is good only until the next
// add(), which may move the records.
PaintRecord& RecordingPaintEngine::add(PaintRecord::Kind kind)
{
    m_records << m_current;
    PaintRecord& record = m_records.last();
    record.kind = kind;
    return record;
}

} // namespace mosaiq::test
