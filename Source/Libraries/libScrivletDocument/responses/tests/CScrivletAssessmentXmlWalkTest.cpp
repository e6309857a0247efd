// Filling the gradebook from a lesson: which pages of a group make up the
// question set of a page, and what each question entry carries.

#include "CScrivletAssessmentXml.h"

#include "AnnotationFactory.h"
#include "CGroupListModel.h"
#include "CQuestionUtilities.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CVoxtalPageAttr.h"
#include "IDocumentUIState.h"
#include "IGroupModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"
#include "pagelistmodel.h"

#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Voxtal::XmlSchema;

const char16_t* const kWalkNs = u"http://orvan.example/2008/voxtal/";

std::string WalkUtf8(const char16_t* text)
{
    return QString::fromUtf16(text ? text : u"").toStdString();
}

std::string WalkText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// The attribute of every element with the local name, in document order.
std::vector<std::string> WalkAttributes(const boost::shared_ptr<Voxtal::XmlDocument>& doc, const char16_t* name,
    const char16_t* attribute, const char16_t* uri = kWalkNs)
{
    std::vector<std::string> values;
    const Voxtal::XmlElementList found = XmlSchema::GetElementsByTagName(XmlSchema::DocumentElement(doc), name, kWalkNs);
    for (int i = 0; found[i]; ++i)
        values.push_back(WalkUtf8(XmlSchema::GetAttribute(found[i], attribute, uri, u"-")));
    return values;
}

CComPtr<IAnnotation4Base> WalkQuestion()
{
    return CQuestionUtilities::CreateQuestionAnnotation(L"1", 60, L"Which is red?", 600, "choice", "upper-alpha",
        "1", "1", "", "", L"", nullptr, nullptr);
}

CComPtr<IAnnotation4Base> WalkResponder(ANNOTATION_TYPE type, const wchar_t* guid, int label)
{
    CComPtr<IAnnotation4Base> object = CreateAnnotationObject(type, nullptr);
    if (!object)
        return object;
    object->PutProperty(CStringProp(PROPERTYID(71), CAtlString(guid)));
    const std::string record = "<choicetext label='" + std::to_string(label) + "'/>";
    object->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
    return object;
}

class CScrivletAssessmentXmlWalkTest : public ::testing::Test {
protected:
    CScrivletAssessmentXmlWalkTest() { RegisterTextTableQuestionAnnotations(); }

    CPageListModel& PageList() { return *boost::dynamic_pointer_cast<CPageListModel>(lesson->GetPageListModel()); }

    // One group of pages of the given kinds, each with a question object
    // (covers only when asked).
    void Build(const std::vector<int>& kinds, bool coverQuestions = true)
    {
        const tagGROUPID group = lesson->GetGroupListModel()->AddGroup(0xFFFFFFFFu);
        for (int kind : kinds) {
            const PAGE_ID page = PageList().AddPage(0xFFFFFFFFu);
            lesson->GetGroupListModel()->GetGroup(group)->AddPage(page, 0xFFFFFFFFu);
            const boost::shared_ptr<IScrivPageModel> model = PageList().GetPageModel(page);
            ASSERT_TRUE(model);
            model->GetVoxtalPageAttr()->m_kind = kind;
            if (kind != 0 || coverQuestions)
                Place(model, WalkQuestion());
            pages.push_back(page);
        }
        lesson->GetGroupListModel()->RefreshAllGroups();
    }
    void Place(const boost::shared_ptr<IScrivPageModel>& model, const CComPtr<IAnnotation4Base>& object)
    {
        ASSERT_TRUE(object);
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        ASSERT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
    }
    std::string Urn(size_t index)
    {
        return "urn:com.orvanco.scrivlet:" + WalkText(PageList().GetPageModel(pages.at(index))->getPageGuid());
    }
    std::vector<std::string> Urns(std::initializer_list<size_t> indices)
    {
        std::vector<std::string> urns;
        for (size_t i : indices)
            urns.push_back(Urn(i));
        return urns;
    }

    boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeTestLesson();
    std::vector<PAGE_ID> pages;
};

