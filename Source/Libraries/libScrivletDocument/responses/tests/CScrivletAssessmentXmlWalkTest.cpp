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
#include "IAnnotation4Base.h"
#include "IDocumentUIState.h"
#include "IGroupModel.h"
#include "ILoadSaveProgressNotify.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"
#include "pagelistmodel.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

namespace {

using Voxtal::XmlSchema;

// Builds lessons with one group of pages, lets the lesson's own keeper turn them into gradebook
// XML, and checks the entries, their order and the page where the walk stops. Build adds the pages
// and records their ids in pages; tests place further objects before CreateAssessmentXml reads the
// lesson. A second fixture goes on from there: its SetUp enters a question set into the gradebook
// and keeps the printed text, so that conversion cases can start from the same state. Older
// results are written to a page file, read through translateOldResult, and the submissions then
// found are flattened to text.
const char16_t* const kWalkNs = u"http://orvan.example/2008/voxtal/";

// Null gives an empty string, so an expected "" stands for either result of a look-up.
std::string WalkUtf8(const char16_t* text)
{
    return QString::fromUtf16(text ? text : u"").toStdString();
}

// fromWCharArray copes with both two-byte and four-byte wchar_t, so the text comes out the same on
// each platform.
std::string WalkText(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// The attribute of every element with the local name, in document order.
std::vector<std::string> WalkAttributes(const boost::shared_ptr<Voxtal::XmlDocument>& doc,
    const char16_t* name, const char16_t* attribute, const char16_t* uri = kWalkNs)
{
    // An element without the attribute adds "-" instead of being left out. The number of values
    // therefore equals the number of elements, and a missing attribute shows up in its place.
    std::vector<std::string> values;
    const Voxtal::XmlElementList found
        = XmlSchema::GetElementsByTagName(XmlSchema::DocumentElement(doc), name, kWalkNs);
    for (int i = 0; found[i]; ++i)
        values.push_back(WalkUtf8(XmlSchema::GetAttribute(found[i], attribute, uri, u"-")));
    return values;
}

// Every question object placed by these tests is the same. Entries of different pages thus share
// their text, number and points and can be told apart only by the page they belong to.
CComPtr<IAnnotation4Base> WalkQuestion()
{
    return CQuestionUtilities::CreateQuestionAnnotation(
        L"1", 60, L"Which is red?", 600, "choice", "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr);
}

// Makes a choice or an answer box with the three things the keeper's output depends on here: the
// guid, which becomes the resourceid after the URN prefix, the label, which orders choices, and
// the value, which old results are translated to. A failed creation is passed on as null and
// caught by the assertion in Place.
CComPtr<IAnnotation4Base> WalkResponder(
    ANNOTATION_TYPE type, const wchar_t* guid, int label, const char* value = "")
{
    CComPtr<IAnnotation4Base> object = CreateAnnotationObject(type, nullptr);
    if (!object)
        return object;
    object->PutProperty(CStringProp(PROPERTYID(71), CAtlString(guid)));
    // The label is stored inside a small XML record, not as a plain number: label 2 gives
    // "<choicetext label='2'/>".
    const std::string record = "<choicetext label='" + std::to_string(label) + "'/>";
    object->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
    object->PutProperty(CStringAProp(PROPERTYID(106), CAtlStringA(value)));
    return object;
}

class CScrivletAssessmentXmlWalkTest : public ::testing::Test {
protected:
    // Registration comes before a test calls Build or WalkResponder, which create the question and
    // responder objects.
    CScrivletAssessmentXmlWalkTest() { RegisterTextTableQuestionAnnotations(); }

    // The tests need calls of the concrete list class, so this relies on the lesson's list being a
    // CPageListModel. The reference stays valid as long as the lesson keeps that list.
    CPageListModel& PageList()
    {
        return *boost::dynamic_pointer_cast<CPageListModel>(lesson->GetPageListModel());
    }

    // One group of pages of the given kinds, each with a question object
    // (covers only when asked).
    void Build(const std::vector<int>& kinds, bool coverQuestions = true)
    {
        // Pages join the group in the order of kinds, so an index into kinds is also an index into
        // pages. The expectations of the walk tests are written in those indices.
        const tagGROUPID group = lesson->GetGroupListModel()->AddGroup(0xFFFFFFFFu);
        for (int kind : kinds) {
            const PAGE_ID page = PageList().AddPage(0xFFFFFFFFu);
            lesson->GetGroupListModel()->GetGroup(group)->AddPage(page, 0xFFFFFFFFu);
            const boost::shared_ptr<IScrivPageModel> model = PageList().GetPageModel(page);
            ASSERT_TRUE(model);
            // Kind 0 is a cover in these tests. The kind is set on the page's attributes before
            // the groups are refreshed and before any walk reads it.
            model->GetVoxtalPageAttr()->m_kind = kind;
            // Where covers get no question object, the walk still starts at them but makes no
            // question entry for them, as the golden text shows.
            if (kind != 0 || coverQuestions)
                Place(model, WalkQuestion());
            pages.push_back(page);
        }
        lesson->GetGroupListModel()->RefreshAllGroups();
    }
    // The object has to enter the page's master list first, because that call hands out the id
    // under which it is put in the foreground. A failed assertion ends only this helper.
    void Place(const boost::shared_ptr<IScrivPageModel>& model, const CComPtr<IAnnotation4Base>& object)
    {
        ASSERT_TRUE(object);
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        ASSERT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
    }
    // The gradebook names pages by their guid behind a fixed prefix, not by the PAGE_ID used to
    // find them. An index outside pages throws from at().
    std::string Urn(size_t index)
    {
        return "urn:com.orvanco.scrivlet:"
            + WalkText(PageList().GetPageModel(pages.at(index))->getPageGuid());
    }
    std::vector<std::string> Urns(std::initializer_list<size_t> indices)
    {
        std::vector<std::string> urns;
        for (size_t i : indices)
            urns.push_back(Urn(i));
        return urns;
    }

    boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeTestLesson();
    // Filled by Build in page order; the tests refer to pages by their position here.
    std::vector<PAGE_ID> pages;
};

// From any page the walk goes back to the nearest cover and then forward up to the next one. It
// returns the cover it stopped at, or the last page of the group when no further cover follows.
TEST_F(CScrivletAssessmentXmlWalkTest, TheQuestionSetRunsFromItsCoverToTheNextCover)
{
    // The covers are at 2 and 5. Starting at 3 or at 2 gives pages 2 to 4 and stops at 5. Starting
    // at 6 goes back to 5, adds 5 and 6, and ends on 6 as the last page. Page 1 has no cover in
    // front of it, so it is added alone, stands as its own cover and is also the stop.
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
        const PAGE_ID stop
            = lesson->GetXml()->CreateAssessmentXml(lesson, out, pages.at(c.at), true, u"ignored");
        EXPECT_EQ(WalkText(CAtlString(pages.at(c.stop).GetText())), WalkText(CAtlString(stop.GetText())))
            << c.at;
        std::vector<std::string> expected;
        // The covers were built with question objects, which is why the cover's own URN leads the
        // expected list.
        for (size_t i : c.added)
            expected.push_back(Urn(i));
        EXPECT_EQ(expected, WalkAttributes(out, u"question", u"resourceid")) << c.at;
        EXPECT_EQ(expected, WalkAttributes(out, u"presentation", u"resourceid")) << c.at;
        EXPECT_EQ(
            std::vector<std::string> { Urn(c.cover) }, WalkAttributes(out, u"assessment", u"resourceid"))
            << c.at;
        // The flag passed above is true, and the golden test passes false; both give "false" here.
        EXPECT_EQ(std::vector<std::string> { "false" }, WalkAttributes(out, u"assessment", u"anonymous"));
    }
}

// An empty page id stands for the lesson's current page. That is page 1, so the walk goes back to
// cover 0, adds 0, 1 and 2, and stops at the cover at 3. It also shows that out may be empty on
// entry.
TEST_F(CScrivletAssessmentXmlWalkTest, AnEmptyPageIdWalksFromTheCurrentPage)
{
    ASSERT_NO_FATAL_FAILURE(Build({ 0, 1, 1, 0 }));
    lesson->GetDocUIState()->SetCurrentPage(pages.at(1), false, false);
    boost::shared_ptr<Voxtal::XmlDocument> out;
    const PAGE_ID stop = lesson->GetXml()->CreateAssessmentXml(lesson, out, PAGE_ID(), false, nullptr);
    EXPECT_EQ(WalkText(CAtlString(pages.at(3).GetText())), WalkText(CAtlString(stop.GetText())));
    EXPECT_EQ(Urns({ 0, 1, 2 }), WalkAttributes(out, u"question", u"resourceid"));
}

// An unknown id returns an empty page id. The document passed in does not survive: out comes back
// non-null but without a root, so its former content is gone and nothing takes its place.
TEST_F(CScrivletAssessmentXmlWalkTest, APageIdNamingNoPageAddsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Build({ 0, 1 }));
    boost::shared_ptr<Voxtal::XmlDocument> out = XmlSchema::NewDoc(u"<filled/>");
    const PAGE_ID stop = lesson->GetXml()->CreateAssessmentXml(
        lesson, out, PAGE_ID(CAtlString(L"no.such.page")), false, nullptr);
    EXPECT_TRUE(stop.IsEmpty());
    ASSERT_TRUE(out);
    EXPECT_FALSE(XmlSchema::DocumentElement(out));
}

TEST_F(CScrivletAssessmentXmlWalkTest, ChoicesComeInLabelOrderAndBoxesAsInputs)
{
    ASSERT_NO_FATAL_FAILURE(Build({ 0, 1, 1 }));
    const boost::shared_ptr<IScrivPageModel> choices = PageList().GetPageModel(pages.at(1));
    // Placed as 2, 1, 3 so that the order one, two, three in the output can only come from the
    // labels.
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.two", 2));
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.one", 1));
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.three", 3));
    const boost::shared_ptr<IScrivPageModel> boxes = PageList().GetPageModel(pages.at(2));
    // Text and numeric boxes both become input elements. Their labels are equal, and they appear
    // in the order they were placed.
    Place(boxes, WalkResponder(ANNOTATION_SHORTANSWER, L"box.text", 0));
    Place(boxes, WalkResponder(ANNOTATION_SHORTANSWERNUMERIC, L"box.number", 0));

    boost::shared_ptr<Voxtal::XmlDocument> out;
    lesson->GetXml()->CreateAssessmentXml(lesson, out, pages.at(0), false, nullptr);
    const std::string u = "urn:com.orvanco.scrivlet:";
    EXPECT_EQ((std::vector<std::string> { u + "choice.one", u + "choice.two", u + "choice.three" }),
        WalkAttributes(out, u"choice", u"resourceid"));
    EXPECT_EQ((std::vector<std::string> { u + "box.text", u + "box.number" }),
        WalkAttributes(out, u"input", u"resourceid"));
    // One nested presentation per responder, after each page's own.
    EXPECT_EQ((std::vector<std::string> { Urn(0), Urn(1), u + "choice.one", u + "choice.two",
                  u + "choice.three", Urn(2), u + "box.text", u + "box.number" }),
        WalkAttributes(out, u"presentation", u"resourceid"));
    // Nothing in the lesson's metadata: no edition supports the question.
    EXPECT_EQ((std::vector<std::string> { "false", "false", "false" }),
        WalkAttributes(out, u"question", u"supported"));
}

// Pins the whole printed gradebook for a set of one cover and two question pages. The cover has no
// question object, so it shows up only as the assessment's resourceid. The page at 3 is the next
// cover and ends the set without an entry.
TEST_F(CScrivletAssessmentXmlWalkTest, GoldenGradebookOfATwoQuestionSet)
{
    ASSERT_NO_FATAL_FAILURE(Build({ 0, 1, 1, 0 }, false));
    const boost::shared_ptr<IScrivPageModel> choices = PageList().GetPageModel(pages.at(1));
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.b", 2));
    Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, L"choice.a", 1));
    Place(PageList().GetPageModel(pages.at(2)), WalkResponder(ANNOTATION_SHORTANSWER, L"box", 0));
    boost::shared_ptr<Voxtal::XmlDocument> out;
    lesson->GetXml()->CreateAssessmentXml(lesson, out, pages.at(1), false, nullptr);
    // The lesson has no gradebook yet, so the filled document becomes it as a copy; what is
    // printed below is the keeper's gradebook and not out.
    lesson->GetXml()->appendAssessment(lesson, out, true, false);

    const Voxtal::ByteBuffer bytes
        = XmlSchema::PrintDocUTF8(lesson->GetXml()->getMultiAssessmentXmlDoc(), false);
    QString printed = QString::fromUtf8(static_cast<const char*>(bytes), *bytes.Length);
    // Generated ids change from run to run, so the 25 characters after the dot become "*". Short
    // fixed guids such as choice.a do not fit the pattern and stay readable. The word boundary
    // after a dot also lets it match inside "submissions.assessment.", so that id is masked too.
    printed.replace(QRegularExpression("\\b(question|choice|input|assessment)\\.[0-9A-V]{25}\\b"), "\\1.*");
    // Page guids are not fixed either. Each gets a name of its own, so the text still shows which
    // page an entry belongs to and a mix-up between the pages would fail.
    printed.replace(
        QString::fromStdString(WalkText(PageList().GetPageModel(pages.at(0))->getPageGuid())), "COVER");
    printed.replace(
        QString::fromStdString(WalkText(PageList().GetPageModel(pages.at(1))->getPageGuid())), "FIRST");
    printed.replace(
        QString::fromStdString(WalkText(PageList().GetPageModel(pages.at(2))->getPageGuid())), "SECOND");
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
)",
        printed.toStdString());
}

