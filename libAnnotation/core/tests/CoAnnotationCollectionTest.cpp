/*
 * Exercises annotation groups: inserting and refusing members, bounds, property routing, redraw
 * and erase rectangles, and the XML text a group is written to and read from. Test boxes derived
 * from TestBox give fixed answers or record calls, so what the group asks of its members can be
 * checked. Objects are held through own, which takes over the creation reference, and their
 * members are reached through listOf. The maker table used when reading XML is shared between
 * tests, so the test that registers a maker for images clears the entry again at its end.
 */
#include "CoAnnotationCollection.h"

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CBoolProp.h"
#include "CLongProp.h"
#include "CRect.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "IORVANXMLWriter.h"
#include "QuestionFonts.h"
#include "TestBox.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// Attach stores the pointer without adding a reference, so the one a new object starts with passes
// to the CComPtr. Plain assignment would add a second one and the object would never be freed.
CComPtr<IAnnotation4Base> own(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4Base> p;
    p.Attach(object);
    return p;
}

// Takes a corner and a size, while put_RawPosition takes edges: box(20, 0, 10, 10) is placed with
// left 20, top 0, right 30 and bottom 10.
CComPtr<IAnnotation4Base> box(
    float x, float y, float w, float h, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    CComPtr<IAnnotation4Base> b = own(new TestBox(type));
    b->put_RawPosition(x, y, x + w, y + h, false);
    return b;
}

CoAnnotationCollection* newGroup()
{
    return new CoAnnotationCollection(nullptr);
}

// QueryInterface hands back a reference of its own, which the CComPtr releases later. Writing to
// list.p directly loses nothing because list is still empty. The result is not checked, so a
// caller that may meet an object without a list has to test the pointer, as the nesting count
// further down does.
CComPtr<IAnnotation4List> listOf(IAnnotation4Base* object)
{
    CComPtr<IAnnotation4List> list;
    object->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p));
    return list;
}

// Answers whether it may be grouped as told.
class GroupableBox : public TestBox {
public:
    // A negative answer means the question is not understood, 0 means no, and a positive number
    // means yes.
    explicit GroupableBox(int answer)
        : m_answer(answer)
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        // Only property 24 is answered here. A negative answer returns E_NOTIMPL and leaves
        // m_Value untouched, so the asker must look at the result before the value.
        if (property->m_ID == 24) {
            if (m_answer < 0)
                return E_NOTIMPL;
            static_cast<CBoolProp*>(property)->m_Value = m_answer != 0;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    int m_answer;
};

// Records where it was asked to erase and reports its own rectangle.
class ErasingBox : public TestBox {
public:
    // The rectangle comes from the raw bounds and ignores rotation, with fractions cut off by the
    // LONG casts. A test can therefore tell whether the group turned the result itself: bounds of
    // 100 by 20 are reported here as 100 wide and 20 high.
    HRESULT EraseCircle(tagPOINT centre, int, CRect* changed) override
    {
        points.push_back(centre);
        *changed = CRect(LONG(m_rcBounds.X), LONG(m_rcBounds.Y), LONG(m_rcBounds.X + m_rcBounds.Width),
            LONG(m_rcBounds.Y + m_rcBounds.Height));
        return S_OK;
    }
    std::vector<tagPOINT> points;
};

// A box written as an "image" element, so the factory can read it back once
// a maker is registered for images.
class ImageBox : public TestBox {
public:
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long) override
    {
        writer->startElement("image");
        // Has to run between startElement and endElement, so that the common attributes land on
        // this element.
        AddAttributes(flavour, writer);
        const RectF& r = m_rcBounds;
        const float values[] = { r.X, r.Y, r.Width, r.Height };
        const char* names[] = { "x", "y", "width", "height" };
        for (int i = 0; i < 4; ++i) {
            CAtlStringA text;
            // Four decimals keep the rounding error near 0.00005, far below the 0.01 that the
            // read-back test allows.
            text.Format("%.4f", values[i]);
            writer->WriteTextAttribute(names[i], text);
        }
        writer->endElement("image");
        return S_OK;
    }
    // The base reads the common attributes first; the rectangle is set afterwards, so the
    // element's own numbers decide the position whatever the base did to the bounds. Without a
    // readable rectangle the bounds stay as the base left them, and the result returned is the
    // base's in both cases.
    HRESULT LoadFromXML(TiXmlElement* element) override
    {
        const HRESULT result = TestBox::LoadFromXML(element);
        float left, top, right, bottom;
        if (CXMLAnnotationHelper::LoadBoundingBoxFromXML(element, left, top, right, bottom))
            put_RawPosition(left, top, right, bottom, false);
        return result;
    }
    // Has the signature that RegisterAnnotationMaker takes. The file manager is ignored, and the
    // returned CComPtr carries the new object's reference.
    static CComPtr<IAnnotation4Base> Make(ITempFileManager*) { return own(new ImageBox); }
};

} // namespace

