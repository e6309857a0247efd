// The page controller's changes to existing objects: properties (in place,
// on groups and through clones), position, rotation, mirroring, snapping,
// page height, connection candidates, replacement of objects and images,
// and the question record.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CTextPropertiesPtr.h"
#include "IAnnotation4List.h"
#include "MakeTestLesson.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"

#include <QString>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

const ANNOTATION_ID kEditNoId = 0xFFFFFFFFu;

ANNOTATION_ID EditTestId(IAnnotation4Base* object)
{
    CLongProp id(PROPERTYID(7), -1);
    object->GetProperty(&id);
    return ANNOTATION_ID(uint64_t(id.m_Value) & 0xFFFFFFFFu);
}

CAtlString EditTestGuid(IAnnotation4Base* object)
{
    CStringProp guid(PROPERTYID(71));
    object->GetProperty(&guid);
    return guid.m_Value;
}

CComPtr<IAnnotation4Base> EditTestBox(ANNOTATION_TYPE type, RectF bounds = RectF(10, 20, 40, 20))
{
    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox(type));
    box->put_RawPosition(bounds);
    return box;
}

CComPtr<IAnnotation4Base> EditTestGroup(std::initializer_list<IAnnotation4Base*> members)
{
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(group);
    for (IAnnotation4Base* member : members)
        list->InsertAnnotation2(member, -1);
    return group;
}

std::string EditTestRect(const tagRECT& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
        + std::to_string(r.bottom);
}

std::string EditTestRect(const RectF& r)
{
    return EditTestRect(tagRECT { int(r.X), int(r.Y), int(r.X + r.Width), int(r.Y + r.Height) });
}

std::string EditTestNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

long EditTestLong(IAnnotation4Base* object, int code)
{
    CLongProp value(PROPERTYID(code), -7);
    object->GetProperty(&value);
    return value.m_Value;
}

bool EditTestBool(IAnnotation4Base* object, int code)
{
    CBoolProp value(PROPERTYID(code), false);
    object->GetProperty(&value);
    return value.m_Value;
}

class PageEditPropertiesTest : public ::testing::Test {
protected:
    PageEditPropertiesTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Editing")))
    {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        CScrivletNotifier* notifier = document->GetNotifier();
        notifier->PageAreaChanged +=
            [this](PAGE_ID, tagRECT area) { events.push_back("area " + EditTestRect(area)); };
        notifier->PageRegionInvalidated += [this](PAGE_ID, CRect* area) {
            events.push_back(area ? "content " + EditTestRect(*area) : "content null");
        };
        notifier->PropertyChanged += [this](PAGE_ID, ANNOTATION_ID id, const CAnnProp* before,
                                         const CAnnProp* after, const POINTER_ID& pointer) {
            events.push_back("property " + Name(id) + " " + std::to_string(int(after->m_ID)) + " "
                + std::to_string(int(pointer.GetValue())));
            EXPECT_EQ(before->m_ID, after->m_ID);
        };
        notifier->AnnotationMoved +=
            [this](PAGE_ID, ANNOTATION_ID id, RectF before, RectF after, const POINTER_ID& pointer) {
                events.push_back("moved " + Name(id) + " " + EditTestRect(before) + " to "
                    + EditTestRect(after) + " " + std::to_string(int(pointer.GetValue())));
            };
        notifier->AnnotationRotated += [this](PAGE_ID, ANNOTATION_ID id, float before, float after,
                                           const POINTER_ID& pointer, PointF* centre) {
            events.push_back("rotated " + Name(id) + " " + EditTestNumber(before) + " "
                + EditTestNumber(after) + " " + std::to_string(int(pointer.GetValue()))
                + (centre ? " centre" : ""));
        };
        notifier->Annotation3DRotate += [this](PAGE_ID, ANNOTATION_ID id, const CAtlStringA& before,
                                            const CAtlStringA& after, const POINTER_ID&) {
            events.push_back("turned " + Name(id) + " " + before.GetString() + " " + after.GetString());
        };
        notifier->AnnotationRotationPointMoved += [this](PAGE_ID, ANNOTATION_ID id, PointF, PointF after) {
            events.push_back(
                "pivot " + Name(id) + " " + EditTestNumber(after.X) + " " + EditTestNumber(after.Y));
        };
        notifier->AnnotationSnapped +=
            [this](PAGE_ID, ANNOTATION_ID id, ANNOTATION_ID target, ANNOTATION_ID) {
                events.push_back("snapped " + Name(id) + " " + Name(target));
            };
        notifier->AnnotationReplaced += [this](PAGE_ID, ANNOTATION_ID before, ANNOTATION_ID after,
                                            ANNOTATION_ID parent, const POINTER_ID& pointer) {
            events.push_back("replaced " + Name(before) + " " + Name(after) + " " + Name(parent) + " "
                + std::to_string(int(pointer.GetValue())));
        };
        notifier->AnnotationAdded += [this](PAGE_ID, ANNOTATION_ID id, unsigned index, bool record,
                                         const POINTER_ID&, bool) {
            events.push_back("added " + Name(id) + " " + std::to_string(int(index)) + (record ? " 1" : " 0"));
        };
        notifier->AnnotationDeleted +=
            [this](PAGE_ID, ANNOTATION_ID id, unsigned index, bool record, const POINTER_ID&, bool) {
                events.push_back(
                    "deleted " + Name(id) + " " + std::to_string(int(index)) + (record ? " 1" : " 0"));
            };
        controller = boost::make_shared<CScrivPageController>(document.get(), model);
    }