TEST_F(CScrivletAssessmentXmlWalkTest, TheQuestionSetRunsFromItsCoverToTheNextCover)
{
    ASSERT_NO_FATAL_FAILURE(Build({ 1, 1, 0, 1, 1, 0, 1 }));
    const struct {
        size_t at;
        std::vector<size_t> added;
        size_t cover;
        size_t stop;
    } cases[] = {
        { 3, { 2, 3, 4 }, 2, 5 },
        { 2, { 2, 3, 4 }, 2, 5 },
        { 6, { 5, 6 }, 5, 6 },
        { 1, { 1 }, 1, 1 },
    };
    for (const auto& c : cases) {
        boost::shared_ptr<Voxtal::XmlDocument> out = XmlSchema::NewDoc(u"<filled/>");
        const PAGE_ID stop = lesson->GetXml()->CreateAssessmentXml(lesson, out, pages.at(c.at), true, u"ignored");
        EXPECT_EQ(WalkText(CAtlString(pages.at(c.stop).GetText())), WalkText(CAtlString(stop.GetText()))) << c.at;
        std::vector<std::string> expected;
        for (size_t i : c.added)
            expected.push_back(Urn(i));
        EXPECT_EQ(expected, WalkAttributes(out, u"question", u"resourceid")) << c.at;
        EXPECT_EQ(expected, WalkAttributes(out, u"presentation", u"resourceid")) << c.at;
        EXPECT_EQ(std::vector<std::string> { Urn(c.cover) }, WalkAttributes(out, u"assessment", u"resourceid"))
            << c.at;
        EXPECT_EQ(std::vector<std::string> { "false" }, WalkAttributes(out, u"assessment", u"anonymous"));
    }
}

TEST_F(CScrivletAssessmentXmlWalkTest, AnEmptyPageIdWalksFromTheCurrentPage)
{
    ASSERT_NO_FATAL_FAILURE(Build({ 0, 1, 1, 0 }));
    lesson->GetDocUIState()->SetCurrentPage(pages.at(1), false, false);
    boost::shared_ptr<Voxtal::XmlDocument> out;
    const PAGE_ID stop = lesson->GetXml()->CreateAssessmentXml(lesson, out, PAGE_ID(), false, nullptr);
    EXPECT_EQ(WalkText(CAtlString(pages.at(3).GetText())), WalkText(CAtlString(stop.GetText())));
    EXPECT_EQ(Urns({ 0, 1, 2 }), WalkAttributes(out, u"question", u"resourceid"));
}

TEST_F(CScrivletAssessmentXmlWalkTest, APageIdNamingNoPageAddsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Build({ 0, 1 }));
    boost::shared_ptr<Voxtal::XmlDocument> out = XmlSchema::NewDoc(u"<filled/>");
    const PAGE_ID stop = lesson->GetXml()->CreateAssessmentXml(lesson, out, PAGE_ID(CAtlString(L"no.such.page")), false, nullptr);
    EXPECT_TRUE(stop.IsEmpty());
    ASSERT_TRUE(out);
    EXPECT_FALSE(XmlSchema::DocumentElement(out));
}

TEST_F(CScrivletAssessmentXmlWalkTest, ChoicesComeInLabelOrderAndBoxesAsInputs)
{
    ASSERT_NO_FATAL_FAILURE(Build({ 0, 1, 1 }));
    const boost::shared_ptr<IScrivPageModel> choices = PageList().GetPageModel(pages.at(1));
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.two", 2));
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.one", 1));
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.three", 3));
    const boost::shared_ptr<IScrivPageModel> boxes = PageList().GetPageModel(pages.at(2));
    Place(boxes, WalkResponder(ANNOTATION_SHORTANSWER, L"box.text", 0));
    Place(boxes, WalkResponder(ANNOTATION_SHORTANSWERNUMERIC, L"box.number", 0));

    boost::shared_ptr<Voxtal::XmlDocument> out;
    lesson->GetXml()->CreateAssessmentXml(lesson, out, pages.at(0), false, nullptr);
    const std::string u = "urn:com.orvanco.scrivlet:";
    EXPECT_EQ((std::vector<std::string> { u + "choice.one", u + "choice.two", u + "choice.three" }),
        WalkAttributes(out, u"choice", u"resourceid"));
    EXPECT_EQ((std::vector<std::string> { u + "box.text", u + "box.number" }), WalkAttributes(out, u"input", u"resourceid"));
    // One nested presentation per responder, after each page's own.
    EXPECT_EQ((std::vector<std::string> { Urn(0), Urn(1), u + "choice.one", u + "choice.two", u + "choice.three", Urn(2),
                  u + "box.text", u + "box.number" }),
        WalkAttributes(out, u"presentation", u"resourceid"));
    // Nothing in the lesson's metadata: no edition supports the question.
    EXPECT_EQ((std::vector<std::string> { "false", "false", "false" }), WalkAttributes(out, u"question", u"supported"));
}

