/*
 * Checks that annotations can be copied, that groups can be given fresh ids, and that the
 * functions repairing links leave unlinked objects alone. The tests build trees from real groups
 * and test boxes, record their ids or XML, run one operation and compare with a second recording.
 * Property 71 is read as the current id and 118 as the id an object was loaded with. The ids are
 * collected in a fixed order, so two recordings can be compared index by index.
 */
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationCollection.h"
#include "TestBox.h"
#include "TestCompound.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Attach takes over the reference that came with new. Building the pointer from the raw address
// would add another one, and the object would never be freed.
CComPtr<IAnnotation4Base> own(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4Base> p;
    p.Attach(object);
    return p;
}

CComPtr<IAnnotation4List> listOf(IAnnotation4Base* object)
{
    return CAnnotationManipulator::MakeList(object);
}

CAtlString text(IAnnotation4Base* object, int code)
{
    CStringProp value { PROPERTYID(code) };
    object->GetProperty(&value);
    return value.m_Value;
}

// The object's id and those of everything inside its lists, depth first.
void collect(IAnnotation4Base* object, int code, std::vector<std::wstring>& out)
{
    out.push_back(std::wstring(text(object, code).GetString()));
    // An object without a list face gives a null pointer here, which ends the recursion.
    // nestedGroups therefore yields four ids in the order outer, middle, inner, box.
    if (CComPtr<IAnnotation4List> list = listOf(object))
        for (unsigned int i = 0; i < list->GetCount(); ++i)
            collect(list->GetSubAnnotationByIndex(i), code, out);
}

std::string xmlOf(IAnnotation4Base* object)
{
    CAtlStringA xml;
    // EXPECT instead of ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT), S_OK);
    return std::string(xml);
}

// outer { middle { inner { box } } }: the box is written but has no maker,
// so it keeps the innermost group readable and does not come back.
CComPtr<IAnnotation4Base> nestedGroups()
{
    CComPtr<IAnnotation4Base> inner = own(new CoAnnotationCollection(nullptr));
    CComPtr<IAnnotation4Base> b = own(new TestBox);
    b->put_RawPosition(10, 10, 50, 40, false);
    listOf(inner)->InsertAnnotation(b, -1);
    CComPtr<IAnnotation4Base> middle = own(new CoAnnotationCollection(nullptr));
    listOf(middle)->InsertAnnotation(inner, -1);
    CComPtr<IAnnotation4Base> outer = own(new CoAnnotationCollection(nullptr));
    listOf(outer)->InsertAnnotation(middle, -1);
    // Once the local pointers go, each group is kept alive only by the one around it, so the
    // caller owns the whole tree through outer.
    return outer;
}

} // namespace

TEST(CloneAnnotationTest, NestedGroupsGetNewIdsAndTheSourceStays)
{
    CComPtr<IAnnotation4Base> source = nestedGroups();
    // Taken before the copy, to show that giving the clone new ids does not touch the source.
    const std::string before = xmlOf(source);
    std::vector<std::wstring> sourceIds;
    collect(source, 71, sourceIds);

    CComPtr<IAnnotation4Base> clone = CAnnotationManipulator::CloneAnnotation(source, nullptr);
    // Stops the test here, since the lines below use the clone.
    ASSERT_TRUE(clone);
    EXPECT_EQ(xmlOf(source), before);
    // The caller holds the only reference.
    EXPECT_EQ(clone->AddRef(), 2u);
    EXPECT_EQ(clone->Release(), 1u);

    std::vector<std::wstring> cloneIds, loadedIds;
    collect(clone, 71, cloneIds);
    // The loaded ids must equal the source's current ids, which ties each copied group to the one
    // it came from.
    collect(clone, 118, loadedIds);
    // The source has four ids. The missing box comes last in the walk, so indexes 0 to 2 still
    // name the same groups in both lists.
    ASSERT_EQ(cloneIds.size(), 3u); // the box has no maker
    for (size_t i = 0; i < cloneIds.size(); ++i) {
        EXPECT_FALSE(cloneIds[i].empty());
        EXPECT_EQ(loadedIds[i], sourceIds[i]);
        for (const std::wstring& id : sourceIds)
            EXPECT_NE(cloneIds[i], id);
        // Comparing with earlier entries only covers each pair once: index 2 is checked against 0
        // and 1.
        for (size_t k = 0; k < i; ++k)
            EXPECT_NE(cloneIds[i], cloneIds[k]);
    }
}

