// Groups on a page: handwriting gathered into automatic groups by time,
// look and nearness, groups made from a list of objects, and groups
// dissolved again.

#include "CScrivPageController.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CColorProp.h"
#include "CLongProp.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "IAnnotation4List.h"
#include "MakeTestLesson.h"
#include "RegisterInkAnnotations.h"

#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

ANNOTATION_ID GroupingTestId(IAnnotation4Base* object)
{
    CLongProp id(PROPERTYID(7), -1);
    object->GetProperty(&id);
    return ANNOTATION_ID(uint64_t(id.m_Value) & 0xFFFFFFFFu);
}

// A straight pen stroke from (left, top) to (right, bottom), black, 3 wide.
CComPtr<IAnnotation4Base> GroupingTestStroke(
    float left, float top, float right, float bottom, ANNOTATION_TYPE type = ANNOTATION_PEN)
{
    CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(type, nullptr);
    if (!stroke)
        return stroke;
    stroke->put_RawPosition(left, top, right, bottom, false);
    stroke->PutProperty(CColorProp(PROPERTYID(1), 0x000000u));
    stroke->PutProperty(CLongProp(PROPERTYID(3), 3));
    stroke->PutProperty(CLongProp(PROPERTYID(4), 255));
    return stroke;
}

class PageGroupingTest : public ::testing::Test {
public:
    PageGroupingTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Grouping")))
    {
        RegisterInkAnnotations();
        controller = boost::make_shared<CScrivPageController>(document.get(), model);
        controller->SetWritingClock([this] { return now; });
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->AnnotationInserted += [this](PAGE_ID, ANNOTATION_ID id) {
            events.push_back("inserted " + Name(id));
        };
        notifier->AnnotationAdded
            += [this](PAGE_ID, ANNOTATION_ID id, unsigned, bool record, const POINTER_ID& pointer, bool) {
                  events.push_back("added " + Name(id) + (record ? "" : " member") + " "
                      + std::to_string(int(pointer.GetValue())));
              };
        notifier->AnnotationDeleted
            += [this](PAGE_ID, ANNOTATION_ID id, unsigned, bool record, const POINTER_ID& pointer, bool) {
                  events.push_back("deleted " + Name(id) + (record ? "" : " member") + " "
                      + std::to_string(int(pointer.GetValue())));
              };
    }

    // Hands a registered stroke to groupable writing, as the host does when
    // a stroke is finished.
    long Write(const CComPtr<IAnnotation4Base>& stroke, const char* name, POINTER_ID pointer = POINTER_ID(0x105))
    {
        const ANNOTATION_ID id = controller->AddToMasterList(stroke, true);
        names[id] = name;
        return controller->AddGroupableWritingToPage(id, pointer);
    }
    std::string Name(ANNOTATION_ID id) const
    {
        if (id == ANNOTATION_ID(0xFFFFFFFFu))
            return "none";
        auto found = names.find(id);
        if (found != names.end())
            return found->second;
        CComPtr<IAnnotation4Base> object = model->FindInMasterList(id);
        return object && object->GetAnnotationType() == ANNOTATION_COLLECTION ? "group" : std::to_string(int(id));
    }
    // The foreground, bottom first, with the members of each group.
    std::string Page() const
    {
        std::string text;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i) {
            CComPtr<IAnnotation4Base> object = model->GetForegroundAnnotationByIndex(i);
            text += text.empty() ? "" : " ";
            CComPtr<IAnnotation4List> list = object->GetAnnotationType() == ANNOTATION_COLLECTION
                ? CAnnotationManipulator::MakeList(object)
                : CComPtr<IAnnotation4List>();
            if (!list) {
                text += Name(GroupingTestId(object));
                continue;
            }
            text += "(";
            for (unsigned m = 0; m < list->GetCount(); ++m)
                text += (m ? " " : "") + Member(list->GetSubAnnotationByIndex(m));
            text += ")";
        }
        return text;
    }
    // Members are told apart by object, since grouping may give them new ids.
    std::string Member(IAnnotation4Base* object) const
    {
        for (const auto& known : strokes) {
            if (known.second.p == object)
                return known.first;
        }
        return "?";
    }
    CComPtr<IAnnotation4Base> Stroke(const std::string& name, float left, float top, float right, float bottom,
        ANNOTATION_TYPE type = ANNOTATION_PEN)
    {
        CComPtr<IAnnotation4Base> stroke = GroupingTestStroke(left, top, right, bottom, type);
        strokes.emplace_back(name, stroke);
        return stroke;
    }

    uint32_t now = 1000;
    boost::shared_ptr<CScrivletDocument> document;
    boost::shared_ptr<CScrivPageModel> model;
    boost::shared_ptr<CScrivPageController> controller;
    std::map<ANNOTATION_ID, std::string> names;
    std::vector<std::pair<std::string, CComPtr<IAnnotation4Base>>> strokes;
    std::vector<std::string> events;
};

