/*
 * Checks the shape annotation through its C++ methods: properties, fill style, position, point
 * lists, path data and drawn pixels. PolygonShape builds a polygon from points and ReadShape
 * builds a shape from an XML element; both return the concrete class, so tests can look at state
 * that the annotation interface does not show. The table tests build what they check anew in each
 * row, so nothing carries over from the row before. Brush identifiers come from state in
 * GXBrushHelper that all shapes share, which is why the fixture begins a document before each
 * test.
 */
#include "CoAnnotationShape.h"

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CFloatProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "GXBrushHelper.h"
#include "GXTestCanvas.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using mosaiq::test::pixelAt;

namespace {

// Appends to the array without clearing it, so a caller that wants exactly this list has to pass
// an empty array.
void ShapePoints(CAtlArray<PointF>& points, std::initializer_list<PointF> list)
{
    for (const PointF& p : list)
        points.Add(p);
}

// The size assertion leaves this helper before the loop could index past the shorter list. It ends
// only the helper, not the calling test. The index streamed into each comparison tells which point
// was off.
void ExpectPoints(const std::vector<PointF>& expected, const CAtlArray<PointF>& actual)
{
    ASSERT_EQ(expected.size(), actual.GetCount());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i].X, actual[i].X, 0.001f) << i;
        EXPECT_NEAR(expected[i].Y, actual[i].Y, 0.001f) << i;
    }
}

// A polygon shape with the one outline given, placed at its points' box.
std::unique_ptr<CoAnnotationShape> PolygonShape(std::initializer_list<PointF> points)
{
    // The shape is built directly, without the factory, so no registration is needed before this
    // helper is called.
    std::unique_ptr<CoAnnotationShape> shape(new CoAnnotationShape(nullptr));
    CAtlArray<PointF> list;
    ShapePoints(list, points);
    // The result code is not looked at here. The points also go through the shape's own clean-up,
    // so what is stored can differ from the list given, for example in its direction.
    shape->InitializeAnnotationFromVectorList(list);
    return shape;
}

// Builds a shape from one XML element without the factory and returns null when the text has no
// root element or the shape refuses it. Callers assert the pointer before using it.
std::unique_ptr<CoAnnotationShape> ReadShape(const char* xml)
{
    std::unique_ptr<CoAnnotationShape> shape(new CoAnnotationShape(nullptr));
    TiXmlDocument document;
    document.Parse(xml);
    // The root is tested first because LoadFromXML is handed the pointer as it is. The document is
    // destroyed on return, so the shape must have copied what it needs by then.
    if (!document.RootElement() || FAILED(shape->LoadFromXML(document.RootElement())))
        return nullptr;
    return shape;
}

class CoAnnotationShapeTest : public testing::Test {
protected:
    // Starts the brush bookkeeping anew, so that identifiers read or handed out in one test do not
    // decide which ones the next test gets.
    void SetUp() override { GXBrushHelper::BeginDocument(); }
};

TEST_F(CoAnnotationShapeTest, TheFactoryMakesAnEmptyPolygon)
{
    // The factory is asked for the object by type number, so the ink types have to be registered
    // with it first.
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_SHAPE, made->GetAnnotationType());
    // A static_cast does not check anything at run time; the type comparison above is what shows
    // that the object really is a shape.
    CoAnnotationShape* shape = static_cast<CoAnnotationShape*>(made.p);
    EXPECT_EQ(CoAnnotationShape::KindPolygon, shape->GetKind());
    EXPECT_EQ(3, shape->GetShapeName());
    EXPECT_EQ(0, shape->GetOutlineCount());
    EXPECT_EQ(GXBrushConfigure::Transparent, shape->GetFillStyle().GetActiveBrushType());
    // The default scale, 1/30 as a float. The same number stays in place when a stored scale is
    // rejected.
    EXPECT_FLOAT_EQ(0.033333335f, shape->GetSideLengthScale());
    // The record starts at -1, so a get that reported success without writing a value would not
    // pass for kind 1.
    CLongProp kind(PROPERTYID(49), -1);
    EXPECT_EQ(S_OK, made->GetProperty(&kind));
    EXPECT_EQ(1, kind.m_Value);

    // Without outlines: nothing drawn, nothing to redraw, no points, and
    // hit tests as any object.
    inktest::RecordedContext recorded;
    EXPECT_EQ(S_OK, made->DrawAnnotation(recorded.gc, RectF(0, 0, 400, 400), true, 1));
    // Drawing may still touch the painter's state, such as saving it or setting a transform. What
    // must not appear is a record of any other kind, since that would be paint.
    for (const mosaiq::test::PaintRecord& r : recorded.device.engine().draws())
        EXPECT_EQ(mosaiq::test::PaintRecord::State, r.kind);
    const RectF redraw = made->get_RedrawRectF(false);
    EXPECT_EQ(0, redraw.Width);
    EXPECT_EQ(0, redraw.Height);
    CAtlArray<tagPenPointF> points;
    // Having no points is a valid answer: success with an empty list, not an error code.
    EXPECT_EQ(S_OK, made->GetAnnotationAsVectorList(true, points, false));
    EXPECT_EQ(0u, points.GetCount());
    CAtlString target;
    CComPtr<IAnnotation4Base> box = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    // The qualified call goes around the virtual override and asks the line base class itself. A
    // second new shape gives the reference answer, so the test holds whatever the base returns for
    // this point.
    EXPECT_EQ(made->HitTestBody(PointF(10, 10), 1, HITTEST_BODY),
        static_cast<CoAnnotationShape*>(box.p)->CAnnotationLinebased::HitTestBody(
            PointF(10, 10), 1, HITTEST_BODY));
}