// The progress calls of a conversion, in order.
class WalkProgress : public ILoadSaveProgressNotify {
public:
    // All four overrides write to one string, so the order between different kinds of calls is
    // kept as well.
    HRESULT OnPageProgress(int step) override { return Add("page", step); }
    HRESULT OnPagePostProgress(int step) override { return Add("post", step); }
    HRESULT OnStepProgress(int step) override { return Add("step", step); }
    HRESULT OnItemProgress(int step) override { return Add("item", step); }
    std::string calls;

private:
    // Appends the kind, the number and a space: step 0 followed by item 2 reads "step0 item2 ".
    HRESULT Add(const char* name, int step)
    {
        calls += std::string(name) + std::to_string(step) + " ";
        return S_OK;
    }
};

// A question set of a cover and two question pages, the first with four
// choices valued A to D, entered into the lesson's gradebook; older page
// files are written and converted against it.
class CScrivletAssessmentXmlOldResultTest : public CScrivletAssessmentXmlWalkTest {
protected:
    // Runs after the base constructor has registered the object types. The order matters: pages
    // and choices first, then the question set built from them, then its entry into the gradebook,
    // and last the printed copy, which therefore holds no submissions.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Build({ 0, 1, 1 }, false));
        const boost::shared_ptr<IScrivPageModel> choices = PageList().GetPageModel(pages.at(1));
        const char* values[] = { "A", "B", "C", "D" };
        const wchar_t* guids[] = { L"c1", L"c2", L"c3", L"c4" };
        // Labels run from 1 while the array starts at 0, so label 1 is A and label 4 is D. The raw
        // labels in the old page files refer to these.
        for (int i = 0; i < 4; ++i)
            Place(choices, WalkResponder(ANNOTATION_QUESTIONCHOICE, guids[i], i + 1, values[i]));
        boost::shared_ptr<Voxtal::XmlDocument> out;
        lesson->GetXml()->CreateAssessmentXml(lesson, out, pages.at(0), false, nullptr);
        lesson->GetXml()->appendAssessment(lesson, out, true, false);
        // The conversion is told by this id which assessment it works on, so an empty one would
        // make every test of this fixture pointless.
        assessmentId = WalkUtf8(lesson->GetRdf()->getAssessmentGuid());
        ASSERT_FALSE(assessmentId.empty());
        const Voxtal::StringBuffer printed
            = XmlSchema::PrintDoc(lesson->GetXml()->getMultiAssessmentXmlDoc(), true);
        // Copied into the fixture because printed ends with SetUp.
        fresh = static_cast<const char16_t*>(printed);
    }
    // Converts the page text with {P1} and {P2} standing for the question
    // pages' ids.
    void Convert(QString svg, ILoadSaveProgressNotify* progress = nullptr)
    {
        // The old files name a page by the text of its PAGE_ID, whereas the gradebook uses the
        // page guid; the conversion has to get from one to the other.
        svg.replace("{P1}", QString::fromStdString(WalkText(CAtlString(pages.at(1).GetText()))));
        svg.replace("{P2}", QString::fromStdString(WalkText(CAtlString(pages.at(2).GetText()))));
        const QString path = dir.filePath("page1.svg");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(svg.toUtf8());
        // Closed before the conversion so that the buffered text is on disk when the file is read.
        file.close();
        // Both strings are kept in locals because the call receives bare pointers into them.
        const std::u16string id = QString::fromStdString(assessmentId).toStdU16String();
        const std::u16string file16 = path.toStdU16String();
        EXPECT_NO_THROW(lesson->GetXml()->translateOldResult(lesson, id.c_str(), file16.c_str(), progress));
    }
    // Each submission as "key|given|family|" and its responses as
    // "P<page>=<text>:<correct>".
    std::string Submissions()
    {
        // Responses name their question by the generated id, so the id of the first question page
        // is looked up once and printed as "P1". Any other question prints as "P?", which no
        // expectation contains.
        const std::string first = WalkUtf8(lesson->GetXml()->getQuestionId(
            Voxtal::StringBuffer(PageList().GetPageModel(pages.at(1))->getPageGuid()),
            QString::fromStdString(assessmentId).toStdU16String().c_str()));
        std::string text;
        const boost::shared_ptr<Voxtal::XmlDocument> gradebook = lesson->GetXml()->getMultiAssessmentXmlDoc();
        const Voxtal::XmlElementList found
            = XmlSchema::GetElementsByTagName(XmlSchema::DocumentElement(gradebook), u"submission", kWalkNs);
        for (int i = 0; found[i]; ++i) {
            text += WalkUtf8(XmlSchema::GetAttribute(found[i], u"studentid", kWalkNs, u"")) + "|"
                + WalkUtf8(XmlSchema::GetAttribute(found[i], u"Given", Voxtal::Namespaces::Uri::vCard, u""))
                + "|"
                + WalkUtf8(XmlSchema::GetAttribute(found[i], u"Family", Voxtal::Namespaces::Uri::vCard, u""))
                + "|";
            // Searched below the submission, not the whole gradebook, so the answers stay with the
            // student who gave them.
            const Voxtal::XmlElementList responses
                = XmlSchema::GetElementsByTagName(found[i], u"response", kWalkNs);
            for (int j = 0; responses[j]; ++j) {
                const std::string question
                    = WalkUtf8(XmlSchema::GetAttribute(responses[j], u"questionid", kWalkNs, u""));
                text += std::string(question == first ? "P1" : "P?") + "="
                    + WalkUtf8(XmlSchema::GetTextContent(responses[j], u"")) + ":"
                    + WalkUtf8(XmlSchema::GetAttribute(responses[j], u"correct", kWalkNs, u"")) + " ";
            }
            text += "; ";
        }
        return text;
    }

    QTemporaryDir dir;
    // Id of the assessment entered by SetUp, used for the conversion and for looking up the
    // question.
    std::string assessmentId;
    // The gradebook as text before any conversion; loading it again takes away the submissions of
    // the case before.
    std::u16string fresh;
};