using GroupingLines = std::vector<std::string>;

TEST_F(PageGroupingTest, ASecondStrokeJoinsOnlyWhenCloseInTimeLookAndPlace)
{
    // The first stroke is 10 wide and 40 high at x 100; each case writes a
    // second one after it.
    struct Case {
        const char* name;
        std::function<CComPtr<IAnnotation4Base>(PageGroupingTest&)> second;
        uint32_t after;
        POINTER_ID pointer;
        bool joins;
    };
    const POINTER_ID first(0x105);
    const std::vector<Case> cases = {
        { "3000 ms later", [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140); }, 3000, first, true },
        { "3001 ms later", [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140); }, 3001, first,
            false },
        { "same low pointer bits", [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140); }, 10,
            POINTER_ID(0x205), true },
        { "another pointer", [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140); }, 10,
            POINTER_ID(0x106), false },
        // A narrow stroke reaches 40 units, plus 20 of its own.
        { "30 units away", [](PageGroupingTest& t) { return t.Stroke("b", 140, 100, 150, 140); }, 10, first, true },
        { "59 units away", [](PageGroupingTest& t) { return t.Stroke("b", 169, 100, 179, 140); }, 10, first, true },
        { "80 units away", [](PageGroupingTest& t) { return t.Stroke("b", 190, 100, 200, 140); }, 10, first, false },
        // 20 wide and 200 high: half the height, 100, is the reach.
        { "tall stroke 115 away", [](PageGroupingTest& t) { return t.Stroke("b", 225, 0, 245, 200); }, 10, first,
            true },
        { "tall stroke 125 away", [](PageGroupingTest& t) { return t.Stroke("b", 235, 0, 255, 200); }, 10, first,
            false },
        { "far below", [](PageGroupingTest& t) { return t.Stroke("b", 100, 170, 110, 210); }, 10, first, false },
        { "another colour",
            [](PageGroupingTest& t) {
                CComPtr<IAnnotation4Base> b = t.Stroke("b", 120, 100, 130, 140);
                b->PutProperty(CColorProp(PROPERTYID(1), 0x0000FFu));
                return b;
            },
            10, first, false },
        { "another width",
            [](PageGroupingTest& t) {
                CComPtr<IAnnotation4Base> b = t.Stroke("b", 120, 100, 130, 140);
                b->PutProperty(CLongProp(PROPERTYID(3), 8));
                return b;
            },
            10, first, false },
        { "another opacity",
            [](PageGroupingTest& t) {
                CComPtr<IAnnotation4Base> b = t.Stroke("b", 120, 100, 130, 140);
                b->PutProperty(CLongProp(PROPERTYID(4), 128));
                return b;
            },
            10, first, false },
        { "another type",
            [](PageGroupingTest& t) { return t.Stroke("b", 120, 100, 130, 140, ANNOTATION_HILIGHTER); }, 10, first,
            false },
        { "first stroke moved",
            [](PageGroupingTest& t) {
                t.strokes.front().second->put_RawPosition(100, 105, 110, 145, false);
                return t.Stroke("b", 120, 100, 130, 140);
            },
            10, first, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageGroupingTest& t = *this;
        t.events.clear();
        t.strokes.clear();
        t.names.clear();
        t.model = boost::shared_ptr<CScrivPageModel>(
            new CScrivPageModel(t.document.get(), PAGE_ID(L"page2.svg"), CAtlString(L"Cases")));
        t.controller = boost::make_shared<CScrivPageController>(t.document.get(), t.model);
        t.controller->SetWritingClock([&t] { return t.now; });
        t.now = 5000;
        ASSERT_EQ(S_OK, t.Write(t.Stroke("a", 100, 100, 110, 140), "a", first));
        CComPtr<IAnnotation4Base> second = c.second(t);
        ASSERT_TRUE(second);
        t.now += c.after;
        ASSERT_EQ(S_OK, t.Write(second, "b", c.pointer));
        EXPECT_EQ(c.joins ? "(a b)" : "a b", t.Page());
        // An entry too old to join is gone as well.
        EXPECT_EQ(c.joins || c.after > 3000 ? 1u : 2u, t.controller->GetAutoGroups().size());
    }
}