// A lone box can be written but not read back, so the result is empty, as it is for a null source.
TEST(CloneAnnotationTest, NothingReadBackGivesNothing)
{
    CComPtr<IAnnotation4Base> b = own(new TestBox);
    EXPECT_FALSE(CAnnotationManipulator::CloneAnnotation(b, nullptr));
    EXPECT_FALSE(CAnnotationManipulator::CloneAnnotation(nullptr, nullptr));
}

// New ids go to the group, its members and the members of nested groups. A table gets a new id
// too, but what is inside it keeps the old one.
TEST(GenerateGUIDsTest, ThroughGroupsOnlyDepthFirst)
{
    CComPtr<IAnnotation4Base> group = own(new CoAnnotationCollection(nullptr));
    CComPtr<IAnnotation4Base> nested = own(new CoAnnotationCollection(nullptr));
    CComPtr<IAnnotation4Base> table = own(new TestCompound(ANNOTATION_TABLE));
    CComPtr<IAnnotation4Base> inTable = own(new TestBox);
    listOf(table)->InsertAnnotation(inTable, -1);
    for (int i = 0; i < 2; ++i)
        listOf(group)->InsertAnnotation(own(new TestBox), -1);
    listOf(nested)->InsertAnnotation(own(new TestBox), -1);
    listOf(group)->InsertAnnotation(nested, -1);
    listOf(group)->InsertAnnotation(table, -1);

    std::vector<std::wstring> before, after;
    collect(group, 71, before);
    const CAtlString tableChildId = text(inTable, 71);
    CAnnotationManipulator::GenerateGUIDs(group);
    // A null object is accepted and changes nothing.
    CAnnotationManipulator::GenerateGUIDs(nullptr);
    collect(group, 71, after);
    ASSERT_EQ(before.size(), after.size());
    // The group, its two boxes, the nested group with its box, and the table with its box make
    // seven.
    ASSERT_EQ(after.size(), 7u);
    EXPECT_EQ(text(inTable, 71), tableChildId);
    for (size_t i = 0; i < after.size(); ++i) {
        // Leaves out the box in the table, whose id must stay; the other six have to differ from
        // before.
        if (after[i] != std::wstring(tableChildId.GetString())) {
            EXPECT_NE(after[i], before[i]) << i;
        }
    }
}

TEST(FixUpTest, SetsWithoutGraphsOrConnectorsAreLeftAlone)
{
    CComPtr<IAnnotation4Base> group = nestedGroups();
    CComPtr<IAnnotation4Base> a = own(new TestBox), b = own(new TestBox);
    CAnnotationArray set;
    set.Add(group);
    set.Add(a);
    // An empty entry in the middle: the functions must pass over it and also keep it, as the count
    // of 4 below shows.
    set.Add(CComPtr<IAnnotation4Base>());
    set.Add(b);
    const std::string groupBefore = xmlOf(group);

    CAnnotationManipulator::FixUpParentAssociations(set);
    CAnnotationManipulator::FixUpConnections(set);
    CAnnotationManipulator::RegenerateDataConnections(set);
    EXPECT_EQ(set.GetCount(), 4u);
    EXPECT_EQ(xmlOf(group), groupBefore);

    // These collect the objects affected by a change of connections. Neither box has any, so all
    // three stay empty, with null objects as well.
    CAnnotationArray removed, added, others;
    CAnnotationManipulator::PropagateConnections(a, b, removed, added);
    CAnnotationManipulator::PropagateConnections(nullptr, nullptr, removed, added);
    CAnnotationManipulator::MoveConnections(a, b, others);
    CAnnotationManipulator::MoveConnections(nullptr, nullptr, others);
    EXPECT_EQ(removed.GetCount(), 0u);
    EXPECT_EQ(added.GetCount(), 0u);
    EXPECT_EQ(others.GetCount(), 0u);

    CAnnotationArray empty;
    CAnnotationManipulator::FixUpParentAssociations(empty);
    CAnnotationManipulator::FixUpConnections(empty);
    CAnnotationManipulator::RegenerateDataConnections(empty);
    EXPECT_EQ(empty.GetCount(), 0u);
}