    ANNOTATION_ID Place(IAnnotation4Base* object, const char* name)
    {
        const ANNOTATION_ID id = controller->AddToMasterList(object, true);
        names[id] = name;
        EXPECT_EQ(S_OK, controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID(0)));
        events.clear();
        controller->ClearDirty();
        return id;
    }
    void Name(IAnnotation4Base* object, const char* name) { names[EditTestId(object)] = name; }
    std::string Name(ANNOTATION_ID id) const
    {
        if (id == kEditNoId)
            return "-1";
        auto found = names.find(id);
        return found != names.end() ? found->second : std::to_string(int(id));
    }
    // The events without the redraws.
    std::vector<std::string> Changes() const
    {
        std::vector<std::string> changes;
        for (const std::string& event : events) {
            if (event.rfind("area", 0) != 0 && event.rfind("content", 0) != 0)
                changes.push_back(event);
        }
        return changes;
    }
    std::vector<ANNOTATION_ID> Foreground() const
    {
        std::vector<ANNOTATION_ID> ids;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i)
            ids.push_back(EditTestId(model->GetForegroundAnnotationByIndex(i)));
        return ids;
    }

    boost::shared_ptr<CScrivletDocument> document;
    boost::shared_ptr<CScrivPageModel> model;
    boost::shared_ptr<CScrivPageController> controller;
    std::map<ANNOTATION_ID, std::string> names;
    std::vector<std::string> events;
};

using EditLines = std::vector<std::string>;

TEST_F(PageEditPropertiesTest, QuestionRecordTakesEveryAttributeEscaped)
{
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(
        L"1.", 60, L"Which?", 600, "choice", "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr);
    ASSERT_TRUE(question);
    const ANNOTATION_ID id = Place(question, "q");

    const char* odd = "it's \"R&D\" <caf\xc3\xa9> &#x41;";
    auto attributes = boost::make_shared<CQuestionAttributes>();
    attributes->m_strCorrect = CAtlString(QString::fromUtf8(odd));
    attributes->m_strLabelStyle = "lower-roman";
    attributes->m_strFormat = "multiple";
    attributes->m_strExplanation = CAtlString(QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac & \"x\""));
    attributes->m_strTags = CAtlString(QString::fromUtf8("a'b<c>"));
    attributes->m_strPoints = "2.5";
    attributes->m_strMathGradingOption = CAtlString(QString::fromUtf8("\xc3\xa9quivalent"));
    EXPECT_EQ(S_OK, controller->SetQuestionAttributes(id, attributes));

    auto read = boost::make_shared<CQuestionAttributes>();
    CQuestionUtilities::GetQuestionAttributes(question, read);
    EXPECT_EQ(attributes->m_strCorrect, read->m_strCorrect);
    EXPECT_STREQ("lower-roman", read->m_strLabelStyle.GetString());
    EXPECT_STREQ("multiple", read->m_strFormat.GetString());
    EXPECT_EQ(attributes->m_strExplanation, read->m_strExplanation);
    EXPECT_EQ(attributes->m_strTags, read->m_strTags);
    EXPECT_STREQ("2.5", read->m_strPoints.GetString());
    EXPECT_EQ(attributes->m_strMathGradingOption, read->m_strMathGradingOption);
    // Written for the all-users pointer, on the question itself.
    EXPECT_EQ(EditLines({ "property q 76 -1" }), Changes());
    EXPECT_TRUE(controller->IsDirty());
}

TEST_F(PageEditPropertiesTest, QuestionRecordOfMissingObjectsOrWithoutAttributesChangesNothing)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID id = Place(box, "box");
    auto attributes = boost::make_shared<CQuestionAttributes>();
    attributes->m_strFormat = "choice";
    EXPECT_EQ(E_INVALIDARG, controller->SetQuestionAttributes(id + 100, attributes));
    EXPECT_EQ(E_INVALIDARG, controller->SetQuestionAttributes(id, nullptr));
    // An object without a question record keeps having none.
    EXPECT_GT(0, controller->SetQuestionAttributes(id, attributes));
    EXPECT_TRUE(events.empty());
}


