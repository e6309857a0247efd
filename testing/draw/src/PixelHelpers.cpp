/*
 * Creates test pictures and compares them pixel by pixel. The counting, bounds and map functions
 * all read through pixelAt, so they agree on what a colour is.
 */
#include "PixelHelpers.h"

namespace mosaiq::test {

QImage makeCanvas(int width, int height, QColor background)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    return image;
}

QRgb pixelAt(const QImage& image, int x, int y)
{
    // QImage stores these canvases premultiplied; pixelColor converts back, so callers can compare
    // with plain colours.
    return image.pixelColor(x, y).rgba();
}

int countPixels(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += pixelAt(image, x, y) == color;
    }
    return count;
}

int countInk(const QImage& image, QRgb background)
{
    // Ink is whatever is not background: a 10 by 5 picture with 12 background pixels has 38.
    return image.width() * image.height() - countPixels(image, background);
}

QRect inkBounds(const QImage& image, QRgb background)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (pixelAt(image, x, y) != background)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += pixelAt(a, x, y) != pixelAt(b, x, y);
    }
    return count;
}

QString pixelMap(const QImage& image, QRgb background)
{
    QString map;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            map += pixelAt(image, x, y) == background ? QLatin1Char('.') : QLatin1Char('#');
        map += QLatin1Char('\n');
    }
    return map;
}

} // namespace mosaiq::test