TEST(AnnotationFactoryTest, CodesWithoutMakerGiveNothingAndGroupsAreNew)
{
    // These codes yield a null pointer and no error code, so a caller has to test what it gets.
    for (int code : { 0, 19, 20, 22, 23, 24, 25, 29, 30, 37, 43 })
        EXPECT_FALSE(CreateAnnotationObject(ANNOTATION_TYPE(code), nullptr)) << code;
    CComPtr<IAnnotation4Base> a = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4Base> b = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.p, b.p);
    EXPECT_EQ(a->GetAnnotationType(), ANNOTATION_COLLECTION);
    // The caller's reference is the only one.
    EXPECT_EQ(a->AddRef(), 2u);
    // Undoes the AddRef made just above for counting; the CComPtr still holds its own reference.
    EXPECT_EQ(a->Release(), 1u);
    CComPtr<IAnnotation4List> list = CreateCollectionObject(nullptr);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_FALSE(CreateGraphTableAnnotation(boost::shared_ptr<ITempFileManager>(), 2, 2));
    EXPECT_EQ(fiText.m_Size, 16);
}

TEST(CoAnnotationCollectionTest, InsertionOrderAndRefusals)
{
    CComPtr<IAnnotation4Base> group = own(newGroup());
    CComPtr<IAnnotation4List> list = listOf(group);
    CComPtr<IAnnotation4Base> a = box(0, 0, 10, 10), b = box(20, 0, 10, 10), c = box(40, 0, 10, 10);
    // An index of -1 appends. The list grows from a, to b and a, to b, a and c, which gives the
    // indexes checked below.
    EXPECT_EQ(list->InsertAnnotation(a, -1), S_OK);
    EXPECT_EQ(list->InsertAnnotation(b, 0), S_OK); // bottom
    EXPECT_EQ(list->InsertAnnotation(c, 2), S_OK); // equal to the count: on top
    EXPECT_EQ(list->GetIndexForAnnotation(b), 0);
    EXPECT_EQ(list->GetIndexForAnnotation(a), 1);
    EXPECT_EQ(list->GetIndexForAnnotation(c), 2);
    RectF r;
    group->get_RawPosition(&r);
    // The members span x from 0 to 50, gaps included, because the group's bounds enclose them all.
    EXPECT_FLOAT_EQ(r.Width, 50);

    struct Case {
        IAnnotation4Base* object;
        int index;
    };
    // One box says no and the other does not know the question; InsertAnnotation takes both as a
    // refusal.
    CComPtr<IAnnotation4Base> no = own(new GroupableBox(0)), unknown = own(new GroupableBox(-1));
    CComPtr<IAnnotation4Base> spare = box(0, 0, 1, 1);
    // Each case breaks one rule: no object, an unwilling member, a member without an answer, an
    // index below -1, and the group inside itself. The count of 3 afterwards shows that a refusal
    // leaves the list as it was.
    for (const Case& refused : { Case { nullptr, -1 }, Case { no, -1 }, Case { unknown, -1 },
             Case { spare, -2 }, Case { group, -1 } })
        EXPECT_EQ(list->InsertAnnotation(refused.object, refused.index), E_INVALIDARG);
    EXPECT_EQ(list->GetCount(), 3u);
    // InsertAnnotation2 does not ask whether the object may be grouped, so the box refused above
    // goes in.
    EXPECT_EQ(list->InsertAnnotation2(no, -1), S_OK);

    EXPECT_EQ(list->RemoveAnnotation(a), S_OK);
    // Removing an object that is no longer a member gives S_FALSE, which SUCCEEDED accepts; a
    // caller who needs to know must compare with S_OK.
    EXPECT_EQ(list->RemoveAnnotation(a), S_FALSE);
    // Members above the gap move down, so c goes from index 2 to 1.
    EXPECT_EQ(list->GetIndexForAnnotation(c), 1);
}