CComPtr<IAnnotation4Base> EditTestText(ITempFileManager* workingSet, const wchar_t* words)
{
    CAtlString text(words);
    CFontInfo font(CAtlString(L"Arial"), 1, 20, false, false, false, 0);
    CComPtr<IAnnotation4Base> object = CTextHelper::CreateTextAnnotation(text, &font, workingSet, 400, 0, false);
    if (object)
        object->put_RawPosition(100, 100, 300, 140, true);
    return object;
}

CFontInfoProp EditTestFont()
{
    return CFontInfoProp(CFontInfo(CAtlString(L"Arial"), 1, 40, true, false, false, 0));
}

TEST_F(PageEditPropertiesTest, InPlaceChangeFiresItsEventsInOrder)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID id = Place(box, "box");
    const std::string rect = EditTestRect(box->get_RedrawRect(false, 1.0f));
    ANNOTATION_ID newId = 5;
    EXPECT_EQ(S_OK, controller->PutAnnotationProperty(id, CLongProp(PROPERTYID(4), 128), &newId, POINTER_ID(3)));
    EXPECT_EQ(kEditNoId, newId);
    EXPECT_EQ(128, EditTestLong(box, 4));
    EXPECT_EQ(EditLines({ "area 0 0 800 6000", "area " + rect, "area 0 0 800 6000", "property box 4 3",
                  "area " + rect, "content null" }),
        events);
    EXPECT_TRUE(controller->IsDirty());

    // The same value again: nothing to tell, yet the page counts as changed.
    events.clear();
    controller->ClearDirty();
    EXPECT_EQ(S_OK, controller->PutAnnotationProperty(id, CLongProp(PROPERTYID(4), 128), nullptr, POINTER_ID(3)));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(controller->IsDirty());
}

TEST_F(PageEditPropertiesTest, UnknownIdsAndNullRecords)
{
    CComPtr<IAnnotation4Base> box = EditTestBox(ANNOTATION_PEN);
    const ANNOTATION_ID id = Place(box, "box");
    ANNOTATION_ID newId = 5;
    CAtlArray<CAnnProp*> none;
    none.Add(nullptr);
    EXPECT_EQ(E_INVALIDARG, controller->PutAnnotationProperties(id + 50, none, &newId, POINTER_ID(0)));
    EXPECT_EQ(kEditNoId, newId);
    EXPECT_EQ(S_OK, controller->PutAnnotationProperties(id, none, &newId, POINTER_ID(0)));
    EXPECT_EQ(kEditNoId, newId);
    CAtlArray<ANNOTATION_ID> ids;
    ids.Add(id + 50);
    EXPECT_EQ(S_OK, controller->MirrorAnnotations(ids, PROPERTYID(50), POINTER_ID(0)));
    CComPtr<IAnnotation4Base> missing;
    EXPECT_EQ(E_INVALIDARG, controller->PutPosition(id + 50, RectF(0, 0, 1, 1), POINTER_ID(0)));
    EXPECT_EQ(E_INVALIDARG, controller->PutRotation(id + 50, 10, POINTER_ID(0), nullptr));
    EXPECT_EQ(E_INVALIDARG, controller->DeltaRotation(id + 50, 10, POINTER_ID(0)));
    EXPECT_EQ(E_INVALIDARG, controller->OffsetAnnotation(id + 50, 1, 1, 1, POINTER_ID(0)));
    EXPECT_EQ(E_INVALIDARG, controller->Put3DRotation(id + 50, "1,0,0,0,1,0,0,0,1"));
    EXPECT_EQ(E_INVALIDARG, controller->ReplaceAnnotation(id + 50, id, kEditNoId, true, POINTER_ID(0)));
    EXPECT_EQ(E_INVALIDARG, controller->SubstituteAnnotation(id + 50, EditTestBox(ANNOTATION_PEN)));
    EXPECT_EQ(E_INVALIDARG, controller->SubstituteAnnotation(id, nullptr));
    EXPECT_EQ(kEditNoId, controller->ReplaceImageFile(id + 50, COrvanFilePath(CAtlString(L"/none.png"))));
    ANNOTATION_ID newText = 5;
    newId = 5;
    EXPECT_EQ(E_UNEXPECTED, controller->ReplaceTextAnnotationInsideGroup(
                                id + 50, id, CTextPropertiesPtr(), &newId, &newText));
    EXPECT_EQ(kEditNoId, newId);
    EXPECT_EQ(E_INVALIDARG, controller->Replace3DObjectLabel(id + 50, kEditNoId, 0, false));
    CAnnotationArray labels;
    EXPECT_EQ(E_POINTER, controller->DropLabelOn3DObject(nullptr, labels, PointF()));
    controller->MoveRotationPoint(id + 50, PointF(1, 1), POINTER_ID(0));
    controller->AddPageHeightByObjectHeightChange(missing);
    EXPECT_FALSE(controller->PageHasConnectionCandidateFor(missing));
    EXPECT_TRUE(events.empty());
    RectF bounds;
    box->get_RawPosition(&bounds);
    EXPECT_EQ(EditTestRect(RectF(10, 20, 40, 20)), EditTestRect(bounds));
}
} // namespace