// Which puts drop the cached fill brushes.
TEST_F(CoAnnotationShapeTest, PropertyPutsAndTheBrushCache)
{
    // The identifier 77 is one the new polygon does not hold, so putting this style really
    // replaces the fill instead of being taken as the same style again.
    GXBrushConfigure hatch;
    hatch.m_BrushType = GXBrushConfigure::Hatch;
    hatch.m_ID = 77;
    // One property record to put, and whether the put must empty the brush cache. Holding the
    // record by its base class lets rows use different property types.
    struct Case {
        const char* name;
        std::shared_ptr<CAnnProp> record;
        bool drops;
    };
    // The first nine rows change how the fill is painted, so brushes built earlier would be out of
    // date. The last seven concern marks, limits, labels or saving and must leave the cache alone,
    // so that it is not rebuilt for nothing.
    const Case cases[] = {
        { "2 fill colour", std::make_shared<CColorProp>(PROPERTYID(2), 0x0000FF00u), true },
        { "4 opacity", std::make_shared<CLongProp>(PROPERTYID(4), 100), true },
        { "35 PicFill", std::make_shared<CBoolProp>(PROPERTYID(35), true), true },
        { "53 hatch", std::make_shared<CBoolProp>(PROPERTYID(53), true), true },
        { "54 hatch from PicFill", std::make_shared<CBoolProp>(PROPERTYID(54), true), true },
        { "55 hatch by colour", std::make_shared<CColorProp>(PROPERTYID(55), 0u), true },
        { "56 hatch from selection", std::make_shared<CBoolProp>(PROPERTYID(56), true), true },
        { "81 fill style", std::make_shared<CBrushConfigureProp>(hatch), true },
        { "172 fill type", std::make_shared<CLongProp>(PROPERTYID(172), 0), true },
        { "52 selection mark", std::make_shared<CBoolProp>(PROPERTYID(52), true), false },
        { "58 hatch on save", std::make_shared<CBoolProp>(PROPERTYID(58), true), false },
        { "116", std::make_shared<CLongProp>(PROPERTYID(116), 1), false },
        { "144 marker", std::make_shared<CBoolProp>(PROPERTYID(144), true), false },
        { "145 constrain", std::make_shared<CBoolProp>(PROPERTYID(145), true), false },
        { "146 free polygon", std::make_shared<CBoolProp>(PROPERTYID(146), true), false },
        { "147 label", std::make_shared<CStringProp>(PROPERTYID(147), CAtlString(L"3")), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shape for each row: once a put has dropped the cache, a later row could no longer
        // tell whether its own put did so.
        std::unique_ptr<CoAnnotationShape> shape = PolygonShape({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
        shape->UpdateCachedFillBrushes();
        // Without a filled cache to begin with, the rows that expect a drop would pass even if the
        // put did nothing.
        ASSERT_TRUE(shape->HasCachedFillBrushes());
        EXPECT_EQ(S_OK, shape->PutProperty(*c.record));
        EXPECT_EQ(!c.drops, shape->HasCachedFillBrushes());
        // The same value reads back where the shape answers it.
        std::unique_ptr<CAnnProp> back(c.record->Clone());
        // The clone starts out with the right value. It is invalidated first, because otherwise a
        // get that wrote nothing would still compare equal.
        back->SetInvalidValue();
        // Compares only where the get is answered, and leaves out codes 2 and 4 as well as 58, 81,
        // 116 and 172. Codes 2, 4 and 81 have their own read-back checks in the tests below.
        if (SUCCEEDED(shape->GetProperty(back.get())) && int(c.record->m_ID) >= 35
            && int(c.record->m_ID) != 58 && int(c.record->m_ID) != 116 && int(c.record->m_ID) != 172
            && int(c.record->m_ID) != 81) {
            EXPECT_TRUE(back->IsEqual(*c.record));
        }
    }
}

TEST_F(CoAnnotationShapeTest, PropertyGets)
{
    // The angles have fractions on purpose: a sweep of 120.9 reads back as 120, so the fraction is
    // cut off and not rounded to 121.
    std::unique_ptr<CoAnnotationShape> arc
        = ReadShape("<arc start-angle=\"10.7\" sweep-angle=\"120.9\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
                    "ellipsRectWidth=\"100\" ellipsRectHeight=\"100\" shapename=\"4\" stroke-width=\"1\"/>");
    ASSERT_TRUE(arc);
    CFloatProp sweep(PROPERTYID(140), 0);
    EXPECT_EQ(S_OK, arc->GetProperty(&sweep));
    EXPECT_FLOAT_EQ(120, sweep.m_Value);
    CLongProp kind(PROPERTYID(49), 0);
    EXPECT_EQ(S_OK, arc->GetProperty(&kind));
    // Property 49 gives the kind as its enumerator value. The record starts at 0, which is not the
    // arc's value if the get works.
    EXPECT_EQ(CoAnnotationShape::KindArc, kind.m_Value);
    CLongProp name(PROPERTYID(148), 0);
    EXPECT_EQ(S_OK, arc->GetProperty(&name));
    EXPECT_EQ(4, name.m_Value);
    CLongProp cap(PROPERTYID(19), 0);
    // A property the shape does not answer gives E_NOTIMPL, so a caller can tell this apart from a
    // value of zero or an empty string.
    EXPECT_EQ(E_NOTIMPL, arc->GetProperty(&cap));
    CStringProp picture(PROPERTYID(82), CAtlString());
    EXPECT_EQ(E_NOTIMPL, arc->GetProperty(&picture));

    // Opacity reads from the fill's alpha.
    arc->PutProperty(CLongProp(PROPERTYID(4), 90));
    // The number is stored unchanged in the fill style, 90 as 90. Opacity therefore has one home,
    // and the get below reads it from there.
    EXPECT_EQ(90, arc->GetFillStyle().m_Transparency);
    CLongProp opacity(PROPERTYID(4), 0);
    EXPECT_EQ(S_OK, arc->GetProperty(&opacity));
    EXPECT_EQ(90, opacity.m_Value);

    // The fill style is copied out unless the record already holds it.
    CBrushConfigureProp style;
    EXPECT_EQ(S_OK, arc->GetProperty(&style));
    // Compared through IsSame, so the whole style is checked and not just its identifier.
    EXPECT_TRUE(style.m_Value.IsSame(arc->GetFillStyle()));
}

// An identifier must stand for one set of fill settings, because saved shapes refer to a gradient
// or hatch definition by its number. These steps follow one shape through a new, a changed and an
// unchanged style.
TEST_F(CoAnnotationShapeTest, FillStyleIdentifierRules)
{
    std::unique_ptr<CoAnnotationShape> shape = PolygonShape({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    // Set before the style is put, to show below that the shape's opacity of 200 outlives a change
    // of fill.
    shape->PutProperty(CLongProp(PROPERTYID(4), 200));
    GXBrushConfigure gradient;
    gradient.m_BrushType = GXBrushConfigure::LinearGradient;
    gradient.m_ID = 30;
    // Red to begin with; the next step changes only this colour and keeps identifier 30.
    gradient.m_LinearGradientBrush.m_Color1 = Color(0xFFFF0000u);

    // Another identifier: taken whole, with it.
    ASSERT_EQ(S_OK, shape->PutProperty(CBrushConfigureProp(gradient)));
    EXPECT_EQ(30, shape->GetFillStyle().m_ID);
    EXPECT_EQ(GXBrushConfigure::LinearGradient, shape->GetFillStyle().GetActiveBrushType());
    // The put takes over the gradient and its identifier, but not its opacity: the shape keeps the
    // 200 set earlier.
    EXPECT_EQ(200, shape->GetFillStyle().m_Transparency);

    // The same identifier with other settings: a new identifier.
    gradient.m_LinearGradientBrush.m_Color1 = Color(0xFF00FF00u);
    ASSERT_EQ(S_OK, shape->PutProperty(CBrushConfigureProp(gradient)));
    // The new number is kept to compare with after the third put. Its exact value depends on the
    // shared counter, so the checks ask only that it is positive and not 30.
    const int renamed = shape->GetFillStyle().m_ID;
    EXPECT_NE(30, renamed);
    EXPECT_GT(renamed, 0);
    EXPECT_EQ(Color(0xFF00FF00u).GetValue(), shape->GetFillStyle().m_LinearGradientBrush.m_Color1.GetValue());

    // The same style again: nothing changes.
    GXBrushConfigure same = shape->GetFillStyle();
    ASSERT_EQ(S_OK, shape->PutProperty(CBrushConfigureProp(same)));
    // If an identical style also got a new number, each repeated put would leave another needless
    // definition behind.
    EXPECT_EQ(renamed, shape->GetFillStyle().m_ID);
}

// The older colour property holds a COLORREF, with red in the lowest byte, while the style holds
// ARGB. So 0xFF102030 reads as 0x00302010. The value 0xFFFFFFFF means that there is no plain
// colour to report.
TEST_F(CoAnnotationShapeTest, LegacyFillColour)
{
    // The colour is placed in the solid brush even in the rows for no fill and gradient, to show
    // that it is ignored unless the active kind is solid.
    struct Case {
        const char* name;
        int type;
        uint32_t argb;
        long opacity;
        uint32_t expected;
    };
    // Among the solid rows, only one gives the no-colour value: white, with alpha 255 in the
    // colour itself, on opacity 0. White with alpha 0x80 still reads as 0x00FFFFFF, and red on
    // opacity 0 still reads as red.
    const Case cases[] = {
        { "solid", GXBrushConfigure::Solid, 0xFF102030u, 255, 0x00302010u },
        { "solid half transparent on an invisible object", GXBrushConfigure::Solid, 0x80FFFFFFu, 0,
            0x00FFFFFFu },
        { "opaque white on an invisible object", GXBrushConfigure::Solid, 0xFFFFFFFFu, 0, 0xFFFFFFFFu },
        { "opaque red on an invisible object", GXBrushConfigure::Solid, 0xFFFF0000u, 0, 0x000000FFu },
        { "no fill", GXBrushConfigure::Transparent, 0xFF102030u, 255, 0xFFFFFFFFu },
        { "gradient", GXBrushConfigure::LinearGradient, 0xFF102030u, 255, 0xFFFFFFFFu },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CoAnnotationShape> shape = PolygonShape({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
        GXBrushConfigure style;
        style.m_BrushType = c.type;
        style.m_ID = 3;
        style.m_SolidBrush.m_Color = Color(c.argb);
        shape->PutProperty(CBrushConfigureProp(style));
        // Putting the opacity does not rewrite the alpha inside the solid colour. If it did, the
        // two white rows would both end with alpha 0 and could not give different answers.
        shape->PutProperty(CLongProp(PROPERTYID(4), c.opacity));
        // The put above set the colour's alpha only through the style.
        EXPECT_EQ(c.expected, shape->GetLegacyFillCOLORREF());
    }

    // Setting: the same colour keeps the identifier and takes the opacity
    // as alpha; another colour takes a new identifier; the kind stays.
    std::unique_ptr<CoAnnotationShape> shape = PolygonShape({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    // Opaque blue under identifier 12, the starting point for both colour puts below.
    GXBrushConfigure solid;
    solid.m_BrushType = GXBrushConfigure::Solid;
    solid.m_ID = 12;
    solid.m_SolidBrush.m_Color = Color(0xFF0000FFu);
    shape->PutProperty(CBrushConfigureProp(solid));
    shape->PutProperty(CLongProp(PROPERTYID(4), 128));
    // 0x00FF0000 is blue in COLORREF order, the colour already held. The identifier stays 12, and
    // the alpha goes from 255 to the shape's opacity of 128.
    shape->PutProperty(CColorProp(PROPERTYID(2), 0x00FF0000u));
    EXPECT_EQ(12, shape->GetFillStyle().m_ID);
    EXPECT_EQ(128, shape->GetFillStyle().m_SolidBrush.m_Color.GetA());
    // 0x000000FF is red, a different colour, so 12 may no longer be used for it. The stored colour
    // becomes alpha 128 with red 255.
    shape->PutProperty(CColorProp(PROPERTYID(2), 0x000000FFu));
    EXPECT_NE(12, shape->GetFillStyle().m_ID);
    EXPECT_EQ(Color(128, 255, 0, 0).GetValue(), shape->GetFillStyle().m_SolidBrush.m_Color.GetValue());
    CColorProp read(PROPERTYID(2), 0);
    EXPECT_EQ(S_OK, shape->GetProperty(&read));
    EXPECT_EQ(0x000000FFu, read.m_Value);
    // This getter keeps the alpha that a COLORREF has no room for.
    EXPECT_EQ(Color(128, 255, 0, 0).GetValue(), shape->GetLegacyFillColor().GetValue());

    // A fill of none keeps its kind when a colour is set.
    std::unique_ptr<CoAnnotationShape> empty = PolygonShape({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    empty->PutProperty(CColorProp(PROPERTYID(2), 0x00000080u));
    EXPECT_EQ(GXBrushConfigure::Transparent, empty->GetFillStyle().GetActiveBrushType());
    // The kind is still no fill, so the getter answers opaque white and the colour just put does
    // not show.
    EXPECT_EQ(Color(255, 255, 255, 255).GetValue(), empty->GetLegacyFillColor().GetValue());
}

// Toggles every display switch once on shapes with different names. Each switch starts off, so one
// toggle turns it on where the name permits it.
TEST_F(CoAnnotationShapeTest, DisplaySwitches)
{
    for (long name : { 0L, 3L, 4L, 8L, 9L, 12L }) {
        SCOPED_TRACE(name);
        std::unique_ptr<CoAnnotationShape> shape = PolygonShape({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
        shape->SetShapeName(name);
        // Of the names tried, just 3 and 9 permit the vertex, angle and side-length displays. For
        // the others the toggle has no effect and the switch stays off.
        const bool allowed = name == 3 || name == 9;
        EXPECT_EQ(allowed, shape->IsVertexDisplayAllowed());
        shape->ToggleVertexDisplay();
        shape->ToggleInteriorAngleDisplay();
        shape->ToggleSideLengthsDisplay();
        shape->ToggleVertexPointDisplay();
        EXPECT_EQ(allowed, shape->IsVertexDisplayEnabled());
        EXPECT_EQ(allowed, shape->IsInterialAngleDisplayEnabled());
        EXPECT_EQ(allowed, shape->IsSideLengthsDisplayEnabled());
        // The vertex point switch does not depend on the name, so it is on for all of them.
        EXPECT_TRUE(shape->IsVertexPointDisplayEnabled());
    }
}

TEST_F(CoAnnotationShapeTest, PointsMapIntoTheRectangle)
{
    std::unique_ptr<CoAnnotationShape> shape = PolygonShape({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    // The four numbers are left, top, right and bottom, so the rectangle is 20 wide and 40 high.
    // The outline itself keeps its raw 10 by 10 points.
    shape->put_RawPosition(100, 100, 120, 140, true);
    // The arguments are the outline, the point, whether to turn it and whether to leave it raw.
    // Raw (10, 10) is scaled by 2 and 4 and moved by 100, which gives (120, 140).
    const PointF mapped = shape->GetPoint(0, 2, false, false);
    EXPECT_FLOAT_EQ(120, mapped.X);
    EXPECT_FLOAT_EQ(140, mapped.Y);
    const PointF raw = shape->GetPoint(0, 2, false, true);
    EXPECT_FLOAT_EQ(10, raw.X);
    EXPECT_FLOAT_EQ(10, raw.Y);
    // Turned a quarter about the centre (110, 120).
    shape->put_Rotation(90, nullptr);
    // The mapped point lies (10, 20) from the centre. A quarter turn makes that (-20, 10), hence
    // (90, 130).
    const PointF turned = shape->GetPoint(0, 2, true, false);
    EXPECT_NEAR(90, turned.X, 0.001f);
    EXPECT_NEAR(130, turned.Y, 0.001f);
    // There is one outline with four points, so outline 1 and point 4 are each the first index
    // past the end. Both throw instead of reading beyond the arrays.
    EXPECT_THROW(shape->GetPoint(1, 0, false, false), std::out_of_range);
    EXPECT_THROW(shape->GetPoint(0, 4, false, false), std::out_of_range);

    // A flat outline: the missing factor is left out.
    std::unique_ptr<CoAnnotationShape> flat = PolygonShape({ { 0, 5 }, { 10, 5 } });
    // The outline has no height, so a vertical factor would mean dividing by zero. The x of 10 is
    // scaled by 2 to 20, while y is just the top edge plus an offset of 0.
    flat->put_RawPosition(0, 0, 20, 8, true);
    EXPECT_FLOAT_EQ(20, flat->GetPoint(0, 1, false, false).X);
    EXPECT_FLOAT_EQ(0, flat->GetPoint(0, 1, false, false).Y);
}

TEST_F(CoAnnotationShapeTest, Positioning)
{
    // The rotation point keeps its place relative to the rectangle.
    std::unique_ptr<CoAnnotationShape> shape = PolygonShape({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } });
    shape->put_RawPosition(0, 0, 100, 100, true);
    // A quarter of the way across and half of the way down the 100 by 100 rectangle.
    shape->PutAnnotationRotationPoint(PointF(25, 50));
    shape->put_RawPosition(100, 0, 300, 50, true);
    // The new rectangle runs from 100 to 300 and from 0 to 50, so the same fractions give 100 +
    // 0.25 * 200 = 150 and 0.5 * 50 = 25.
    EXPECT_FLOAT_EQ(150, shape->GetAnnotationRotationPoint().X);
    EXPECT_FLOAT_EQ(25, shape->GetAnnotationRotationPoint().Y);

    // A circle with its marker on keeps its rectangle.
    std::unique_ptr<CoAnnotationShape> circle
        = ReadShape("<ellipse cx=\"50\" cy=\"50\" rx=\"10\" ry=\"10\" shapename=\"0\" stroke-width=\"1\"/>");
    ASSERT_TRUE(circle);
    circle->PutProperty(CBoolProp(PROPERTYID(144), true));
    // Ignored while property 144 is set: the box stays at 50 - 10 = 40 with a width of 20.
    circle->put_RawPosition(0, 0, 500, 500, true);
    RectF r;
    circle->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(40, r.X);
    EXPECT_FLOAT_EQ(20, r.Width);
    circle->PutProperty(CBoolProp(PROPERTYID(144), false));
    // The same call again, now with the marker off, shows that the marker alone held the
    // rectangle.
    circle->put_RawPosition(0, 0, 500, 500, true);
    circle->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(500, r.Width);

    // An arc moves with its pie.
    std::unique_ptr<CoAnnotationShape> arc
        = ReadShape("<arc start-angle=\"0\" sweep-angle=\"90\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
                    "ellipsRectWidth=\"100\" ellipsRectHeight=\"100\" stroke-width=\"1\"/>");
    ASSERT_TRUE(arc);
    // The arc's box and the ellipse it is cut from are stored separately, so both have to move.
    // Otherwise the next calculation from the ellipse would put the arc back.
    arc->OffsetBoundingRect(5, 7);
    EXPECT_FLOAT_EQ(5, arc->GetPie()->m_EllipseRect.X);
    arc->get_RawPosition(&r);
    // A sweep from 0 to 90 degrees covers the lower right quarter, whose box starts at (50, 50).
    // Moved by (5, 7), it starts at (55, 57).
    EXPECT_FLOAT_EQ(55, r.X);
    EXPECT_FLOAT_EQ(57, r.Y);

    // Dragging the resize handle clears the division label.
    shape->PutProperty(CStringProp(PROPERTYID(147), CAtlString(L"4")));
    // Turning leaves the proportions as they are, so the label survives this drag and goes only
    // with the resize that follows.
    shape->PositionHandle(HITTEST_ROTATE, 1, 10, 10, false, nullptr, nullptr);
    EXPECT_EQ(CAtlString(L"4"), shape->GetDivisionLabel());
    shape->PositionHandle(HITTEST_RESIZE, 1, 300, 300, false, nullptr, nullptr);
    EXPECT_TRUE(shape->GetDivisionLabel().IsEmpty());

    // The selection rectangle: half the stroke and the margin.
    shape->PutProperty(CLongProp(PROPERTYID(3), 4));
    RectF s(10, 10, 20, 20);
    shape->AdjustBoundingRectToSelectionRect(s, 1);
    // With a stroke of 4 the rectangle grows by 7 on each side, 2 for half the stroke and 5 for
    // the margin: 10 - 7 = 3, and 20 + 14 = 34.
    EXPECT_FLOAT_EQ(3, s.X);
    EXPECT_FLOAT_EQ(34, s.Width);
    // The reverse call must take off exactly what was added, or a shape would creep each time its
    // selection is converted back.
    shape->AdjustSelectionRectToBoundingRect(s, 1);
    EXPECT_FLOAT_EQ(10, s.X);
    EXPECT_FLOAT_EQ(20, s.Width);
}

TEST_F(CoAnnotationShapeTest, VectorLists)
{
    // Counter-clockwise in, clockwise kept.
    std::unique_ptr<CoAnnotationShape> polygon = PolygonShape({ { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 } });
    CAtlArray<tagPenPointF> out;
    EXPECT_EQ(S_OK, polygon->GetAnnotationAsVectorList(false, out, false));
    // The points were reversed on the way in, so the list now starts with the last point given,
    // (10, 0).
    ASSERT_EQ(4u, out.GetCount());
    EXPECT_FLOAT_EQ(10, out[0].x);
    EXPECT_FLOAT_EQ(0, out[0].y);
    EXPECT_EQ(1, out[0].connected);
    EXPECT_EQ(-1, out[0].extra);
    RectF r;
    polygon->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(10, r.Width);

    std::unique_ptr<CoAnnotationShape> ellipse
        = ReadShape("<ellipse cx=\"50\" cy=\"50\" rx=\"10\" ry=\"20\" stroke-width=\"1\"/>");
    ASSERT_TRUE(ellipse);
    CAtlArray<PointF> one;
    ShapePoints(one, { { 1, 1 } });
    // An ellipse needs two opposite corners. One point is refused, and the box from the XML,
    // starting at 50 - 10 = 40, stays as it was.
    EXPECT_EQ(E_INVALIDARG, ellipse->InitializeAnnotationFromVectorList(one));
    ellipse->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(40, r.X);
    CAtlArray<PointF> two;
    // The corners come in reverse order on purpose: the shape sorts them, so the box starts at
    // (10, 20) and has a positive width of 20.
    ShapePoints(two, { { 30, 40 }, { 10, 20 } });
    EXPECT_EQ(S_OK, ellipse->InitializeAnnotationFromVectorList(two));
    ellipse->get_RawPosition(&r);
    EXPECT_FLOAT_EQ(10, r.X);
    EXPECT_FLOAT_EQ(20, r.Y);
    EXPECT_FLOAT_EQ(20, r.Width);
    // Emptied between calls, so that the counts and indexes below describe the latest call alone.
    out.RemoveAll();
    EXPECT_EQ(S_OK, ellipse->GetAnnotationAsVectorList(false, out, false));
    ASSERT_EQ(2u, out.GetCount());
    EXPECT_FLOAT_EQ(30, out[1].x);
    EXPECT_FLOAT_EQ(40, out[1].y);
    out.RemoveAll();
    // Half a turn about the centre (20, 30) swaps the corners, so the first point becomes (30,
    // 40). The first argument of the call below asks for turned points.
    ellipse->put_Rotation(180, nullptr);
    EXPECT_EQ(S_OK, ellipse->GetAnnotationAsVectorList(true, out, false));
    EXPECT_NEAR(30, out[0].x, 0.001f);
    EXPECT_NEAR(40, out[0].y, 0.001f);

    std::unique_ptr<CoAnnotationShape> arc
        = ReadShape("<arc start-angle=\"0\" sweep-angle=\"90\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
                    "ellipsRectWidth=\"100\" ellipsRectHeight=\"100\" stroke-width=\"1\"/>");
    ASSERT_TRUE(arc);
    out.RemoveAll();
    // An arc has no list form: reading succeeds with no points, and setting is refused without
    // changing the kind.
    EXPECT_EQ(S_OK, arc->GetAnnotationAsVectorList(true, out, false));
    EXPECT_EQ(0u, out.GetCount());
    EXPECT_EQ(E_NOTIMPL, arc->InitializeAnnotationFromVectorList(two));
    EXPECT_EQ(CoAnnotationShape::KindArc, arc->GetKind());

    // In free-polygon mode the points are the clicks so far.
    std::unique_ptr<CoAnnotationShape> free(new CoAnnotationShape(nullptr));
    // The mode has to be set before the points arrive, because it decides whether the list is read
    // as clicks or as a finished polygon.
    free->PutProperty(CBoolProp(PROPERTYID(146), true));
    CAtlArray<PointF> clicks;
    ShapePoints(clicks, { { 0, 0 }, { 100, 0 } });
    EXPECT_EQ(S_OK, free->InitializeAnnotationFromVectorList(clicks));
    EXPECT_EQ(2, free->GetOutlinePointCount(0));
}

// The clean-up is a static method that rewrites the array it is given, so it can be tested without
// a shape.
TEST_F(CoAnnotationShapeTest, OutlineNormalForm)
{
    struct Case {
        const char* name;
        std::vector<PointF> in;
        std::vector<PointF> out;
    };
    // The dot is the mean of the tiny points: (1 + 1.05 + 1.05) / 3 = 1.0333 and (1 + 1 + 1.09) /
    // 3 = 1.03. Collinear points keep just the pair farthest apart. Clockwise is meant as seen on
    // the screen, with y growing downwards, and reversing turns the whole list round, first point
    // included.
    const Case cases[] = {
        { "empty", {}, {} },
        { "tiny becomes one dot", { { 1, 1 }, { 1.05f, 1 }, { 1.05f, 1.09f } }, { { 1.0333333f, 1.03f } } },
        { "collinear becomes its two farthest points", { { 5, 5 }, { 0, 0 }, { 10, 10 }, { 2, 2 } },
            { { 0, 0 }, { 10, 10 } } },
        { "two points stay", { { 0, 0 }, { 3, 4 } }, { { 0, 0 }, { 3, 4 } } },
        { "counter-clockwise is reversed", { { 0, 0 }, { 0, 10 }, { 10, 10 } },
            { { 10, 10 }, { 0, 10 }, { 0, 0 } } },
        { "clockwise stays", { { 0, 0 }, { 10, 0 }, { 10, 10 } }, { { 0, 0 }, { 10, 0 }, { 10, 10 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAtlArray<PointF> points;
        for (const PointF& p : c.in)
            points.Add(p);
        CoAnnotationShape::CheckAndSetClockwisePolygonPoints(points);
        ExpectPoints(c.out, points);
    }
}

TEST_F(CoAnnotationShapeTest, RepeatedPointsAreRemovedInOnePass)
{
    // Three corners far enough apart that none counts as a copy of another.
    const PointF a(1, 1);
    const PointF b(5, 1);
    const PointF c(5, 5);
    struct Case {
        const char* name;
        std::vector<PointF> in;
        std::vector<PointF> out;
    };
    // After a copy is removed the pass moves on, so A A A B still holds two As at the end. In A A
    // A the copy left over is also the last point and equals the first, as in the closing row.
    // There 1.00005 counts as equal to 1, so the comparison has a small tolerance.
    const Case cases[] = {
        { "A A A B", { a, a, a, b }, { a, a, b } },
        { "A A A", { a, a, a }, { a } },
        { "one point", { a }, { a } },
        { "closing copy", { a, b, c, PointF(1.00005f, 1) }, { a, b, c } },
        { "nothing repeated", { a, b, c }, { a, b, c } },
        { "A A B B C", { a, a, b, b, c }, { a, b, c } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CMyPolygon outline;
        for (const PointF& p : k.in)
            outline.m_Points.Add(p);
        // Works on the outline's own point array, so the result is read from the same member.
        outline.RemoveDuplicates();
        ExpectPoints(k.out, outline.m_Points);
    }
}

TEST_F(CoAnnotationShapeTest, PathData)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::vector<PointF>> outlines;
    };
    // A number without a partner is dropped, and so is a whole pair when either half is not a
    // finite number. Coordinates are held at 1e7, so 1e30 becomes 1e7. Parsed outlines get the
    // same clean-up as other polygons: copies go, including a closing L0 0, and the direction
    // becomes clockwise.
    const Case cases[] = {
        { "one outline, z ignored", "M0 0 L10 0 L10 10 z", { { { 0, 0 }, { 10, 0 }, { 10, 10 } } } },
        { "a lone trailing token ignored", "M0 0 L10 0 L10 10 L5", { { { 0, 0 }, { 10, 0 }, { 10, 10 } } } },
        { "two outlines", "M0 0 L10 0 L10 10 M20 20 L30 20 L30 30 z",
            { { { 0, 0 }, { 10, 0 }, { 10, 10 } }, { { 20, 20 }, { 30, 20 }, { 30, 30 } } } },
        { "a pair before M ends the reading", "5 5 M0 0 L10 0 L10 10 z", {} },
        { "counter-clockwise made clockwise", "M0 0 L0 10 L10 10", { { { 10, 10 }, { 0, 10 }, { 0, 0 } } } },
        { "repeated points removed", "M0 0 L0 0 L10 0 L10 10 L0 0 z",
            { { { 0, 0 }, { 10, 0 }, { 10, 10 } } } },
        { "decimal points", "M0.5 0.25 L10.5 0.25 L10.5 10.75",
            { { { 0.5f, 0.25f }, { 10.5f, 0.25f }, { 10.5f, 10.75f } } } },
        { "points that are no numbers left out", "M0 0 Lx 3 Linf 2 L10 0 L10 10",
            { { { 0, 0 }, { 10, 0 }, { 10, 10 } } } },
        { "huge coordinates held", "M0 0 L1e30 0 L1e30 1e30", { { { 0, 0 }, { 1e7f, 0 }, { 1e7f, 1e7f } } } },
        { "nothing", "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoAnnotationShape shape(nullptr);
        // Returns true when at least one outline was read, so both the empty text and the pair
        // before M give false.
        EXPECT_EQ(!c.outlines.empty(), shape.ParsePolyPolygon(CAtlStringA(c.text)));
        // Has to match before the loop, because GetPoint throws for an outline index that does not
        // exist.
        ASSERT_EQ(int(c.outlines.size()), shape.GetOutlineCount());
        for (size_t o = 0; o < c.outlines.size(); ++o) {
            std::vector<PointF> raw;
            // Raw points are read, so the comparison is with the parsed numbers and does not
            // depend on the shape's rectangle.
            for (int v = 0; v < shape.GetOutlinePointCount(int(o)); ++v)
                raw.push_back(shape.GetPoint(int(o), v, false, true));
            ASSERT_EQ(c.outlines[o].size(), raw.size()) << o;
            for (size_t v = 0; v < raw.size(); ++v) {
                EXPECT_FLOAT_EQ(c.outlines[o][v].X, raw[v].X) << o << "," << v;
                EXPECT_FLOAT_EQ(c.outlines[o][v].Y, raw[v].Y) << o << "," << v;
            }
        }
    }
}

TEST_F(CoAnnotationShapeTest, FreePolygon)
{
    // An empty list changes nothing and leaves the polygon open.
    CoAnnotationShape empty(nullptr);
    CAtlArray<PointF> none;
    EXPECT_TRUE(empty.GenerateIrregularPolygonPath(none));
    EXPECT_EQ(0, empty.GetOutlineCount());

    // The clicks so far, whether the polygon is still open after them, and how many points stay.
    struct Case {
        const char* name;
        std::vector<PointF> clicks;
        bool open;
        int kept;
    };
    // The last click closes the polygon when it lands near the first point, as (3, 2) does, or
    // near the click before it, as (102, 101) does. A closing click is not kept, so four clicks
    // leave three points.
    const Case cases[] = {
        { "one click", { { 10, 10 } }, true, 1 },
        { "two apart", { { 0, 0 }, { 100, 0 } }, true, 2 },
        { "two together close", { { 0, 0 }, { 3, 3 } }, false, 1 },
        { "back at the start closes", { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 3, 2 } }, false, 3 },
        { "double click closes", { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 102, 101 } }, false, 3 },
        { "still open", { { 0, 0 }, { 100, 0 }, { 100, 100 } }, true, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoAnnotationShape shape(nullptr);
        CAtlArray<PointF> clicks;
        for (const PointF& p : c.clicks)
            clicks.Add(p);
        // The return value means still open: true tells the caller to go on collecting clicks.
        EXPECT_EQ(c.open, shape.GenerateIrregularPolygonPath(clicks));
        ASSERT_EQ(1, shape.GetOutlineCount());
        EXPECT_EQ(c.kept, shape.GetOutlinePointCount(0));
    }
    CoAnnotationShape dot(nullptr);
    CAtlArray<PointF> one;
    ShapePoints(one, { { 10, 10 } });
    // A single point has no size, so its box is widened by 4 on each side: from 6 to 14, a width
    // of 8.
    dot.GenerateIrregularPolygonPath(one);
    RectF r;
    dot.get_RawPosition(&r);
    EXPECT_FLOAT_EQ(6, r.X);
    EXPECT_FLOAT_EQ(8, r.Width);
    CoAnnotationShape line(nullptr);
    CAtlArray<PointF> two;
    ShapePoints(two, { { 0, 0 }, { 100, 0 } });
    // A level line has a width but no height, so only the flat direction is widened, to -4 and 8,
    // while the width stays 100.
    line.GenerateIrregularPolygonPath(two);
    line.get_RawPosition(&r);
    EXPECT_FLOAT_EQ(-4, r.Y);
    EXPECT_FLOAT_EQ(8, r.Height);
    EXPECT_FLOAT_EQ(100, r.Width);
}

// Pictures of every kind; SHAPE_PICTURE_DIR keeps them for looking at.
TEST_F(CoAnnotationShapeTest, DrawnShapes)
{
    RegisterInkAnnotations();
    // Two sample pixels for each picture, one in the middle of the fill and one on the outline,
    // each with the colour expected there.
    struct Case {
        const char* name;
        const char* xml;
        QPoint fillPixel;
        QRgb fill;
        QPoint outlinePixel;
        QRgb outline;
    };
    // The outline pixels come from the geometry. The rectangle's left edge is at x 20, and a
    // stroke of 4 covers 18 to 22. The ellipse has its top at 60 - 40 = 20. The arc from 0 to 180
    // degrees passes through the bottom at (80, 140) and leaves its centre white. The pie's first
    // side runs from (80, 80) to the right, through (110, 80).
    const Case cases[] = {
        { "rect",
            "<rect x=\"20\" y=\"20\" width=\"100\" height=\"60\" stroke=\"#ff0000\" stroke-width=\"4\" "
            "fill=\"#00ff00\"/>",
            { 70, 50 }, 0xFF00FF00u, { 20, 50 }, 0xFFFF0000u },
        { "ellipse",
            "<ellipse cx=\"80\" cy=\"60\" rx=\"60\" ry=\"40\" stroke=\"#0000ff\" stroke-width=\"4\" "
            "fill=\"#ffff00\"/>",
            { 80, 60 }, 0xFFFFFF00u, { 80, 20 }, 0xFF0000FFu },
        { "arc",
            "<arc start-angle=\"0\" sweep-angle=\"180\" ellipsRectX=\"20\" ellipsRectY=\"20\" "
            "ellipsRectWidth=\"120\" ellipsRectHeight=\"120\" stroke=\"#000000\" stroke-width=\"4\"/>",
            { 80, 80 }, 0xFFFFFFFFu, { 80, 140 }, 0xFF000000u },
        { "pie",
            "<path shapename=\"8\" startAngle=\"0\" sweepAngle=\"90\" ellipsRectX=\"20\" ellipsRectY=\"20\" "
            "ellipsRectWidth=\"120\" ellipsRectHeight=\"120\" stroke=\"#000000\" stroke-width=\"2\" "
            "fill=\"#ff00ff\"/>",
            { 100, 100 }, 0xFFFF00FFu, { 110, 80 }, 0xFF000000u },
        { "two outlines",
            "<path d=\"M20 20 L60 20 L60 60 L20 60 M80 80 L140 80 L140 140 L80 140 z\" stroke=\"#000000\" "
            "stroke-width=\"2\" fill=\"#00ffff\"/>",
            { 110, 110 }, 0xFF00FFFFu, { 79, 110 }, 0xFF000000u },
    };
    // When the variable is not set this is null and no picture is written.
    const char* keep = std::getenv("SHAPE_PICTURE_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> shape = inktest::ReadObject(c.xml);
        ASSERT_TRUE(shape);
        mosaiq::test::GXTestCanvas canvas(160, 160);
        // Smoothing would blend colours along the edges, and the pixels are compared exactly.
        canvas.painter->setRenderHint(QPainter::Antialiasing, false);
        ASSERT_EQ(S_OK, shape->DrawAnnotation(canvas.gc, RectF(0, 0, 160, 160), false, 1));
        // The painting has to be finished before the picture is read or saved.
        const QImage picture = canvas.finish();
        if (keep)
            picture.save(QDir(keep).filePath(QString("shape-%1.png").arg(c.name)));
        EXPECT_EQ(c.fill, pixelAt(picture, c.fillPixel.x(), c.fillPixel.y()));
        EXPECT_EQ(c.outline, pixelAt(picture, c.outlinePixel.x(), c.outlinePixel.y()));
        // Nothing outside the shape's redraw rectangle.
        const RectF redraw = shape->get_RedrawRectF(false);
        // The box around all pixels that are not white. It must fit within the redraw rectangle,
        // since paint outside it would stay on the screen when the shape moves. One pixel of slack
        // allows for cutting the coordinates to whole numbers.
        const QRect ink = mosaiq::test::inkBounds(picture, 0xFFFFFFFFu);
        EXPECT_GE(ink.left(), int(redraw.X) - 1);
        EXPECT_LE(ink.right(), int(redraw.X + redraw.Width) + 1);
    }
}

} // namespace
