// Geometry taken of a page object and put back on it: bit for bit, where
// putting back the bounds through their edges would round the width, and
// for the members of a group, which its bounds move and scale.

#include "CAnnotationGeometry.h"

#include "CAnnotationManipulator.h"
#include "ProbeBoxes.h"
#include "TestCompound.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Bitwise: a difference in the last place shows in a written page.
bool GeometrySame(const RectF& a, const RectF& b)
{
    return std::memcmp(&a.X, &b.X, sizeof(float)) == 0 && std::memcmp(&a.Y, &b.Y, sizeof(float)) == 0
        && std::memcmp(&a.Width, &b.Width, sizeof(float)) == 0
        && std::memcmp(&a.Height, &b.Height, sizeof(float)) == 0;
}

RectF GeometryRaw(IAnnotation4Base& object)
{
    RectF r;
    object.get_RawPosition(&r);
    return r;
}

// A width whose right edge rounds: (110.3 + 200) - 110.3 is not 200 in
// floats.
const RectF kGeometryStood(110.3f, 20.7f, 200.0f, 40.0f);

} // namespace

TEST(AnnotationGeometryTest, PutsBackBoundsTurnAndRotationPointExactly)
{
    struct Row {
        const char* name;
        std::function<void(IAnnotation4Base&)> change;
    };
    const Row rows[] = {
        { "moved by an offset", [](IAnnotation4Base& box) { box.OffsetBoundingRect(29.7f, -3.1f); } },
        { "turned about another point",
            [](IAnnotation4Base& box) {
                CAnnotationManipulator::RotateAnnotationAroundPoint(
                    &box, PointF(448.1f, 104.9f), 38.4f, false);
            } },
        { "resized", [](IAnnotation4Base& box) { box.put_RawPosition(RectF(12, 13, 14.5f, 15)); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoxPtr<> box = MakeBox();
        // Set as an offset leaves them, not through the edges.
        box->put_RawPosition(0, 0, kGeometryStood.Width, kGeometryStood.Height, true);
        box->OffsetBoundingRect(kGeometryStood.X, kGeometryStood.Y);
        box->put_Rotation(15, nullptr);
        box->PutAnnotationRotationPoint(PointF(110.3f, 104.9f));
        ASSERT_TRUE(GeometrySame(kGeometryStood, GeometryRaw(*box)));

        const CAnnotationGeometry stood(box.get());
        row.change(*box);
        ASSERT_FALSE(GeometrySame(kGeometryStood, GeometryRaw(*box)));
        EXPECT_TRUE(stood.ApplyTo(box.get()));
        EXPECT_TRUE(GeometrySame(kGeometryStood, GeometryRaw(*box)));
        EXPECT_EQ(15.0f, box->get_Rotation());
        EXPECT_EQ(110.3f, box->GetAnnotationRotationPoint().X);
        EXPECT_EQ(104.9f, box->GetAnnotationRotationPoint().Y);
    }
}

TEST(AnnotationGeometryTest, AGroupGetsItsMembersBackOrIsLeftWhenTheyChanged)
{
    BoxPtr<TestCompound> group(new TestCompound());
    auto* a = new TestBox();
    a->put_RawPosition(RectF(10.1f, 20, 50.7f, 30));
    group->Add(a);
    a->Release();
    auto* b = new TestBox();
    b->put_RawPosition(RectF(123.456f, 40, 40, 30));
    group->Add(b);
    b->Release();
    group->RecalculateBoundingRect(false);
    const RectF groupStood = GeometryRaw(*group);
    const RectF aStood = GeometryRaw(*a);
    const RectF bStood = GeometryRaw(*b);

    const CAnnotationGeometry stood(group.get());
    // A group's new bounds scale its members.
    group->put_RawPosition(RectF(groupStood.X + 3.3f, groupStood.Y, groupStood.Width * 1.7f, 90));
    ASSERT_FALSE(GeometrySame(aStood, GeometryRaw(*a)));
    EXPECT_TRUE(stood.ApplyTo(group.get()));
    EXPECT_TRUE(GeometrySame(groupStood, GeometryRaw(*group)));
    EXPECT_TRUE(GeometrySame(aStood, GeometryRaw(*a)));
    EXPECT_TRUE(GeometrySame(bStood, GeometryRaw(*b)));

    // Taken with two members, it does not fit the group of one.
    group->put_RawPosition(RectF(0, 0, 10, 10));
    const RectF moved = GeometryRaw(*b);
    group->Children().RemoveAt(0);
    EXPECT_FALSE(stood.ApplyTo(group.get()));
    EXPECT_TRUE(GeometrySame(moved, GeometryRaw(*b)));
    EXPECT_FALSE(CAnnotationGeometry().ApplyTo(b));
}
