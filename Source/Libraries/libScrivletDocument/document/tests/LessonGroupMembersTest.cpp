// Flattening a group into the objects it holds, as the check for pictures
// worth reducing before a save sees a page.

#include "MakeTestLesson.h"
#include "TestBox.h"
#include "TestCompound.h"

#include <gtest/gtest.h>

namespace {

CComPtr<IAnnotation4Base> LessonGroupMembersBox()
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(ANNOTATION_RASTERIMAGE));
    return box;
}

} // namespace

TEST(LessonGroupMembersTest, NestedGroupsGiveTheirLeavesInOrder)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    const CComPtr<IAnnotation4Base> a = LessonGroupMembersBox();
    const CComPtr<IAnnotation4Base> b = LessonGroupMembersBox();
    const CComPtr<IAnnotation4Base> c = LessonGroupMembersBox();
    TestCompound* inner = new TestCompound(ANNOTATION_COLLECTION);
    CComPtr<IAnnotation4Base> innerObject;
    innerObject.Attach(inner);
    inner->Add(b);
    inner->Add(c);
    TestCompound* outer = new TestCompound(ANNOTATION_COLLECTION);
    CComPtr<IAnnotation4Base> outerObject;
    outerObject.Attach(outer);
    outer->Add(a);
    outer->Add(CComPtr<IAnnotation4Base>()); // an empty member is skipped
    outer->Add(innerObject);

    CAtlArray<CComPtr<IAnnotation4Base>> objects;
    objects.Add(c); // appended to, not replaced
    document->PopulateAnnotionListFromGroupAnnotation(outerObject, objects);
    ASSERT_EQ(objects.GetCount(), 4u);
    EXPECT_EQ(objects[1].p, a.p);
    EXPECT_EQ(objects[2].p, b.p);
    EXPECT_EQ(objects[3].p, c.p);

    // A plain object, and an empty pointer, give nothing.
    CComPtr<IAnnotation4Base> plain = LessonGroupMembersBox();
    CComPtr<IAnnotation4Base> none;
    CAtlArray<CComPtr<IAnnotation4Base>> nothing;
    document->PopulateAnnotionListFromGroupAnnotation(plain, nothing);
    document->PopulateAnnotionListFromGroupAnnotation(none, nothing);
    EXPECT_TRUE(nothing.IsEmpty());
}