// Members handed over together end as when inserted one by one: the same
// members in order, the refused ones left out, the same bounds and
// descendants, a turned member measured by its corners.
TEST(CoAnnotationCollectionTest, MembersHandedOverTogetherEndAsOneByOne)
{
    // Turned 30 degrees about its centre (80, 65), this 40 by 10 box spans about 39.6 by 28.7 at
    // its corners. That lies inside the extent of the other boxes, so the outer edges checked
    // below come from upright ones.
    CComPtr<IAnnotation4Base> turned = box(60, 60, 40, 10);
    turned->put_Rotation(30, nullptr);
    CComPtr<IAnnotation4Base> no = own(new GroupableBox(0));
    const std::vector<CComPtr<IAnnotation4Base>> members
        = { box(0, 0, 10, 10), no, box(-20, 30, 5, 5), turned, box(200, -5, 1, 400) };
    CoAnnotationCollection* oneByOneGroup = newGroup();
    CoAnnotationCollection* togetherGroup = newGroup();
    CComPtr<IAnnotation4Base> oneByOne = own(oneByOneGroup), together = own(togetherGroup);
    // The group pointer is a temporary here; the reference held by the list pointer keeps the
    // group alive.
    CComPtr<IAnnotation4List> given = listOf(own(newGroup()));
    for (const CComPtr<IAnnotation4Base>& member : members) {
        // The unwilling box is refused by this call, which leaves four members, while
        // InsertAnnotation2 puts all five into the source group.
        listOf(oneByOne)->InsertAnnotation(member, -1);
        given->InsertAnnotation2(member, -1);
    }
    // The unwilling box, second in the source, is dropped at this point, and those after it move
    // up one place.
    listOf(together)->InsertAnnotations(given);
    // The group that was handed over keeps its members.
    EXPECT_EQ(members.size(), given->GetCount());

    ASSERT_EQ(4u, listOf(together)->GetCount());
    // Pointers are compared, so both groups must hold the very same objects and not copies.
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(listOf(oneByOne)->GetSubAnnotationByIndex(i), listOf(together)->GetSubAnnotationByIndex(i))
            << i;
    RectF expected, actual;
    oneByOne->get_RawPosition(&expected);
    together->get_RawPosition(&actual);
    // The comparison is exact: both ways must arrive at the same floats, not merely at close ones.
    EXPECT_EQ(expected.X, actual.X);
    EXPECT_EQ(expected.Y, actual.Y);
    EXPECT_EQ(expected.Width, actual.Width);
    EXPECT_EQ(expected.Height, actual.Height);
    // The left edge belongs to the box at x -20, and the bottom to the one at y -5 with height
    // 400, which ends at 395.
    EXPECT_FLOAT_EQ(-20, actual.X);
    EXPECT_FLOAT_EQ(395, actual.Y + actual.Height);
    EXPECT_EQ(oneByOneGroup->DescendantCount(), togetherGroup->DescendantCount());
    EXPECT_FALSE(togetherGroup->IsDescendant(no));
    given->RemoveAll();
}

TEST(CoAnnotationCollectionTest, GroupInsideItselfIsRefused)
{
    CComPtr<IAnnotation4Base> outer = own(newGroup()), middle = own(newGroup()), inner = own(newGroup());
    // Empty groups answer no "can group": placed without asking.
    ASSERT_EQ(listOf(middle)->InsertAnnotation2(inner, -1), S_OK);
    ASSERT_EQ(listOf(outer)->InsertAnnotation2(middle, -1), S_OK);
    // With outer holding middle and middle holding inner, this would close a loop across two
    // levels, which a look at direct members alone would miss. InsertAnnotation2 leaves out the
    // question about grouping but not this check.
    EXPECT_EQ(listOf(inner)->InsertAnnotation(outer, -1), E_INVALIDARG);
    EXPECT_EQ(listOf(inner)->InsertAnnotation2(outer, -1), E_INVALIDARG);
    EXPECT_EQ(listOf(inner)->GetCount(), 0u);
}

