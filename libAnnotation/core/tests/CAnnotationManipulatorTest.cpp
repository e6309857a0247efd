/*
 * Checks the geometry CAnnotationManipulator computes for page objects: turning, mirroring and
 * placing a child in its parent's frame, scaling, straightening group members and placing beside
 * an anchor. The tests build boxes with known rectangles, call the function and read the raw
 * rectangle, rotation and flags back off the same boxes. Expected places are worked out from
 * centres, since turning and mirroring move an object's centre and keep its width and height.
 * Straightening also needs a group, which TestGroup provides.
 */
#include "CAnnotationManipulator.h"

#include "CAnnotationArray.h"
#include "CBoolProp.h"
#include "IAnnotation4List.h"
#include "ProbeBoxes.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

void ExpectRect(IAnnotation4Base* box, float x, float y, float w, float h, float tolerance = 0.001f)
{
    RectF r;
    box->get_RawPosition(&r);
    EXPECT_NEAR(r.X, x, tolerance);
    EXPECT_NEAR(r.Y, y, tolerance);
    EXPECT_NEAR(r.Width, w, tolerance);
    EXPECT_NEAR(r.Height, h, tolerance);
}

bool Flag(IAnnotation4Base* box, int code)
{
    CBoolProp flag(PROPERTYID(code), false);
    box->GetProperty(&flag);
    return flag.m_Value;
}

PointF TurnedAbout(PointF p, PointF c, float degrees)
{
    // A positive angle turns clockwise on a page whose y grows downwards: (10, 5) about (100, 5)
    // by 90 degrees has x = -90 and y = 0 and lands on (100, -85).
    const double a = degrees * 3.14159265358979 / 180;
    const double x = p.X - c.X, y = p.Y - c.Y;
    return PointF(
        float(c.X + x * std::cos(a) - y * std::sin(a)), float(c.Y + x * std::sin(a) + y * std::cos(a)));
}

// A group of the tests: its members are the array given, its rectangle
// (held by a box it answers as its page object) their union.
class TestGroup : public IAnnotation4List {
public:
    // Keeps a reference to the array, not a copy, so the array must outlive the group. The box
    // comes with one reference, which the destructor gives back.
    explicit TestGroup(CAnnotationArray& members)
        : m_members(members)
        , m_box(new TestBox)
    {
    }
    ~TestGroup() override { m_box->Release(); }

    // Asked for the page object, the group answers with its box, so code that works on the group's
    // rectangle in fact works on m_box.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (iid == UUID_IAnnotation4Base)
            return m_box->QueryInterface(iid, object);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Not counted: the group lives on the test's stack, and a smart pointer letting go of it must
    // not delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    unsigned int GetCount() override { return unsigned(m_members.GetCount()); }
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int) override { return {}; }
    int GetIndexForAnnotation(IAnnotation4Base*) override { return -1; }
    HRESULT RemoveAnnotation(IAnnotation4Base*) override { return S_FALSE; }
    HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>&) override { return S_FALSE; }
    HRESULT InsertAnnotation(IAnnotation4Base*, int) override { return E_NOTIMPL; }
    void InsertAnnotations(IAnnotation4List*) override { }
    HRESULT InsertAnnotation2(IAnnotation4Base*, int) override { return E_NOTIMPL; }
    void RemoveAll() override { }
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF, float, unsigned long long, HITTEST*, ANNOTATION_TYPE) override
    {
        return {};
    }
    HRESULT RecalculateBoundingRect(bool) override
    {
        ++m_recalculations;
        // Start values far beyond the tests' coordinates, so the first member replaces all four.
        // Members at (100, 100, 40, 20) and (200, 150, 20, 20) give the edges 100, 100, 220, 170.
        // A member's rotation is left out of the union.
        float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
        for (size_t i = 0; i < m_members.GetCount(); ++i) {
            RectF m;
            m_members[i]->get_RawPosition(&m);
            l = std::min(l, m.X);
            t = std::min(t, m.Y);
            r = std::max(r, m.X + m.Width);
            b = std::max(b, m.Y + m.Height);
        }
        // Without members the start values would be put as an inside-out rectangle; the box keeps
        // its old one instead.
        if (!m_members.IsEmpty())
            m_box->put_RawPosition(l, t, r, b, true);
        return S_OK;
    }
    bool HasAnnotation(ANNOTATION_ID) override { return false; }

    CAnnotationArray& m_members;
    TestBox* m_box;
    int m_recalculations = 0;
};

