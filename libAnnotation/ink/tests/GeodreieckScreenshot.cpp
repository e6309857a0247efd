// Pictures of the set square drawn offscreen into build/screenshots/: level
// and turned, and one close up where the numbers on the rings, the captions,
// the scale along the edge and the readout in the disc can be checked.

#include "CoAnnotationGeodreieck.h"
#include "GXTestCanvas.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

CComPtr<IAnnotation4Base> GeodreieckShot(float x, float y, float width, float angle)
{
    CComPtr<IAnnotation4Base> object = CoAnnotationGeodreieck::CreateInstance(nullptr, true);
    object->put_RawPosition(x, y, x + width, y + width / 2, true);
    if (angle != 0)
        object->put_Rotation(angle, nullptr);
    return object;
}

void SaveGeodreieckShot(const QImage& image, const char* name)
{
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(GeodreieckScreenshot, LevelAndTurned)
{
    mosaiq::test::GXTestCanvas canvas(1100, 600);
    CComPtr<IAnnotation4Base> level = GeodreieckShot(20, 40, 500, 0);
    CComPtr<IAnnotation4Base> turned = GeodreieckShot(560, 120, 500, 25);
    for (IAnnotation4Base* p : { level.p, turned.p })
        ASSERT_EQ(S_OK, p->DrawAnnotation(canvas.gc, RectF(0, 0, 1100, 600), false, 1));
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFFu), 20000);
    SaveGeodreieckShot(image, "geodreieck_states.png");
}

TEST(GeodreieckScreenshot, CloseUp)
{
    mosaiq::test::GXTestCanvas canvas(1150, 600, 2.5f);
    CComPtr<IAnnotation4Base> object = GeodreieckShot(10, 10, 440, 0);
    ASSERT_EQ(S_OK, object->DrawAnnotation(canvas.gc, RectF(0, 0, 460, 240), true, 2.5f));
    SaveGeodreieckShot(canvas.finish(), "geodreieck_closeup.png");
}

} // namespace