TEST(CoAnnotationCollectionTest, NestedDescendantsAndHasAnnotation)
{
    CoAnnotationCollection* outerGroup = newGroup();
    CComPtr<IAnnotation4Base> outer = own(outerGroup), inner = own(newGroup());
    CComPtr<IAnnotation4Base> deep = box(0, 0, 5, 5);
    // Property 7 holds the number that HasAnnotation searches for. The nested group gets its 42
    // while it still has no members.
    deep->PutProperty(CLongProp(PROPERTYID(7), 41));
    inner->PutProperty(CLongProp(PROPERTYID(7), 42));
    listOf(inner)->InsertAnnotation(deep, -1);
    listOf(outer)->InsertAnnotation(inner, -1);
    // Nested groups count along with their contents, so inner and deep make 2.
    EXPECT_EQ(outerGroup->DescendantCount(), 2u);
    EXPECT_TRUE(outerGroup->IsDescendant(deep));
    EXPECT_TRUE(outerGroup->IsDescendant(inner));
    // The search goes down into inner and finds the box's number, but the number put on the nested
    // group itself is not found.
    EXPECT_TRUE(listOf(outer)->HasAnnotation(41));
    EXPECT_FALSE(listOf(outer)->HasAnnotation(42));
}

TEST(CoAnnotationCollectionTest, PropertiesGoToChildrenOrStayWithTheGroup)
{
    CComPtr<IAnnotation4Base> group = own(newGroup());
    CComPtr<IAnnotation4Base> a = box(0, 0, 10, 10), b = box(20, 0, 10, 10, ANNOTATION_METAFILE);
    listOf(group)->InsertAnnotation(a, -1);

    // With one member the answer is S_OK; once a member of another type joins, the same query
    // gives S_FALSE. The return value therefore has to be read along with the property.
    CLongProp query(PROPERTYID(57));
    EXPECT_EQ(group->GetProperty(&query), S_OK);
    listOf(group)->InsertAnnotation(b, -1);
    EXPECT_EQ(group->GetProperty(&query), S_FALSE);

    // Property 4 is handed on, so both members read back 100. Property 5 below stays with the
    // group, and the member's own value remains 0.
    EXPECT_EQ(group->PutProperty(CLongProp(PROPERTYID(4), 100)), S_OK);
    CLongProp opacity(PROPERTYID(4));
    a->GetProperty(&opacity);
    EXPECT_EQ(opacity.m_Value, 100);
    b->GetProperty(&opacity);
    EXPECT_EQ(opacity.m_Value, 100);
    group->PutProperty(CLongProp(PROPERTYID(5), 3));
    CLongProp locks(PROPERTYID(5));
    group->GetProperty(&locks);
    EXPECT_EQ(locks.m_Value, 3);
    a->GetProperty(&locks);
    EXPECT_EQ(locks.m_Value, 0);

    // A second put replaces the first text and does not add to it.
    group->PutProperty(CStringProp(PROPERTYID(71), CAtlString(L"first")));
    group->PutProperty(CStringProp(PROPERTYID(71), CAtlString(L"second")));
    CStringProp id(PROPERTYID(71));
    group->GetProperty(&id);
    EXPECT_EQ(id.m_Value, CAtlString(L"second"));
}

TEST(CoAnnotationCollectionTest, RedrawRectWithButtonsAtScaleTwo)
{
    CComPtr<IAnnotation4Base> group = own(newGroup());
    listOf(group)->InsertAnnotation(box(100, 100, 50, 50), -1);
    const tagRECT plain = group->get_RedrawRect(false, 2);
    const tagRECT buttons = group->get_RedrawRect(true, 2);
    // The second selection widening is 2.5 at scale 2 (margin 5 / scale).
    RectF sel(0, 0, 0, 0);
    static_cast<CoAnnotationCollection*>(group.p)->AdjustBoundingRectToSelectionRect(sel, 2);
    // The rectangle started with its left edge at 0, so the negated edge is the widening itself.
    // Taking it from the group keeps the expectations in step with the margin used there.
    const float widen = -sel.X;
    // With a widening of 2.5 the buttons add 7 on the left, 18.5 at the top and 9.5 at the right
    // and bottom. Both rectangles hold whole numbers, so their difference can be off by about 1,
    // hence the tolerance of 1.01.
    EXPECT_NEAR(plain.left - buttons.left, widen + 4.5, 1.01);
    EXPECT_NEAR(plain.top - buttons.top, widen + 16, 1.01);
    EXPECT_NEAR(buttons.right - plain.right, widen + 7, 1.01);
    EXPECT_NEAR(buttons.bottom - plain.bottom, widen + 7, 1.01);
}

