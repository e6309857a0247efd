// Pictures of the compass drawn offscreen into build/screenshots/: closed,
// opened, turned and mirrored, flat, with the host's flip button and the
// grey one, and while being opened and turned.

#include "CColorProp.h"
#include "CLongProp.h"
#include "CoAnnotationCompass.h"
#include "GXImage.h"
#include "GXTestCanvas.h"
#include "RecordingResource.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Stands in for the host as provider of the flip button, so the bottom row can be drawn with a
// picture that is plainly not the grey one.
class CompassShotResource : public RecordingResource {
public:
    boost::shared_ptr<GXImage> GetFlipButtonImage() override
    {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x30, 0x80, 0xE0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(1, 1, 30, 30);
        // Painting has to end before the pixmap is handed on, as a QPixmap should not be copied
        // while a painter is still active on it.
        p.end();
        return boost::shared_ptr<GXImage>(new GXImage(pixmap));
    }
};

// Neither cast is checked at run time, so pass only objects made by CompassShot. The result is a
// borrowed pointer that lives as long as the CComPtr.
CoAnnotationCompass* CompassOf(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationCompass*>(static_cast<CAnnotationBase*>(object.p));
}

// The position is an offset from where a new compass starts, not a page coordinate, which is why x
// may be negative. The opening is in degrees.
CComPtr<IAnnotation4Base> CompassShot(float x, float y, int opening, float angle, bool flipped)
{
    CComPtr<IAnnotation4Base> object = CoAnnotationCompass::CreateInstance(nullptr);
    object->OffsetBoundingRect(x, y);
    object->PutProperty(CLongProp(PROPERTYID(142), opening));
    object->PutProperty(CLongProp(PROPERTYID(143), flipped ? 1 : 0));
    if (angle != 0)
        object->put_Rotation(angle, nullptr);
    return object;
}

void SaveCompassShot(const QImage& image, const char* name)
{
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(CompassScreenshot, Poses)
{
    // The provider is a global, so it is kept here and put back after the last draw.
    const boost::shared_ptr<IAnnotationResource> saved = pAnnotationResource_G;
    mosaiq::test::GXTestCanvas canvas(1200, 560);
    const RectF page(0, 0, 1200, 560);
    // Grey flip buttons (no provider) in the top row.
    pAnnotationResource_G.reset();
    CComPtr<IAnnotation4Base> closed = CompassShot(-240, 0, 0, 0, false);
    CComPtr<IAnnotation4Base> open = CompassShot(20, 0, 30, 0, false);
    open->PutProperty(CColorProp(PROPERTYID(1), 0x000000FFu));
    CComPtr<IAnnotation4Base> mirrored = CompassShot(420, 0, 45, 20, true);
    for (IAnnotation4Base* c : { closed.p, open.p, mirrored.p })
        ASSERT_EQ(S_OK, c->DrawAnnotation(canvas.gc, page, true, 1));
    // The host's flip button in the bottom row, being turned and opened.
    pAnnotationResource_G.reset(new CompassShotResource);
    CComPtr<IAnnotation4Base> flat = CompassShot(-100, 300, 90, 0, false);
    CComPtr<IAnnotation4Base> turning = CompassShot(520, 300, 40, 330, false);
    CURSORACTION cursor;
    tagINTERACTION_TYPE interaction;
    // The rotation handle: 90 above the hinge.
    PointF handle = CompassOf(turning)->GetHinge();
    handle.Y -= 90;
    // The handle is worked out as if the compass were level, then turned about its centre in
    // place, so that the press lands where the handle is drawn at 330 degrees.
    PointF onPage = handle;
    CompassOf(turning)->TransformAroundPoint(onPage, turning->GetCenterPoint());
    // No button-up follows, so the compass is drawn below with the drag still in progress.
    ASSERT_FALSE(
        CompassOf(turning)->OnLButtonDown(IAnnotation4Base::Context(), onPage, 0, 1, cursor, interaction));
    CComPtr<IAnnotation4Base> opening = CompassShot(780, 300, 25, 0, false);
    // The opening grip: on the pen leg, 40 below the hinge.
    const PointF hinge = CompassOf(opening)->GetHinge();
    const float t = 25 / 57.29578f;
    // This is the point (10, 40) in the leg's own frame, turned by the opening. For 25 degrees, t
    // is about 0.436 and the grip lies about 26 right of and 32 below the hinge. The compass
    // itself is not turned, so no further transform is needed.
    const PointF grip(
        hinge.X + 10 * std::cos(t) + 40 * std::sin(t), hinge.Y - 10 * std::sin(t) + 40 * std::cos(t));
    ASSERT_FALSE(
        CompassOf(opening)->OnLButtonDown(IAnnotation4Base::Context(), grip, 0, 1, cursor, interaction));
    for (IAnnotation4Base* c : { flat.p, turning.p, opening.p })
        ASSERT_EQ(S_OK, c->DrawAnnotation(canvas.gc, page, true, 1));
    pAnnotationResource_G = saved;
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFFu), 20000);
    SaveCompassShot(image, "compass_poses.png");
}

} // namespace