// Each raw label is replaced by the value of the choice with that label: "2 4" gives "B D". A
// label without a choice, such as 9, or one that is no number gives an empty value, but the space
// between items stays, so "x 1" turns into " A" with a leading space.
TEST_F(CScrivletAssessmentXmlOldResultTest, ChoiceValuesOfRawLabels)
{
    const boost::shared_ptr<IScrivPageModel> page = PageList().GetPageModel(pages.at(1));
    const struct {
        const char16_t* raw;
        const char* values;
    } cases[] = { { u"2 4", "B D" }, { u"3", "C" }, { u"", "" }, { u"9", "" }, { u"x 1", " A" } };
    for (const auto& c : cases)
        EXPECT_EQ(c.values, WalkUtf8(lesson->GetXml()->getChoiceValueFromRaw(page, c.raw)))
            << WalkUtf8(c.raw);
}

// In the first case Ada chose label 2, which is B and equals rawcorrect. The missing group with
// label 4 names her again and adds D as a second response to the same submission. The student
// without an id is registered by number as student.12, gets no name from "anonymous", and has "1
// 3" turned into "A C". Cy sits in a missing group without a label and is not registered.
TEST_F(CScrivletAssessmentXmlOldResultTest, ResultPanelsRegisterTheirStudentsWithTheirAnswers)
{
    // The %1 is filled with the panel type by arg(), case by case; the panel type decides where
    // the answers are read.
    const QString head = "<svg><g><flashpanel panelstate='results' paneltype='%1'>";
    const QString tail = "</flashpanel></g></svg>";
    // Three words on purpose: the first becomes the given name, the second the family name, and
    // the third appears in neither.
    const QString ada = "<s id='s1' number='1' plaintext='Ada Lovelace Byron'/>";
    // A title block is read from its summary, so s9 outside it is ignored. The panel state has to
    // be exactly "results". A group with an empty question id is passed over and the next one
    // read, but a group naming an unknown page ends the conversion: s8 comes after it and is not
    // registered, although its page is valid. A malformed page or one without a panel adds
    // nothing.
    const struct {
        const char* name;
        QString svg;
        std::string expected;
    } cases[] = {
        { "question panel, nested groups",
            head.arg("question")
                + "<paneldata><wrap><responses questionid='{P1}' rawcorrect='2'>"
                  "<a rawlabel='2'>"
                + ada
                + "</a><a rawlabel='1 3'><s id='' number='12' plaintext='anonymous'/></a>"
                  "<missing><s id='s3' number='3' plaintext='Cy'/></missing>"
                  "<missing rawlabel='4'>"
                + ada + "</missing></responses></wrap></paneldata>" + tail,
            "student.s1|Ada|Lovelace|P1=B:correct P1=D:incorrect ; student.12|||P1=A C:incorrect ; " },
        { "title block reads its summary",
            head.arg("votetitleblock")
                + "<paneldata><responses questionid='{P1}' rawcorrect='1'><a rawlabel='3'>"
                  "<s id='s9' number='9' plaintext='Grace'/></a></responses>"
                  "<summary><responses questionid='{P1}' rawcorrect='1'><a rawlabel='1'>"
                  "<s id='s8' number='8' plaintext=''/></a></responses></summary></paneldata>"
                + tail,
            "student.s8|||P1=A:correct ; " },
        { "state in another case",
            "<svg><g><flashpanel panelstate='Results'><paneldata>"
            "<responses questionid='{P1}'><a rawlabel='1'><s id='s1'/></a></responses>"
            "</paneldata></flashpanel></g></svg>",
            "" },
        { "empty question id skipped, unknown page ends",
            head.arg("question")
                + "<paneldata><responses questionid='' rawcorrect='1'><a rawlabel='1'><s "
                  "id='s5'/></a></responses>"
                  "<responses questionid='{P1}' rawcorrect='1'><a rawlabel='1'><s id='s6' plaintext='Ann "
                  "Lee'/></a></responses>"
                  "<responses questionid='page77.svg'><a rawlabel='1'><s id='s7'/></a></responses>"
                  "<responses questionid='{P1}'><a rawlabel='1'><s id='s8'/></a></responses></paneldata>"
                + tail,
            "student.s6|Ann|Lee|P1=A:correct ; " },
        { "malformed page", "<svg><g><flashpanel panelstate='results'>", "" },
        { "no panel", "<svg><g/></svg>", "" },
    };
    for (const auto& c : cases) {
        // Each case starts from the gradebook without submissions.
        ASSERT_TRUE(lesson->GetXml()->loadXmlFromString(fresh.c_str()));
        Convert(c.svg);
        EXPECT_EQ(c.expected, Submissions()) << c.name;
    }
}

// The first group has an empty question id and is skipped without a report of its own. The second
// is converted and gives the single item call, which carries 2 although only one group was
// converted. The step call comes before it.
TEST_F(CScrivletAssessmentXmlOldResultTest, ProgressIsReportedPerConvertedGroup)
{
    WalkProgress progress;
    Convert("<svg><g><flashpanel panelstate='results'><paneldata>"
            "<responses questionid=''/>"
            "<responses questionid='{P1}' rawcorrect='1'><a rawlabel='1'><s id='s1'/></a></responses>"
            "</paneldata></flashpanel></g></svg>",
        &progress);
    EXPECT_EQ("step0 item2 ", progress.calls);
    // No progress object and no responses: the only demand here is the one inside Convert, that
    // nothing is thrown.
    Convert("<svg><g><flashpanel panelstate='results'><paneldata/></flashpanel></g></svg>", nullptr);
}

} // namespace
