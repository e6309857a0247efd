// Pictures of the ruler drawn offscreen into build/screenshots/: the four
// grip layouts, both scales and one, imperial on top, turned rulers (labels
// and readout stay upright), a stretched and a long ruler, and the
// highlights of turning and stretching with the host's flip button.

#include "CLongProp.h"
#include "CoAnnotationRuler.h"
#include "GXImage.h"
#include "GXTestCanvas.h"
#include "RecordingResource.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>
#include <tinyxml.h>

namespace {

// A flip button: two arrows on a disc, as a host might give.
class RulerShotResource : public RecordingResource {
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
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(9, 11, 23, 11);
        p.drawLine(9, 21, 23, 21);
        p.drawLine(19, 7, 23, 11);
        p.drawLine(13, 25, 9, 21);
        p.end();
        return boost::shared_ptr<GXImage>(new GXImage(pixmap));
    }
};

struct RulerShotScope {
    RulerShotScope()
        : saved(pAnnotationResource_G)
    {
        pAnnotationResource_G.reset(new RulerShotResource);
    }
    ~RulerShotScope() { pAnnotationResource_G = saved; }
    boost::shared_ptr<IAnnotationResource> saved;
};

CoAnnotationRuler* RulerOf(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationRuler*>(static_cast<CAnnotationBase*>(object.p));
}

CComPtr<IAnnotation4Base> RulerShot(float x, float y, float angle, int layout, bool metric = true)
{
    CComPtr<IAnnotation4Base> object = CoAnnotationRuler::CreateInstance(nullptr, metric);
    object->OffsetBoundingRect(x, y);
    const unsigned int keys[] = { 0, 0x01000035u, 0x01000031u, 0x01000032u, 0x01000034u };
    RulerOf(object)->OnKeyUp(keys[layout], 0);
    if (angle != 0)
        object->put_Rotation(angle, nullptr);
    return object;
}

// The page point of ruler units (u, v) of an unturned ruler.
PointF RulerShotPoint(const CComPtr<IAnnotation4Base>& object, float u, float v)
{
    RectF r;
    object->get_RawPosition(&r);
    const float L = RulerOf(object)->GetLogicalWidth();
    return PointF(r.X + u * r.Width / (L + 20), r.Y + v * r.Height / 80);
}

void SaveRulerShot(const QImage& image, const char* name)
{
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(RulerScreenshot, LayoutsAndScales)
{
    RulerShotScope scope;
    mosaiq::test::GXTestCanvas canvas(1000, 420);
    const RectF page(0, 0, 1000, 420);
    CComPtr<IAnnotation4Base> rulers[] = {
        RulerShot(20, 20, 0, 1),
        RulerShot(20, 110, 0, 2),
        RulerShot(20, 200, 0, 3),
        RulerShot(20, 290, 0, 4),
        RulerShot(510, 20, 0, 3, false),
    };
    // One scale only, as read from an older page.
    CComPtr<IAnnotation4Base> single = RulerShot(510, 110, 0, 3);
    TiXmlDocument document;
    document.Parse(
        "<ruler pointx=\"510\" pointy=\"110\" width=\"465\" height=\"60\" logical-width=\"600\"/>");
    ASSERT_EQ(S_OK, single->LoadFromXML(document.RootElement()));
    // Lengthened by property: the scale keeps its size, the ruler grows.
    CComPtr<IAnnotation4Base> shorter = RulerShot(510, 200, 0, 3);
    shorter->PutProperty(CLongProp(PROPERTYID(141), 400));
    for (IAnnotation4Base* r : rulers)
        ASSERT_EQ(S_OK, r->DrawAnnotation(canvas.gc, page, false, 1));
    single->DrawAnnotation(canvas.gc, page, false, 1);
    shorter->DrawAnnotation(canvas.gc, page, false, 1);
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFFu), 20000);
    SaveRulerShot(image, "ruler_layouts.png");
}

TEST(RulerScreenshot, Turned)
{
    RulerShotScope scope;
    mosaiq::test::GXTestCanvas canvas(900, 900);
    const RectF page(0, 0, 900, 900);
    const float angles[] = { 30, 90, 200.5f, 315 };
    const PointF at[] = { PointF(60, 60), PointF(840, 30), PointF(520, 860), PointF(40, 700) };
    for (int i = 0; i < 4; ++i) {
        CComPtr<IAnnotation4Base> r = RulerShot(at[i].X, at[i].Y, angles[i], 3, i % 2 == 0);
        ASSERT_EQ(S_OK, r->DrawAnnotation(canvas.gc, page, true, 1));
    }
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFFu), 20000);
    SaveRulerShot(image, "ruler_turned.png");
}

TEST(RulerScreenshot, Interactions)
{
    RulerShotScope scope;
    mosaiq::test::GXTestCanvas canvas(1000, 330, 1.0f);
    const RectF page(0, 0, 1000, 330);
    // Turning in layouts 3, 1 and 4, stretching in layout 3, zoomed by 1.
    struct Shot {
        float x, y;
        int layout;
        float u, v;
    };
    const Shot shots[] = { { 20, 20, 3, 300, 10 }, { 510, 20, 1, 300, 30 }, { 20, 120, 4, 30, 40 },
        { 510, 120, 3, 612, 40 }, { 20, 220, 2, 335, 40 } };
    for (const Shot& s : shots) {
        CComPtr<IAnnotation4Base> r = RulerShot(s.x, s.y, 0, s.layout);
        CURSORACTION cursor;
        tagINTERACTION_TYPE interaction;
        ASSERT_FALSE(RulerOf(r)->OnLButtonDown(
            IAnnotation4Base::Context(), RulerShotPoint(r, s.u, s.v), 0, 1, cursor, interaction));
        ASSERT_EQ(S_OK, r->DrawAnnotation(canvas.gc, page, true, 1));
    }
    // A ruler twice as big, for the texts' look.
    CComPtr<IAnnotation4Base> big = RulerShot(510, 220, 0, 3);
    big->put_RawPosition(510, 220, 975, 310, true);
    big->DrawAnnotation(canvas.gc, page, true, 1);
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFFu), 20000);
    SaveRulerShot(image, "ruler_interactions.png");
}

// One ruler at three times the size, unturned and turned, to read its
// labels.
TEST(RulerScreenshot, Close)
{
    RulerShotScope scope;
    mosaiq::test::GXTestCanvas canvas(780, 560, 3.0f);
    const RectF page(0, 0, 260, 187);
    CComPtr<IAnnotation4Base> flat = RulerShot(-10, 5, 0, 3);
    CComPtr<IAnnotation4Base> turned = RulerShot(30, 80, 20, 3);
    ASSERT_EQ(S_OK, flat->DrawAnnotation(canvas.gc, page, false, 3));
    ASSERT_EQ(S_OK, turned->DrawAnnotation(canvas.gc, page, false, 3));
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, 0xFFFFFFFFu), 20000);
    SaveRulerShot(image, "ruler_close.png");
}

} // namespace