TEST_F(PageGroupingTest, TheSecondStrokeTurnsTheHolderIntoAGroupOnThePage)
{
    ASSERT_EQ(S_OK, Write(Stroke("a", 100, 100, 110, 140), "a"));
    EXPECT_EQ((GroupingLines { "added a 261", "inserted a" }), events);
    ASSERT_EQ(1u, controller->GetAutoGroups().size());
    EXPECT_EQ(0, controller->GetAutoGroups().begin()->first);
    EXPECT_EQ(5, controller->GetAutoGroups().begin()->second.pointer);
    // A holder is no page object yet.
    EXPECT_EQ("a", Page());
    events.clear();

    now += 500;
    ASSERT_EQ(S_OK, Write(Stroke("b", 120, 100, 130, 140), "b"));
    EXPECT_EQ((GroupingLines { "deleted a 261", "added group 261", "added a member 261", "inserted none",
                  "inserted b" }),
        events);
    EXPECT_EQ("(a b)", Page());
    EXPECT_EQ(now, controller->GetAutoGroups().begin()->second.time);
    events.clear();

    now += 2999;
    ASSERT_EQ(S_OK, Write(Stroke("c", 140, 100, 150, 140), "c"));
    EXPECT_EQ((GroupingLines { "inserted none", "inserted c" }), events);
    EXPECT_EQ("(a b c)", Page());
}

TEST_F(PageGroupingTest, EveryTenthMemberRenewsTheGroupObjectKeepingTheOrder)
{
    std::string expected;
    CComPtr<IAnnotation4List> group;
    for (int i = 0; i < 21; ++i) {
        const std::string name = "s" + std::to_string(i);
        now += 100;
        ASSERT_EQ(S_OK, Write(Stroke(name, 100 + 15 * i, 100, 110 + 15 * i, 140), name.c_str()));
        expected += (i ? " " : "") + name;
        ASSERT_EQ(1u, controller->GetAutoGroups().size());
        CComPtr<IAnnotation4List> current = controller->GetAutoGroups().begin()->second.group;
        const int members = i + 1;
        if (members > 2)
            EXPECT_EQ(members % 10 == 0, current != group) << members;
        group = current;
    }
    EXPECT_EQ("(" + expected + ")", Page());
    EXPECT_EQ(1u, model->GetForegroundAnnotationCount());
}

TEST_F(PageGroupingTest, EntriesEndByAgeOrWhenClearedAndKeysFillFromTheCount)
{
    ASSERT_EQ(S_OK, Write(Stroke("a", 100, 100, 110, 140), "a", POINTER_ID(1)));
    now += 2000;
    ASSERT_EQ(S_OK, Write(Stroke("b", 400, 100, 410, 140), "b", POINTER_ID(2)));
    auto keys = [this] {
        std::vector<int> list;
        for (const auto& entry : controller->GetAutoGroups())
            list.push_back(entry.first);
        return list;
    };
    EXPECT_EQ((std::vector<int> { 0, 1 }), keys());
    // The first entry is now too old and goes; one entry is left, under
    // key 1, so the new one takes 2.
    now += 1500;
    ASSERT_EQ(S_OK, Write(Stroke("c", 700, 100, 710, 140), "c", POINTER_ID(3)));
    EXPECT_EQ((std::vector<int> { 1, 2 }), keys());

    // The clock may wrap between two strokes.
    now = 0xFFFFFF00u;
    controller->ClearAllAutoGroups();
    ASSERT_EQ(S_OK, Write(Stroke("d", 100, 300, 110, 340), "d", POINTER_ID(1)));
    now = 0x100u;
    ASSERT_EQ(S_OK, Write(Stroke("e", 120, 300, 130, 340), "e", POINTER_ID(1)));
    EXPECT_EQ("a b c (d e)", Page());

    events.clear();
    controller->ClearDirty();
    controller->ForceGroupableWritingFinish(POINTER_ID(7));
    EXPECT_TRUE(controller->GetAutoGroups().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(controller->IsDirty());
    ASSERT_EQ(S_OK, Write(Stroke("f", 140, 300, 150, 340), "f", POINTER_ID(1)));
    EXPECT_EQ("a b c (d e) f", Page());
}

TEST_F(PageGroupingTest, AStrokeTheMasterListDoesNotHoldFails)
{
    EXPECT_EQ(E_FAIL, controller->AddGroupableWritingToPage(ANNOTATION_ID(4242), POINTER_ID(1)));
    EXPECT_EQ(E_FAIL, controller->AddGroupableWritingToPage(ANNOTATION_ID(0xFFFFFFFFu), POINTER_ID(1)));
    EXPECT_TRUE(controller->GetAutoGroups().empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ("", Page());
}

} // namespace