TEST(CAnnotationManipulatorTest, TurningAboutAPoint)
{
    auto shape = MakeBox(ANNOTATION_SHAPE);
    SetRect(*shape, 0, 0, 20, 10);
    shape->PutAnnotationRotationPoint(PointF(10, 5));

    // Angle 0 changes nothing, not even the rotation point.
    CAnnotationManipulator::RotateAnnotationAroundPoint(shape.get(), PointF(100, 5), 0, true);
    ExpectRect(shape.get(), 0, 0, 20, 10);
    EXPECT_EQ(shape->GetAnnotationRotationPoint(), PointF(10, 5));

    // A quarter turn about a point outside: the centre (10, 5) moves on the
    // circle about (100, 5) to (100, -85).
    CAnnotationManipulator::RotateAnnotationAroundPoint(shape.get(), PointF(100, 5), 90, true);
    ExpectRect(shape.get(), 90, -90, 20, 10);
    EXPECT_FLOAT_EQ(shape->get_Rotation(), 90);
    EXPECT_EQ(shape->GetAnnotationRotationPoint(), PointF(100, 5));

    // Snapped or not.
    CAnnotationManipulator::RotateAnnotationAroundPoint(shape.get(), PointF(100, 5), 1, true);
    // The turn is added to the rotation the shape has: 90 + 1 snaps back to 90, and without
    // snapping becomes 91.
    EXPECT_FLOAT_EQ(shape->get_Rotation(), 90);
    CAnnotationManipulator::RotateAnnotationAroundPoint(shape.get(), PointF(100, 5), 1, false);
    EXPECT_FLOAT_EQ(shape->get_Rotation(), 91);

    // A straight line keeps its rectangle.
    auto line = MakeBox(ANNOTATION_STRAIGHTLINE);
    SetRect(*line, 0, 0, 20, 10);
    CAnnotationManipulator::RotateAnnotationAroundPoint(line.get(), PointF(100, 5), 90, true);
    ExpectRect(line.get(), 0, 0, 20, 10);
    EXPECT_FLOAT_EQ(line->get_Rotation(), 90);
    EXPECT_EQ(line->GetAnnotationRotationPoint(), PointF(100, 5));

    // A null object is accepted, and its centre is the origin.
    CAnnotationManipulator::RotateAnnotationAroundPoint(nullptr, PointF(), 90, true);
    EXPECT_EQ(CAnnotationManipulator::GetAnnotationCenter(nullptr), PointF(0, 0));
    EXPECT_EQ(CAnnotationManipulator::GetAnnotationCenter(line.get()), PointF(10, 5));
}

