// Pictures of the protractor drawn offscreen into build/screenshots/: both
// shapes, turned, with rays shown, being turned and resized (both grip
// layouts), with the shape button held, a ray being dragged, a small one,
// and an ejected angle; plus one close up, and the ejected angle under a
// German interface locale.

#include "CoAnnotationProtractor.h"
#include "GXTestCanvas.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

CoAnnotationProtractor* ProtractorOf(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationProtractor*>(static_cast<CAnnotationBase*>(object.p));
}

CComPtr<IAnnotation4Base> ProtractorShot(float x, float y, bool semi, float angle, float width = 400)
{
    CComPtr<IAnnotation4Base> object = CoAnnotationProtractor::CreateInstance(nullptr, semi);
    object->put_RawPosition(x, y, x + width, y + width * (semi ? 216.0f : 400.0f) / 400.0f, true);
    if (angle != 0)
        object->put_Rotation(angle, nullptr);
    return object;
}

// Presses the protractor at its units (u, v), as a user would on the page.
void ProtractorShotPress(const CComPtr<IAnnotation4Base>& object, float u, float v)
{
    CoAnnotationProtractor* tool = ProtractorOf(object);
    RectF r;
    object->get_RawPosition(&r);
    const float k = tool->IsSemiCircle() ? 216.0f : 400.0f;
    PointF p(r.X + (u + 200) * r.Width / 400, r.Y + (200 - v) * r.Height / k);
    tool->TransformAroundPoint(p, object->GetCenterPoint());
    CURSORACTION cursor;
    tagINTERACTION_TYPE interaction;
    ASSERT_FALSE(tool->OnLButtonDown(IAnnotation4Base::Context(), p, 0, 1, cursor, interaction));
}

void SaveProtractorShot(const QImage& image, const char* name)
{
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(ProtractorScreenshot, States)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    mosaiq::test::GXTestCanvas canvas(1460, 1420);
    const RectF page(0, 0, 1460, 1420);

    // Row 1: a semicircle, one turned by 30 with its rays, a full circle.
    CComPtr<IAnnotation4Base> plain = ProtractorShot(20, 20, true, 0);
    CComPtr<IAnnotation4Base> turned = ProtractorShot(500, 60, true, 30);
    ProtractorOf(turned)->SetRays(-30, -120);
    ProtractorOf(turned)->SetRaysShown(true);
    CComPtr<IAnnotation4Base> full = ProtractorShot(1000, 20, false, 0);

    // Row 2: being turned, being resized (full circle), the shape button
    // held.
    CComPtr<IAnnotation4Base> turning = ProtractorShot(20, 500, true, 0);
    ProtractorShotPress(turning, 120, 120);
    CComPtr<IAnnotation4Base> resizing = ProtractorShot(500, 480, false, 0);
    ProtractorShotPress(resizing, -100, -100);
    CComPtr<IAnnotation4Base> button = ProtractorShot(1000, 500, true, 0);
    ProtractorShotPress(button, -100, 2);

    // Row 3: a ray being dragged, grip layout 2, a small one, the ejected
    // angle.
    CComPtr<IAnnotation4Base> dragging = ProtractorShot(20, 960, true, 0);
    ProtractorOf(dragging)->SetRays(-20, -135);
    ProtractorOf(dragging)->SetRaysShown(true);
    {
        const float a = -135 / 57.29578f;
        ProtractorShotPress(dragging, 208 * std::cos(a), -208 * std::sin(a));
    }
    CComPtr<IAnnotation4Base> layout2 = ProtractorShot(500, 960, true, 0);
    ProtractorOf(layout2)->OnKeyUp(0x01000031u, 0);
    ProtractorShotPress(layout2, 100, 100);
    CComPtr<IAnnotation4Base> small = ProtractorShot(960, 1000, true, 0, 160);
    ProtractorOf(small)->SetRays(-60, -150);
    ProtractorOf(small)->SetRaysShown(true);
    CComPtr<IAnnotation4Base> ejected = ProtractorOf(turned)->GetInjectionAnnotation(canvas.gc);
    ASSERT_TRUE(ejected);
    ejected->OffsetBoundingRect(300, 900);

    for (IAnnotation4Base* p : { plain.p, turned.p, full.p, turning.p, resizing.p, button.p, dragging.p,
             layout2.p, small.p, ejected.p })
        ASSERT_EQ(S_OK, p->DrawAnnotation(canvas.gc, page, false, 1));
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFFu), 100000);
    SaveProtractorShot(image, "protractor_states.png");
}

TEST(ProtractorScreenshot, CloseUp)
{
    mosaiq::test::GXTestCanvas canvas(1100, 640, 2.5f);
    CComPtr<IAnnotation4Base> object = ProtractorShot(20, 20, true, 10);
    ProtractorOf(object)->SetRays(-45, -100);
    ProtractorOf(object)->SetRaysShown(true);
    ASSERT_EQ(S_OK, object->DrawAnnotation(canvas.gc, RectF(0, 0, 440, 256), true, 2.5f));
    SaveProtractorShot(canvas.finish(), "protractor_closeup.png");
}

// The ejected angle at twice the size: arc, both arrows and the label
// (not forced: a forced draw greeks the text as in a thumbnail).
TEST(ProtractorScreenshot, EjectedAngle)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    mosaiq::test::GXTestCanvas canvas(1000, 720, 2);
    CComPtr<IAnnotation4Base> object = ProtractorShot(-300, 20, true, 0);
    ProtractorOf(object)->SetRays(-20, -135);
    CComPtr<IAnnotation4Base> ejected = ProtractorOf(object)->GetInjectionAnnotation(canvas.gc);
    ASSERT_TRUE(ejected);
    ProtractorOf(object)->SetRays(-135, -20);
    CComPtr<IAnnotation4Base> reflex = ProtractorOf(object)->GetInjectionAnnotation(canvas.gc);
    ASSERT_TRUE(reflex);
    reflex->OffsetBoundingRect(250, 0);
    for (IAnnotation4Base* p : { ejected.p, reflex.p })
        ASSERT_EQ(S_OK, p->DrawAnnotation(canvas.gc, RectF(0, 0, 500, 360), false, 2));
    SaveProtractorShot(canvas.finish(), "protractor_ejected.png");
}

} // namespace