TEST(CoAnnotationCollectionTest, ErasingTurnedGroupErasesWhereSeen)
{
    CComPtr<IAnnotation4Base> group = own(newGroup());
    // The raw pointer serves to read the recorded points; owned holds the reference that keeps the
    // box alive.
    ErasingBox* child = new ErasingBox;
    CComPtr<IAnnotation4Base> owned = own(child);
    child->put_RawPosition(0, 0, 100, 20, false);
    listOf(group)->InsertAnnotation(owned, -1);
    group->put_Rotation(90, nullptr);
    // Turned about the centre (50, 10): the child's right end (95, 10)
    // shows at (50, 55).
    CRect changed;
    // The group has to turn the point back before passing it on: (50, 55) lies 45 below the
    // centre, and a quarter turn back puts it 45 to the right of it.
    EXPECT_EQ(group->EraseCircle(tagPOINT { 50, 55 }, 3, &changed), S_OK);
    ASSERT_EQ(child->points.size(), 1u);
    EXPECT_NEAR(child->points[0].x, 95, 1);
    EXPECT_NEAR(child->points[0].y, 10, 1);
    // Reported upright: 20 wide, 100 high, about the same centre.
    EXPECT_NEAR(changed.Width(), 20, 2);
    EXPECT_NEAR(changed.Height(), 100, 2);
}

TEST(GroupXmlTest, GoldenTextPerFlavour)
{
    CComPtr<IAnnotation4Base> group = own(newGroup());
    listOf(group)->InsertAnnotation(box(0, 0, 10, 10), -1);
    group->PutProperty(CStringProp(PROPERTYID(12), CAtlString(L"snd")));
    CAtlStringA xml;
    struct Case {
        XSAVE flavour;
        bool sound, transform;
    };
    // Property 12 comes out as soundtoken, which both legacy flavours leave out. The web export is
    // the one without zwk_transform.
    for (const Case& c : { Case { XSAVE_DEFAULT, true, true }, Case { XSAVE_LEGACY1, false, true },
             Case { XSAVE_LEGACY2, false, true }, Case { XSAVE_WEBEXPORT, true, false } }) {
        // The same string is passed each time. If the text were appended and not replaced, the
        // second case would still find the soundtoken of the first.
        ASSERT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(group, xml, c.flavour), S_OK);
        const std::string text(xml);
        EXPECT_NE(text.find("<g class=\"group\""), std::string::npos) << text;
        EXPECT_EQ(text.find("soundtoken") != std::string::npos, c.sound) << c.flavour;
        EXPECT_EQ(text.find("zwk_transform") != std::string::npos, c.transform) << c.flavour;
    }
    EXPECT_EQ(
        CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(nullptr, xml, XSAVE_DEFAULT), E_INVALIDARG);
}

TEST(GroupXmlTest, RoundTripOfNestedGroups)
{
    CComPtr<IAnnotation4Base> outer = own(newGroup()), inner = own(newGroup());
    // An empty group gets in through InsertAnnotation2. It is written but not read back, which is
    // why the loaded inner group ends with one member instead of two.
    listOf(inner)->InsertAnnotation2(own(newGroup()), -1);
    CComPtr<IAnnotation4Base> leaf = own(newGroup());
    listOf(leaf)->InsertAnnotation(box(0, 0, 10, 10), -1);
    listOf(inner)->InsertAnnotation(leaf, -1);
    listOf(outer)->InsertAnnotation(inner, -1);
    // Properties 9, 8, 5 and 6 come out as the attributes shortcut, comment, locked and cloner.
    outer->PutProperty(CStringProp(PROPERTYID(9), CAtlString(L"page://p2")));
    outer->PutProperty(CStringProp(PROPERTYID(8), CAtlString(L"note")));
    outer->PutProperty(CLongProp(PROPERTYID(5), 6));
    outer->PutProperty(CBoolProp(PROPERTYID(6), true));
    CAtlStringA xml, again;
    ASSERT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(outer, xml, XSAVE_DEFAULT), S_OK);
    const std::string text(xml);
    EXPECT_NE(text.find("cloner=\"1\""), std::string::npos);
    EXPECT_NE(text.find("locked=\"6\""), std::string::npos);
    EXPECT_NE(text.find("comment=\"note\""), std::string::npos);
    EXPECT_NE(text.find("shortcut=\"page://p2\""), std::string::npos);

    // The loader hands out a reference in a raw pointer, so own takes it over without adding
    // another.
    IAnnotation4Base* read = nullptr;
    ASSERT_EQ(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml, nullptr, &read, false), S_OK);
    CComPtr<IAnnotation4Base> loaded = own(read);
    ASSERT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(loaded, again, XSAVE_DEFAULT), S_OK);
    const std::string rewritten(again);
    // Neighbouring attributes are searched for as one piece of text, so their order counts as well
    // as their values. The shortcutArea was not set here and is written as 0.
    for (const char* kept :
        { "shortcut=\"page://p2\" shortcutArea=\"0\"", "locked=\"6\" cloner=\"1\" comment=\"note\"" })
        EXPECT_NE(rewritten.find(kept), std::string::npos) << kept;
    CComPtr<IAnnotation4List> list = listOf(loaded);
    ASSERT_EQ(list->GetCount(), 1u);
    // A "group" element without children does not read as an object; the
    // test box is written but has no maker.
    EXPECT_EQ(listOf(list->GetSubAnnotationByIndex(0))->GetCount(), 1u);
}

