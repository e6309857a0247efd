/*
 * Drives the list through its interface pointer and compares its contents with expected orders.
 * The first test carries one list through inserts, lookups, removals and a merge, so each expected
 * order rests on the edits before it. The second counts references by hand to show who keeps the
 * list and its entries alive. The helpers create objects and flatten a list into raw pointers, so
 * entries are compared by identity.
 */
#include "CFakeAnnotation4List.h"

#include "IAnnotation4Base.h"
#include "TestBox.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

CComPtr<IAnnotation4Base> box()
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes over the reference the object is created with; assigning the raw pointer would
    // add a second one that nobody releases.
    made.Attach(new TestBox);
    return made;
}

// The result holds no references, so its pointers are only good while the list or the test still
// holds the objects.
std::vector<IAnnotation4Base*> entries(IAnnotation4List* list)
{
    std::vector<IAnnotation4Base*> out;
    for (unsigned int i = 0; i < list->GetCount(); ++i)
        out.push_back(list->GetSubAnnotationByIndex(i).p);
    return out;
}

} // namespace

TEST(CFakeAnnotation4ListTest, EditsInOrderWithDuplicates)
{
    CComPtr<IAnnotation4List> list;
    list.Attach(new CFakeAnnotation4List);
    CComPtr<IAnnotation4Base> a = box(), b = box(), c = box(), d = box();

    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_FALSE(list->GetSubAnnotationByIndex(0));
    EXPECT_EQ(list->GetIndexForAnnotation(a), -1);
    EXPECT_EQ(list->InsertAnnotation(nullptr, -1), E_INVALIDARG);

    struct Step {
        IAnnotation4Base* object;
        int index;
        std::vector<IAnnotation4Base*> after;
    };
    // An index inside the list inserts before that entry; a negative one or one past the end
    // appends. With three entries, index 7 puts d last, and -5 later does the same for a.
    const Step steps[] = {
        { a, -1, { a } },
        { b, -1, { a, b } },
        { c, 1, { a, c, b } },
        { d, 7, { a, c, b, d } },
        { a, -5, { a, c, b, d, a } },
        { b, 0, { b, a, c, b, d, a } },
    };
    for (const Step& step : steps) {
        EXPECT_EQ(list->InsertAnnotation(step.object, step.index), S_OK);
        EXPECT_EQ(entries(list), step.after) << "index " << step.index;
    }
    // Here a stands at 1 and 5; the lower position is the answer.
    EXPECT_EQ(list->GetIndexForAnnotation(a), 1);

    // Only the first of two entries goes; an absent object answers S_FALSE.
    EXPECT_EQ(list->RemoveAnnotation(a), S_OK);
    EXPECT_EQ(entries(list), (std::vector<IAnnotation4Base*> { b, c, b, d, a }));
    EXPECT_EQ(list->RemoveAnnotation(a), S_OK);
    EXPECT_EQ(list->RemoveAnnotation(a), S_FALSE);
    EXPECT_EQ(entries(list), (std::vector<IAnnotation4Base*> { b, c, b, d }));
    // Four entries are left, so index 4 is the first one past the end and gives a null pointer.
    EXPECT_FALSE(list->GetSubAnnotationByIndex(4));

    // No test box carries a snap hint: the caller's pointer stays.
    CComPtr<IAnnotation4Base> found = a;
    EXPECT_EQ(list->FindSubAnnWithSnapInfo(found), S_OK);
    EXPECT_EQ(found.p, a.p);

    EXPECT_FALSE(list->GetSubAnnotationByPoint(PointF(0, 0), 1.0f, ~0ull, nullptr, ANNOTATION_TYPE(0)));
    EXPECT_FALSE(list->HasAnnotation(ANNOTATION_ID()));

    CComPtr<IAnnotation4List> other;
    other.Attach(new CFakeAnnotation4List);
    other->InsertAnnotation(d, -1);
    other->InsertAnnotation(a, -1);
    // The other list's entries go to the end in their own order, d then a. A null list is accepted
    // and changes nothing.
    list->InsertAnnotations(other);
    list->InsertAnnotations(nullptr);
    EXPECT_EQ(entries(list), (std::vector<IAnnotation4Base*> { b, c, b, d, d, a }));
    list->RemoveAll();
    EXPECT_EQ(list->GetCount(), 0u);
}

TEST(CFakeAnnotation4ListTest, InterfacesAndLifetime)
{
    auto* list = new CFakeAnnotation4List;
    // Starting from a non-null value shows that a refused query also clears the output.
    void* answer = reinterpret_cast<void*>(1);
    EXPECT_EQ(list->QueryInterface(UUID_IAnnotation4Base, &answer), E_NOINTERFACE);
    EXPECT_EQ(answer, nullptr);
    ASSERT_EQ(list->QueryInterface(UUID_IAnnotation4List, &answer), S_OK);
    EXPECT_EQ(answer, static_cast<IAnnotation4List*>(list));
    // The successful query added a reference; giving it back leaves the one from creation.
    EXPECT_EQ(list->Release(), 1u);

    const int destroyedBefore = TestBox::Destroyed();
    {
        // When this scope ends, only the references taken by the list keep the box alive.
        CComPtr<IAnnotation4Base> held = box();
        list->InsertAnnotation(held, -1);
        list->InsertAnnotation(held, -1);
    }
    EXPECT_EQ(TestBox::Destroyed(), destroyedBefore);
    // The last release drops both entries for the box, which is destroyed once although it was
    // listed twice.
    EXPECT_EQ(list->Release(), 0u);
    EXPECT_EQ(TestBox::Destroyed(), destroyedBefore + 1);
}