TEST(CAnnotationManipulatorTest, ParentMirroring)
{
    struct Case {
        const char* name;
        bool childFlippedHorizontally;
        size_t records;
        float x, y;
    } cases[] = {
        // Parent (0, 0)..(100, 100), child centre (20, 30).
        { "unflipped child mirrored both ways", false, 2, 70, 60 },
        { "child already flipped horizontally", true, 1, 10, 60 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = MakeBox();
        SetRect(*parent, 0, 0, 100, 100);
        SetBool(*parent, 50, true);
        SetBool(*parent, 51, true);
        auto child = MakeBox();
        SetRect(*child, 10, 20, 20, 20);
        SetBool(*child, 50, c.childFlippedHorizontally);
        CAtlArray<CBoolProp> changes;
        ApplyParentMirroring(parent.get(), child.get(), changes);
        // Mirrored about the parent's centre (50, 50), the child's centre (20, 30) goes to (80,
        // 70), which puts its corner at (70, 60). The child that already has flag 50 is not
        // mirrored again that way and keeps x = 10.
        ExpectRect(child.get(), c.x, c.y, 20, 20);
        ASSERT_EQ(changes.GetCount(), c.records);
        // Flag 50 is recorded ahead of 51, so 51 is the last record in both cases. The records
        // hold the value that was put, not the old one.
        EXPECT_EQ(int(changes[c.records - 1].m_ID), 51);
        if (c.records == 2) {
            EXPECT_EQ(int(changes[0].m_ID), 50);
        }
        for (size_t i = 0; i < changes.GetCount(); ++i)
            EXPECT_TRUE(changes[i].m_Value);
        EXPECT_TRUE(Flag(child.get(), 50));
        EXPECT_TRUE(Flag(child.get(), 51));

        CAtlArray<CBoolProp> none;
        ApplyParentMirroring(nullptr, child.get(), none);
        ApplyParentMirroring(parent.get(), nullptr, none);
        EXPECT_EQ(none.GetCount(), 0u);
    }
}

TEST(CAnnotationManipulatorTest, PlacingAChildInItsParentsFrameAndBack)
{
    auto parent = MakeBox();
    SetRect(*parent, 0, 0, 100, 100);
    parent->put_Rotation(90, nullptr);
    auto child = MakeBox();
    SetRect(*child, 10, 20, 20, 10);
    child->put_Rotation(30, nullptr);

    CAtlArray<CBoolProp> changes;
    float childRotation = 0, combined = 0;
    RectF before;
    // Hands out the child's rotation and rectangle from before the call, and the sum 30 + 90 that
    // the child now has.
    CAnnotationManipulator::PositionRelativeToParent(
        parent.get(), child.get(), changes, childRotation, combined, before);
    EXPECT_EQ(changes.GetCount(), 0u);
    EXPECT_FLOAT_EQ(childRotation, 30);
    EXPECT_FLOAT_EQ(combined, 120);
    EXPECT_EQ(before, RectF(10, 20, 20, 10));
    // Centre (20, 25) turned a quarter about (50, 50) is (75, 20).
    ExpectRect(child.get(), 65, 15, 20, 10);
    EXPECT_FLOAT_EQ(child->get_Rotation(), 120);

    CAnnotationManipulator::UnpositionRelativeToParent(parent.get(), child.get());
    ExpectRect(child.get(), 10, 20, 20, 10);
    EXPECT_FLOAT_EQ(child->get_Rotation(), 30);

    // A mirrored parent: the flags the child got stay when it is taken out.
    SetBool(*parent, 50, true);
    // Without a turn the mirroring is what is left: centre x = 20 goes to 80 about 50, so the left
    // edge moves from 10 to 70.
    parent->put_Rotation(0, nullptr);
    CAnnotationManipulator::PositionRelativeToParent(parent.get(), child.get());
    ExpectRect(child.get(), 70, 20, 20, 10);
    CAnnotationManipulator::UnpositionRelativeToParent(parent.get(), child.get());
    // The mirrored place stays as well: taking the child out undoes the parent's turn, not its
    // mirroring.
    ExpectRect(child.get(), 70, 20, 20, 10);
    EXPECT_TRUE(Flag(child.get(), 50));
}

TEST(CAnnotationManipulatorTest, Scaling)
{
    auto box = MakeBox();
    SetRect(*box, 10, 10, 10, 10);
    // Scaling works from the page origin, so the position is doubled along with the size.
    CAnnotationManipulator::ScaleAnnotation(box.get(), 2);
    ExpectRect(box.get(), 20, 20, 20, 20);
    CAnnotationManipulator::ScaleAnnotation(nullptr, 2);
}

TEST(CAnnotationManipulatorTest, StraighteningGroupMembers)
{
    CAnnotationArray members;
    auto first = MakeBox();
    auto second = MakeBox();
    SetRect(*first, 100, 100, 40, 20);
    SetRect(*second, 200, 150, 20, 20);
    first->put_Rotation(30, nullptr);
    members.Add(CComPtr<IAnnotation4Base>(first.get()));
    members.Add(CComPtr<IAnnotation4Base>(second.get()));
    TestGroup group(members);

    // Angle 0: no member moves, the group's rectangle is still recomputed.
    CAnnotationManipulator::FixGroupRotations(&group, members, 0);
    EXPECT_EQ(group.m_recalculations, 1);
    ExpectRect(first.get(), 100, 100, 40, 20);
    ExpectRect(second.get(), 200, 150, 20, 20);

    const PointF c0 = CAnnotationManipulator::GetAnnotationCenter(first.get());
    CAnnotationManipulator::FixGroupRotations(&group, members, 30);
    EXPECT_EQ(group.m_recalculations, 3);
    // The group's turn is taken off the members: 30 - 30 = 0 and 0 - 30 = -30.
    EXPECT_FLOAT_EQ(first->get_Rotation(), 0);
    EXPECT_FLOAT_EQ(second->get_Rotation(), -30);
    // Drawn through the group's turn, the first member stands where it was.
    const PointF g = CAnnotationManipulator::GetAnnotationCenter(group.m_box);
    const PointF shown = TurnedAbout(CAnnotationManipulator::GetAnnotationCenter(first.get()), g, 30);
    EXPECT_NEAR(shown.X, c0.X, 0.01);
    EXPECT_NEAR(shown.Y, c0.Y, 0.01);
    // The members keep their places relative to each other.
    const PointF s = TurnedAbout(CAnnotationManipulator::GetAnnotationCenter(second.get()), g, 30);
    EXPECT_NEAR(s.X, 210, 0.01);
    EXPECT_NEAR(s.Y, 160, 0.01);
    RectF size;
    first->get_RawPosition(&size);
    EXPECT_NEAR(size.Width, 40, 0.001);
    EXPECT_NEAR(size.Height, 20, 0.001);

    CAnnotationArray empty;
    TestGroup lonely(empty);
    CAnnotationManipulator::FixGroupRotations(&lonely, empty, 30);
    // An empty group is recalculated once, even for an angle other than 0.
    EXPECT_EQ(lonely.m_recalculations, 1);
    CAnnotationManipulator::FixGroupRotations(nullptr, empty, 30);
}

struct BesideCase {
    const char* name;
    RectF anchor;
    SizeF object;
    SizeF page;
    float x, y;
};

// The gap is 80. Left of the anchor: 500 - 80 - 300 = 120; right of it: 100 + 300 + 80 = 480.
// Where neither side has room, the object stands 80 from the page edge on the anchor's roomier
// side: 80, or 1000 - 80 - 300 = 620. Vertically it is centred on the anchor (150 - 25 = 125)
// unless that leaves the page, as 30 - 50 = -20 and 680 + 100 = 780 do.
const BesideCase kBeside[] = {
    { "left of the anchor", RectF(500, 100, 100, 100), SizeF(300, 50), SizeF(1024, 768), 120, 125 },
    { "right of the anchor", RectF(100, 100, 300, 100), SizeF(300, 50), SizeF(1000, 768), 480, 125 },
    { "neither: at the left page edge", RectF(250, 100, 650, 100), SizeF(300, 50), SizeF(1000, 768), 80,
        125 },
    { "neither: at the right page edge", RectF(150, 100, 650, 100), SizeF(300, 50), SizeF(1000, 768), 620,
        125 },
    { "above the page top: level with the anchor's top", RectF(500, 10, 100, 40), SizeF(300, 100),
        SizeF(1024, 768), 120, 10 },
    { "below the page bottom: level with the anchor's bottom", RectF(500, 700, 100, 60), SizeF(300, 100),
        SizeF(1024, 768), 120, 660 },
};

TEST(CAnnotationManipulatorTest, PlacingBesideAnAnchor)
{
    for (const BesideCase& c : kBeside) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> anchor;
        // Set through p, the pointer takes over the reference that new gives; a plain assignment
        // would add a second one and leak the box.
        anchor.p = new TestBox;
        CComPtr<IAnnotation4Base> object;
        object.p = new TestBox;
        SetRect(*anchor, c.anchor.X, c.anchor.Y, c.anchor.Width, c.anchor.Height);
        SetRect(*object, 0, 0, c.object.Width, c.object.Height);
        CAnnotationManipulator::PositionAnnotationRelativeToLeftOrRight(anchor, object, c.page);
        ExpectRect(object, c.x, c.y, c.object.Width, c.object.Height);
    }
}

TEST(CAnnotationManipulatorTest, SameParentMeansTheParentItself)
{
    CComPtr<IAnnotation4Base> parent;
    parent.p = new TestBox;
    auto child = MakeBox();
    auto sibling = MakeBox();
    child->SetAnnotationParent(parent);
    sibling->SetAnnotationParent(parent);
    EXPECT_TRUE(CAnnotationManipulator::HasSameParent(child.get(), parent));
    // The two share a parent, yet the answer is false: the second argument is compared with the
    // child's parent, not with that of a sibling.
    EXPECT_FALSE(CAnnotationManipulator::HasSameParent(child.get(), sibling.get()));
    EXPECT_FALSE(CAnnotationManipulator::HasSameParent(nullptr, parent));
    EXPECT_FALSE(CAnnotationManipulator::HasSameParent(child.get(), nullptr));
    child->SetAnnotationParent(CComPtr<IAnnotation4Base>());
    sibling->SetAnnotationParent(CComPtr<IAnnotation4Base>());
}

} // namespace
