/*
 * Checks the paint recording and the pixel helpers with small drawings whose results can be
 * counted by hand. The first test changes painter state between two draws and expects each record
 * to hold the state of its own moment; the second fills a rectangle on a canvas and reads it back.
 */
#include "RecordingPaintDevice.h"
#include "PixelHelpers.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace mosaiq::test;

TEST(RecordingPaintDeviceTest, RecordsDrawsWithTheStateInForce)
{
    RecordingPaintDevice device(QSize(50, 40));
    {
        // The inner scope ends the painter, and with it the recording, before the log is read.
        QPainter painter(&device);
        painter.translate(5, 6);
        painter.setPen(QPen(Qt::red, 3));
        painter.setClipRect(QRect(1, 2, 10, 20));
        painter.drawRect(QRectF(0, 0, 8, 9));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawLine(QLineF(1, 1, 4, 4));
    }
    const QVector<PaintRecord> draws = device.engine().draws();
    ASSERT_EQ(draws.size(), 2);

    const PaintRecord& rect = draws[0];
    EXPECT_EQ(rect.kind, PaintRecord::Rects);
    // The rectangle keeps its own coordinates; the shift by (5, 6) shows only in the transform.
    EXPECT_EQ(rect.rects, QVector<QRectF>({ QRectF(0, 0, 8, 9) }));
    EXPECT_EQ(rect.transform, QTransform::fromTranslate(5, 6));
    EXPECT_EQ(rect.pen.color(), QColor(Qt::red));
    EXPECT_EQ(rect.pen.widthF(), 3);
    EXPECT_TRUE(rect.clipEnabled);
    EXPECT_FALSE(rect.hints.testFlag(QPainter::Antialiasing));

    const PaintRecord& line = draws[1];
    EXPECT_EQ(line.kind, PaintRecord::Lines);
    EXPECT_EQ(line.points, QPolygonF(QVector<QPointF>({ QPointF(1, 1), QPointF(4, 4) })));
    EXPECT_TRUE(line.hints.testFlag(QPainter::Antialiasing));
    ASSERT_NE(device.engine().lastState(QPaintEngine::DirtyHints), nullptr);
}

TEST(RecordingPaintDeviceTest, PixelHelpers)
{
    QImage canvas = makeCanvas(6, 4);
    {
        QPainter painter(&canvas);
        painter.fillRect(QRect(1, 1, 3, 2), QColor(10, 20, 30));
    }
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(pixelAt(canvas, 1, 1), qRgb(10, 20, 30));
    // The fill is 3 wide and 2 high, hence 6 pixels.
    EXPECT_EQ(countPixels(canvas, qRgb(10, 20, 30)), 6);
    EXPECT_EQ(countInk(canvas, white), 6);
    EXPECT_EQ(inkBounds(canvas, white), QRect(1, 1, 3, 2));
    EXPECT_EQ(pixelMap(canvas, white), QString("......\n.###..\n.###..\n......\n"));
    EXPECT_EQ(differingPixels(canvas, makeCanvas(6, 4)), 6);
    // Canvases of different sizes give -1 instead of a count.
    EXPECT_EQ(differingPixels(canvas, makeCanvas(6, 5)), -1);
    EXPECT_TRUE(inkBounds(makeCanvas(3, 3), white).isNull());
}
