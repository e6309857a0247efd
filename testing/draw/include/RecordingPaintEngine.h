#pragma once

// A paint engine that draws nothing and records what QPainter hands it:
// every state change and every draw call, with its geometry in logical
// coordinates and the transform in force. It claims every feature, so
// QPainter passes transforms, clips, gradients and patterns through instead
// of emulating them.

#include <QBrush>
#include <QFont>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <QVector>

namespace mosaiq::test {

struct PaintRecord {
    enum Kind {
        State,
        Rects,
        Lines,
        Ellipse,
        Path,
        Polygon,
        Points,
        Pixmap,
        TiledPixmap,
        Image,
        Text,
    };

    Kind kind = State;

    // State: which parts changed (QPaintEngine::DirtyFlags) and the state
    // as it then stood.
    QPaintEngine::DirtyFlags dirty;
    // In force for every record.
    QPen pen;
    QBrush brush;
    QPointF brushOrigin;
    QFont font;
    QTransform transform;
    QPainter::RenderHints hints;
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    bool clipEnabled = false;
    Qt::ClipOperation clipOperation = Qt::NoClip;
    QRegion clipRegion;
    QPainterPath clipPath;
    qreal opacity = 1;

    // Rects and Ellipse: the rectangles. Lines: each line as two points.
    // Polygon and Points: the points. Path: the path.
    QVector<QRectF> rects;
    QPolygonF points;
    QPainterPath path;
    QPaintEngine::PolygonDrawMode polygonMode = QPaintEngine::OddEvenMode;
    // Pixmap, TiledPixmap and Image: target, source (or tiling offset) and
    // the picture's size.
    QRectF target;
    QRectF source;
    QSize pictureSize;
    // Text: the item's position and text.
    QPointF textPosition;
    QString text;
};

class RecordingPaintEngine : public QPaintEngine {
public:
    RecordingPaintEngine();

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawEllipse(const QRectF& rect) override;
    void drawPath(const QPainterPath& path) override;
    void drawPoints(const QPointF* points, int count) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override;
    void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset) override;
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
        Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& position, const QTextItem& item) override;
    Type type() const override;

    const QVector<PaintRecord>& records() const { return m_records; }
    // The draw calls only, without the state changes.
    QVector<PaintRecord> draws() const;
    // The last state change that touched any of the flags; null if none.
    const PaintRecord* lastState(QPaintEngine::DirtyFlags flags) const;
    void clear() { m_records.clear(); }

private:
    PaintRecord& add(PaintRecord::Kind kind);

    PaintRecord m_current;
    QVector<PaintRecord> m_records;
};

} // namespace mosaiq::test