TEST(GroupXmlTest, ChildListWithLinksAndDeepNesting)
{
    IAnnotation4Base* object = nullptr;
    ASSERT_EQ(CXMLAnnotationHelper::CreateAnnotationFromXMLText(
                  "<svg><g class=\"x\"><g/></g><a xlink:href=\"page://p7\"/><g class=\"y\"/></svg>", nullptr,
                  &object, false),
        E_INVALIDARG); // "svg" is not an object
    TiXmlDocument document;
    // A link belongs to the object in front of it, so p7 goes to the first group. The p0 link has
    // no object in front of it and is dropped, and defs adds neither an object nor an error.
    document.Parse("<page><a xlink:href=\"page://p0\"/><g class=\"x\"/><a xlink:href=\"page://p7\"/>"
                   "<g class=\"y\"/><defs/></page>");
    CAnnotationArray objects;
    EXPECT_EQ(
        CXMLAnnotationHelper::LoadSubAnnotationsFromNode(objects, document.RootElement(), nullptr), S_OK);
    ASSERT_EQ(objects.GetCount(), 2u);
    CStringProp link(PROPERTYID(9));
    objects[0]->GetProperty(&link);
    EXPECT_EQ(link.m_Value, CAtlString(L"page://p7"));
    // Emptied so that the first object's link cannot be taken for the second one's answer.
    link.m_Value.Empty();
    objects[1]->GetProperty(&link);
    EXPECT_TRUE(link.m_Value.IsEmpty());

    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<g class=\"x\">";
        for (int i = 0; i < depth; ++i)
            text += "</g>";
        return text;
    };
    // Refused by the parser before any object is made.
    EXPECT_TRUE(FAILED(
        CXMLAnnotationHelper::CreateAnnotationFromXMLText(nested(10000).c_str(), nullptr, &object, false)));
    // The parser accepts this depth, but the loader does not go down that far. The load still
    // succeeds, and the levels past the limit are left out without an error.
    const std::string deep = nested(1000);
    EXPECT_EQ(CXMLAnnotationHelper::CreateAnnotationFromXMLText(deep.c_str(), nullptr, &object, false), S_OK);
    int levels = 0;
    // Counts the groups that have a member. The innermost loaded group is empty and ends the loop,
    // so MaxLoadDepth nested groups give one less.
    for (CComPtr<IAnnotation4List> list = listOf(object); list && list->GetCount() > 0;
         list = listOf(list->GetSubAnnotationByIndex(0)))
        ++levels;
    EXPECT_EQ(levels, CXMLAnnotationHelper::MaxLoadDepth - 1);
    // This object was not wrapped by own, so the loader's reference is given back by hand.
    object->Release();
    EXPECT_TRUE(
        FAILED(CXMLAnnotationHelper::CreateAnnotationFromXMLText("not xml <", nullptr, &object, false)));
}

