#pragma once

// Pixel checks for pictures drawn with antialiasing off, where every pixel
// is either the background or exactly the colour painted.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>

namespace mosaiq::test {

// A premultiplied ARGB picture filled with the background.
QImage makeCanvas(int width, int height, QColor background = Qt::white);

// The pixel as a non-premultiplied ARGB value.
QRgb pixelAt(const QImage& image, int x, int y);

// The number of pixels of exactly that colour (non-premultiplied ARGB).
int countPixels(const QImage& image, QRgb color);
// The number of pixels that differ from the background.
int countInk(const QImage& image, QRgb background);
// The smallest rectangle holding every pixel that differs from the
// background; a null rectangle when there is none.
QRect inkBounds(const QImage& image, QRgb background);
// The number of pixels in which the two pictures differ; -1 when their
// sizes differ.
int differingPixels(const QImage& a, const QImage& b);

// A row-by-row map for failure messages: '.' for the background, '#' for
// anything else.
QString pixelMap(const QImage& image, QRgb background);

} // namespace mosaiq::test