TEST_F(CScrivletAssessmentXmlWalkTest, GoldenGradebookOfATwoQuestionSet)
{
    ASSERT_NO_FATAL_FAILURE(Build({ 0, 1, 1, 0 }, false));
    const boost::shared_ptr<IScrivPageModel> choices = PageList().GetPageModel(pages.at(1));
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.b", 2));
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.a", 1));
    Place(PageList().GetPageModel(pages.at(2)), WalkResponder(ANNOTATION_SHORTANSWER, L"box", 0));
    boost::shared_ptr<Voxtal::XmlDocument> out;
    lesson->GetXml()->CreateAssessmentXml(lesson, out, pages.at(1), false, nullptr);
    lesson->GetXml()->appendAssessment(lesson, out, true, false);

    const Voxtal::ByteBuffer bytes = XmlSchema::PrintDocUTF8(lesson->GetXml()->getMultiAssessmentXmlDoc(), false);
    QString printed = QString::fromUtf8(static_cast<const char*>(bytes), *bytes.Length);
    printed.replace(QRegularExpression("\\b(question|choice|input|assessment)\\.[0-9A-V]{25}\\b"), "\\1.*");
    printed.replace(QString::fromStdString(WalkText(PageList().GetPageModel(pages.at(0))->getPageGuid())), "COVER");
    printed.replace(QString::fromStdString(WalkText(PageList().GetPageModel(pages.at(1))->getPageGuid())), "FIRST");
    printed.replace(QString::fromStdString(WalkText(PageList().GetPageModel(pages.at(2))->getPageGuid())), "SECOND");
    // Without metadata the questions are unsupported, so the set's total
    // is 0 although each question holds a point.
    EXPECT_EQ(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<voxtal:gradebook xmlns:voxtal="http://orvan.example/2008/voxtal/" xml:id="gradebook">

  <voxtal:assessment voxtal:accumulationid="" voxtal:anonymous="false" voxtal:points="0" voxtal:resourceid="urn:com.orvanco.scrivlet:COVER" voxtal:titlepage="true" xml:id="assessment.*">
    <voxtal:link voxtal:rel="http://orvan.example/2008/voxtal/rel#provides-presentation" xmlns:xlink="http://www.w3.org/1999/xlink" xlink:href=""/>
    <voxtal:questions>
      <voxtal:question voxtal:points="1" voxtal:questionnumber="1" voxtal:resourceid="urn:com.orvanco.scrivlet:FIRST" voxtal:supported="false" xml:id="question.*">
        <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:choice.a" xml:id="choice.*"/>
        <voxtal:choice voxtal:resourceid="urn:com.orvanco.scrivlet:choice.b" xml:id="choice.*"/>
      </voxtal:question>
      <voxtal:question voxtal:points="1" voxtal:questionnumber="1" voxtal:resourceid="urn:com.orvanco.scrivlet:SECOND" voxtal:supported="false" xml:id="question.*">
        <voxtal:input voxtal:resourceid="urn:com.orvanco.scrivlet:box" xml:id="input.*"/>
      </voxtal:question>
    </voxtal:questions>
    <voxtal:presentations voxtal:mimetype="text/plain">
      <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:FIRST">
        <voxtal:content><![CDATA[Which is red?]]></voxtal:content>
        <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:choice.a">
          <voxtal:content><![CDATA[]]></voxtal:content>
        </voxtal:presentation>
        <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:choice.b">
          <voxtal:content><![CDATA[]]></voxtal:content>
        </voxtal:presentation>
      </voxtal:presentation>
      <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:SECOND">
        <voxtal:content><![CDATA[Which is red?]]></voxtal:content>
        <voxtal:presentation voxtal:resourceid="urn:com.orvanco.scrivlet:box">
          <voxtal:content><![CDATA[]]></voxtal:content>
        </voxtal:presentation>
      </voxtal:presentation>
    </voxtal:presentations>
    <voxtal:submissions xml:id="submissions.assessment.*"/>
  </voxtal:assessment>

</voxtal:gradebook>
)", printed.toStdString());
}

} // namespace