TEST(GroupXmlTest, ElementKindTable)
{
    struct Case {
        const char* xml;
        HRESULT result;
        int type;
    };
    // On a polyline, a hilighter of 1 outweighs the class. The class calligraphicink is matched by
    // case, so other spelling falls back to a pen, whereas GROUP is taken as group and refused for
    // having no children. A class nobody knows becomes a collection even when empty.
    const Case cases[] = {
        { "<path lineType=\"CURVE\"/>", S_OK, ANNOTATION_CURVELINE },
        { "<path/>", S_OK, ANNOTATION_SHAPE },
        { "<polyline hilighter=\"0\" class=\"calligraphicink\"/>", S_OK, ANNOTATION_CALLIGRAPHIC },
        { "<polyline hilighter=\"1\" class=\"calligraphicink\"/>", S_OK, ANNOTATION_HILIGHTER },
        { "<polyline class=\"CalligraphicInk\"/>", S_OK, ANNOTATION_PEN },
        { "<FLASHPANEL/>", S_OK, ANNOTATION_FLASHPANEL },
        { "<FLASH/>", E_INVALIDARG, 0 },
        { "<image class=\"Orvan-Math\"/>", S_OK, ANNOTATION_RASTERIMAGE },
        { "<g class=\"GROUP\"/>", E_INVALIDARG, 0 },
        { "<g class=\"group\"><g class=\"x\"/></g>", S_OK, ANNOTATION_COLLECTION },
        { "<g class=\"unheard\"/>", S_OK, ANNOTATION_COLLECTION },
        { "<g class=\"ShortAnswer\"/>", S_OK, ANNOTATION_SHORTANSWER },
        { "<g class=\"juniorquestionchoice\"/>", S_OK, ANNOTATION_JUNIORQUESTIONCHOICE },
        { "<defs/>", S_FALSE, 0 },
        { "<blink/>", E_INVALIDARG, 0 },
    };
    for (const Case& c : cases) {
        TiXmlDocument document;
        document.Parse(c.xml);
        ANNOTATION_TYPE type = ANNOTATION_TYPE(0);
        EXPECT_EQ(CXMLAnnotationHelper::GetAnnotationTypeFromNode(document.RootElement(), &type), c.result)
            << c.xml;
        // For other results the 0 in the table is a filler, so the type is compared only on
        // success.
        if (c.result == S_OK) {
            EXPECT_EQ(int(type), c.type) << c.xml;
        }
    }
    TiXmlDocument noClass;
    noClass.Parse("<g/>");
    ANNOTATION_TYPE type;
    // Without a class there is nothing to choose the kind by. Some failure code is required, not a
    // particular one.
    EXPECT_TRUE(FAILED(CXMLAnnotationHelper::GetAnnotationTypeFromNode(noClass.RootElement(), &type)));
}

TEST(GroupXmlTest, TurnedGroupReadsBackItsMembers)
{
    CComPtr<IAnnotation4Base> group = own(newGroup());
    // Has to come before the load, or the image elements would be written but not read back.
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, &ImageBox::Make);
    CComPtr<IAnnotation4Base> a = own(newGroup()), b = own(new ImageBox);
    CComPtr<IAnnotation4Base> inner = own(new ImageBox);
    inner->put_RawPosition(10, 10, 50, 30, false);
    b->put_RawPosition(80, 60, 110, 90, false);
    listOf(a)->InsertAnnotation(inner, -1);
    listOf(group)->InsertAnnotation(a, -1);
    listOf(group)->InsertAnnotation(b, -1);
    // The positions to compare with are read from the live group after this turn, so whatever the
    // turn does to the members has to survive the trip through the text.
    group->put_Rotation(30, nullptr);
    CAtlStringA xml;
    ASSERT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(group, xml, XSAVE_DEFAULT), S_OK);
    IAnnotation4Base* read = nullptr;
    ASSERT_EQ(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml, nullptr, &read, false), S_OK)
        << xml.GetString();
    CComPtr<IAnnotation4Base> loaded = own(read);
    EXPECT_NEAR(loaded->get_Rotation(), 30, 0.01);
    CComPtr<IAnnotation4List> list = listOf(loaded);
    ASSERT_EQ(list->GetCount(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        RectF want, got;
        listOf(group)->GetSubAnnotationByIndex(i)->get_RawPosition(&want);
        list->GetSubAnnotationByIndex(i)->get_RawPosition(&got);
        EXPECT_NEAR(got.X, want.X, 0.01) << i;
        EXPECT_NEAR(got.Y, want.Y, 0.01) << i;
        EXPECT_NEAR(got.Width, want.Width, 0.01) << i;
        EXPECT_NEAR(got.Height, want.Height, 0.01) << i;
    }
    // Clears the entry, since a later test would otherwise read images as ImageBox objects.
    RegisterAnnotationMaker(ANNOTATION_RASTERIMAGE, nullptr);
}
