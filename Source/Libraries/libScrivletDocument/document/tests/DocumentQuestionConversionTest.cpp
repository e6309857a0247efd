// Questions rebuilt from their own record so that they take the choices of
// the installed response edition, keeping their number, text and choice
// places; and the description they are rebuilt from.

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "CAnnotationArrayPtrProp.h"
#include "CLongProp.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "IAnnotation4Base.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RecordingSVManager.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TiXmlHelper.h"
#include "Voxtal/SuiteFeatures.h"

#include <QString>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

using ConversionAttributes = std::map<std::string, std::string>;

// The root's attributes and each choice's plaintext of a description.
struct ConversionParsed {
    // Stays false when the text does not parse, has no root, or has a root other than "question".
    bool parsed = false;
    ConversionAttributes attributes;
    std::vector<std::string> choices;
};

// The elements belong to the local TiXmlDocument, so names and values are copied into strings
// before it goes out of scope.
ConversionParsed ConversionParse(const std::string& xml)
{
    ConversionParsed out;
    const boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, xml.c_str())))
        return out;
    TiXmlElement* root = document->FirstChildElement();
    if (!root)
        return out;
    // A root of another name only clears the flag; its attributes and choices are still collected.
    out.parsed = std::string(root->Value()) == "question";
    for (TiXmlAttribute* attribute = root->FirstAttribute(); attribute; attribute = attribute->Next())
        out.attributes[attribute->Name()] = attribute->Value();
    for (TiXmlElement* choice = root->FirstChildElement("choice"); choice;
         choice = choice->NextSiblingElement("choice"))
        out.choices.push_back(choice->Attribute("plaintext") ? choice->Attribute("plaintext") : "<none>");
    return out;
}

// Goes through QString because building a CAtlString from narrow text would read the bytes in the
// ANSI code page and spoil the non-ASCII values.
CAtlString ConversionWide(const std::string& utf8)
{
    return CAtlString(QString::fromUtf8(utf8.c_str()).toStdWString().c_str());
}

// The response edition for one test.
class ConversionEdition {
public:
    // The initializer reads the current mode before the body changes it, so the destructor can put
    // it back.
    explicit ConversionEdition(int mode)
        : m_saved(Voxtal::SuiteFeatures::GetCurrentMode())
    {
        EXPECT_TRUE(Voxtal::SuiteFeatures::SetMode(mode));
    }
    // Nested objects unwind in reverse order: one for mode 1 made inside one for mode 4 returns to
    // 4 when its block ends.
    ~ConversionEdition() { Voxtal::SuiteFeatures::SetMode(m_saved); }

private:
    int m_saved;
};

// Each value is escaped into a record, taken over into the new description and parsed again, so it
// comes back unchanged only if every stage escapes and unescapes it once. The last value would end
// a single-quoted attribute and open an element if it were pasted in raw.
TEST(DocumentQuestionTextTest, EveryValueReadsBackAsItWas)
{
    const std::vector<std::string> values
        = { "it's", "a < b", "fish & chips", "say \"hi\"", "Ærø — 日本", "'><x a='" };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // The record as the lesson file holds it, escaped the way XML needs.
        const boost::shared_ptr<TiXmlDocument> record = boost::make_shared<TiXmlDocument>();
        TiXmlElement element("question");
        // The format stays "choice", since it decides how the question is rebuilt; the other five
        // attributes carry the value under test.
        for (const char* name : { "format", "points", "explanation", "tags", "labelstyle", "correct" })
            element.SetAttribute(name, (std::string(name) == "format" ? "choice" : value).c_str());
        record->InsertEndChild(element);
        TiXmlPrinter printer;
        record->Accept(&printer);

        CAtlArray<CAtlString> choices;
        choices.Add(ConversionWide(value));
        choices.Add(ConversionWide("second " + value));
        const ConversionParsed built = ConversionParse(
            CScrivletDocument::MakeRecreatedQuestionXml(printer.CStr(), ConversionWide(value), choices));
        // Asserted first because at() throws for an attribute that is not there, as it would be
        // after a failed parse.
        ASSERT_TRUE(built.parsed);
        for (const char* name : { "points", "explanation", "tags", "labelstyle", "correct", "plaintext" })
            EXPECT_EQ(value, built.attributes.at(name)) << name;
        EXPECT_EQ("choice", built.attributes.at("format"));
        // The record has no such attribute: the 2 comes from the number of choice texts handed
        // over.
        EXPECT_EQ("2", built.attributes.at("choices"));
        EXPECT_EQ((std::vector<std::string> { value, "second " + value }), built.choices);
    }
}

// The record's format is "choice" wherever it can be read, yet the label style wins: "true/false"
// gives "trueorfalse" and "yes/no" gives "yesorno". For those two the texts "a" and "b" are
// dropped; the other cases pass them on.
TEST(DocumentQuestionTextTest, LabelStyleNamesTheFormatAndRecordsMayBeMissing)
{
    struct Case {
        const char* record;
        const char* format;
        const char* labelStyle;
        std::vector<std::string> choices; // "<none>": no plaintext
    };
    const Case cases[] = {
        { "<question format='choice' labelstyle='true/false'/>", "trueorfalse", "true/false",
            { "<none>", "<none>" } },
        { "<question format='choice' labelstyle='yes/no'/>", "yesorno", "yes/no", { "<none>", "<none>" } },
        { "<question format='choice' labelstyle='upper-alpha'/>", "choice", "upper-alpha", { "a", "b" } },
        // No record, or one that does not parse: every attribute empty.
        { "", "", "", { "a", "b" } },
        { "<question format='choice' labelstyle='yes/no'", "", "", { "a", "b" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        CAtlArray<CAtlString> choices;
        choices.Add(CAtlString(L"a"));
        choices.Add(CAtlString(L"b"));
        const ConversionParsed built = ConversionParse(
            CScrivletDocument::MakeRecreatedQuestionXml(c.record, CAtlString(L"Q"), choices));
        ASSERT_TRUE(built.parsed);
        EXPECT_EQ(c.format, built.attributes.at("format"));
        EXPECT_EQ(c.labelStyle, built.attributes.at("labelstyle"));
        // None of the records has points. The attribute must still be written, as empty text,
        // since at() would throw if it were left out.
        EXPECT_EQ("", built.attributes.at("points"));
        EXPECT_EQ(c.choices, built.choices);
    }
}

// Holds a lesson of two pages. The questions go on page 1, and the helpers read the page afresh on
// each call, so they show what it holds after a rebuild.
class DocumentQuestionConversionTest : public ::testing::Test {
protected:
    DocumentQuestionConversionTest()
        : document(mosaiq::test::MakeNewTestLesson())
    {
        RegisterTextTableQuestionAnnotations();
        const tagGROUPID group = document->GetGroupListModel()->GetGroupFromIndex(0);
        document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        document->GetPageListModel()->GetPageIDs(pages);
        // The lesson's first page plus the one added above.
        EXPECT_EQ(2u, pages.GetCount());
    }
    // A manager that a test sets is a local of its body and already destroyed by now, so the
    // document has to let go of the pointer before it is torn down itself.
    ~DocumentQuestionConversionTest() override { document->SetSVVoxtalManager(nullptr); }
    boost::shared_ptr<IScrivPageModel> Page(unsigned index)
    {
        return document->GetPageListModel()->GetPageModel(pages[index]);
    }
    // A fatal assertion here returns from this helper only, not from the test, so the tests go on
    // to check that the question exists.
    void Ask(unsigned page, const std::string& xml)
    {
        ASSERT_EQ(S_OK,
            document->GetPageListController()
                ->GetPageController(pages[page])
                ->CreateQuestion(CAtlStringA(xml.c_str()), nullptr, false))
            << xml;
    }
    // Builds labels from 1 upwards: Choices(2) gives labels 1 and 2 with the texts "Answer 1" and
    // "Answer 2".
    static std::string Choices(int count)
    {
        std::string xml;
        for (int i = 1; i <= count; ++i)
            xml += "<choice label='" + std::to_string(i) + "' plaintext='Answer " + std::to_string(i) + "'/>";
        return xml;
    }
    // Hands back the page's current question and, on request, copies its choices into the caller's
    // array.
    CComPtr<IAnnotation4Base> Question(unsigned page, CAnnotationArray* choices = nullptr)
    {
        CComPtr<IAnnotation4Base> question;
        CAnnotationArray found;
        Page(page)->GetQuestionParts(question, found);
        if (choices)
            choices->Copy(found);
        return question;
    }
    // Reads the children from property 60. A null object, a failed read, a missing array and an
    // index past the end all give null.
    static CComPtr<IAnnotation4Base> Child(IAnnotation4Base* object, size_t index)
    {
        CAnnotationArrayPtrProp children(PROPERTYID(60));
        if (!object || FAILED(object->GetProperty(&children)) || !children.m_pArray
            || index >= children.m_pArray->GetCount())
            return CComPtr<IAnnotation4Base>();
        return (*children.m_pArray)[index];
    }
    // Parses the description kept in property 76. The result is empty when there is no question or
    // no such property, so callers ask count() before at().
    static ConversionAttributes Record(IAnnotation4Base* question)
    {
        CStringAProp record(PROPERTYID(76));
        if (!question || FAILED(question->GetProperty(&record)))
            return {};
        return ConversionParse(std::string(record.m_Value.GetString())).attributes;
    }

    boost::shared_ptr<CScrivletDocument> document;
    CAtlArray<PAGE_ID> pages;
};

// A rebuild makes a new question and new choices but moves the existing number and text objects
// into them, so the test compares pointers and not contents.
TEST_F(DocumentQuestionConversionTest, FourChoicesKeepTheirPlacesTextsAndTheQuestionsParts)
{
    Ask(1,
        "<question plaintext='Which?' format='choice' labelstyle='upper-alpha' correct='2' points='3'>"
            + Choices(4) + "</question>");
    CAnnotationArray choices;
    // Holding the old question keeps its address in use, so a different pointer later really means
    // a different object.
    const CComPtr<IAnnotation4Base> old = Question(1, &choices);
    ASSERT_TRUE(old);
    ASSERT_EQ(4u, choices.GetCount());
    std::vector<RectF> places;
    std::vector<CComPtr<IAnnotation4Base>> texts;
    for (size_t j = 0; j < choices.GetCount(); ++j) {
        RectF place {};
        choices[j]->get_RawPosition(&place);
        // Gives each choice a place of its own that a fresh layout is unlikely to hit by chance:
        // choice 3 goes to X = 100 + 111 = 211 and Y = 900 - 153 = 747.
        place.X = 100.0f + 37.0f * float(j);
        place.Y = 900.0f - 51.0f * float(j);
        choices[j]->put_RawPosition(place);
        places.push_back(place);
        // A choice's text is its second child.
        texts.push_back(Child(choices[j], 1));
        ASSERT_TRUE(texts.back());
    }
    // The question's first child is its number, the second its text.
    const CComPtr<IAnnotation4Base> number = Child(old, 0);
    const CComPtr<IAnnotation4Base> text = Child(old, 1);

    EXPECT_EQ(S_OK, document->RecreateQuestion(pages[1]));
    CAnnotationArray rebuilt;
    const CComPtr<IAnnotation4Base> created = Question(1, &rebuilt);
    ASSERT_TRUE(created);
    EXPECT_NE(old, created);
    EXPECT_EQ(number, Child(created, 0));
    EXPECT_EQ(text, Child(created, 1));
    ASSERT_EQ(4u, rebuilt.GetCount());
    for (size_t j = 0; j < rebuilt.GetCount(); ++j) {
        RectF place {};
        rebuilt[j]->get_RawPosition(&place);
        EXPECT_FLOAT_EQ(places[j].X, place.X) << j;
        EXPECT_FLOAT_EQ(places[j].Y, place.Y) << j;
        // The same text object, now a child of the new choice in the same position.
        EXPECT_EQ(texts[j], Child(rebuilt[j], 1)) << j;
    }
    const ConversionAttributes record = Record(created);
    // Reports "missing" as a plain mismatch where at() would throw.
    EXPECT_EQ("3", record.count("points") ? record.at("points") : "missing");
}

// The counterpart of the four-choice test: for this label style the description is built without
// choice texts, and the new choices bring their own in place of the old objects.
TEST_F(DocumentQuestionConversionTest, TrueOrFalseChoicesKeepTheirOwnTexts)
{
    Ask(1,
        "<question plaintext='Sky is blue' format='trueorfalse' labelstyle='true/false' correct='1'>"
            + Choices(2) + "</question>");
    CAnnotationArray choices;
    ASSERT_TRUE(Question(1, &choices));
    ASSERT_EQ(2u, choices.GetCount());
    // Keeps the old text alive beyond the rebuild, so the new one cannot turn up at the same
    // address.
    const CComPtr<IAnnotation4Base> oldText = Child(choices[0], 1);
    EXPECT_EQ(S_OK, document->RecreateQuestion(pages[1]));
    CAnnotationArray rebuilt;
    ASSERT_TRUE(Question(1, &rebuilt));
    ASSERT_EQ(2u, rebuilt.GetCount());
    EXPECT_NE(oldText, Child(rebuilt[0], 1));
}

// Each case swaps the question's record and then asks for a rebuild. With a format and a label
// style the question is replaced, whatever marks the values contain; lacking either, the old
// question stays. The page has its three choices both ways.
TEST_F(DocumentQuestionConversionTest, CraftedRecordsRebuildSafelyOrLeaveThePageWhole)
{
    struct Case {
        const char* name;
        const char* record; // nullptr: keep the one CreateQuestion wrote
        bool rebuilt;
        // Null means that the points are not checked for this case.
        const char* points;
    };
    const Case cases[] = {
        { "apostrophe in points",
            "<question format='choice' labelstyle='upper-alpha' points=\"1'\" correct=\"2'\"/>", true, "1'" },
        { "markup in the explanation",
            "<question format='choice' labelstyle='upper-alpha' explanation='&lt;b&gt;&amp;&apos;'/>", true,
            nullptr },
        { "no format", "<question labelstyle='upper-alpha' points='1'/>", false, nullptr },
        { "no label style", "<question format='choice' points='1'/>", false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A page of its own for each record.
        document->GetPageListController()->AddPageWithGroup(
            document->GetGroupListModel()->GetGroupFromIndex(0), 1, false);
        // Without reading the identifiers again, pages[1] would still name the page of the case
        // before.
        document->GetPageListModel()->GetPageIDs(pages);
        Ask(1,
            "<question plaintext='Q' format='choice' labelstyle='upper-alpha' correct='1'>" + Choices(3)
                + "</question>");
        CComPtr<IAnnotation4Base> old = Question(1);
        ASSERT_TRUE(old);
        // Overwrites what CreateQuestion stored, so the rebuild works from the case's record.
        ASSERT_EQ(S_OK, old->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(c.record))));
        // The result is not looked at; what the page holds afterwards decides.
        document->RecreateQuestion(pages[1]);
        CAnnotationArray choices;
        const CComPtr<IAnnotation4Base> now = Question(1, &choices);
        ASSERT_TRUE(now);
        EXPECT_EQ(3u, choices.GetCount());
        // A new object means rebuilt, the same pointer means left alone.
        EXPECT_EQ(c.rebuilt, now != old);
        if (c.points) {
            const ConversionAttributes record = Record(now);
            EXPECT_EQ(c.points, record.count("points") ? record.at("points") : "missing");
        }
    }
}

// The rebuilt question brings its own answer box: the old one goes with
// the old question, and the page holds one question with one box.
TEST_F(DocumentQuestionConversionTest, AnAnswerBoxQuestionIsRebuiltWithOneBox)
{
    Ask(1, "<question plaintext='How many?' format='numeric' correct='4'/>");
    const CComPtr<IAnnotation4Base> old = Question(1);
    ASSERT_TRUE(old);
    EXPECT_EQ(S_OK, document->RecreateQuestion(pages[1]));
    CComPtr<IAnnotation4Base> created;
    CAnnotationArray choices;
    CAnnotationArray boxes;
    // This overload also lists the answer boxes, apart from the choices.
    Page(1)->GetQuestionParts(created, choices, boxes);
    ASSERT_TRUE(created);
    EXPECT_NE(old, created);
    EXPECT_EQ(1u, boxes.GetCount());
    // The question and its box: 1 + 1 = 2. An old box left behind would make it three.
    EXPECT_EQ(2u, Page(1)->GetForegroundAnnotationCount());
}

// One choice more than the ten that the question is made with: the rebuild must give up without
// having taken the page apart.
TEST_F(DocumentQuestionConversionTest, ElevenChoicesLeaveThePageAsItWas)
{
    Ask(1,
        "<question plaintext='Q' format='choice' labelstyle='upper-alpha' correct='1'>" + Choices(10)
            + "</question>");
    // The eleventh choice is made by hand and put on the page directly, with a record that gives
    // it the next label.
    CComPtr<IAnnotation4Base> extra = CreateAnnotationObject(ANNOTATION_QUESTIONCHOICE, nullptr);
    ASSERT_TRUE(extra);
    extra->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA("<choicetext label='11'/>")));
    const ANNOTATION_ID id = Page(1)->AddToMasterList(extra, false);
    ASSERT_EQ(S_OK, Page(1)->AddToForeground(id, 0xFFFFFFFFu));
    CAnnotationArray choices;
    const CComPtr<IAnnotation4Base> old = Question(1, &choices);
    ASSERT_EQ(11u, choices.GetCount());
    document->RecreateQuestion(pages[1]);
    CAnnotationArray after;
    // The same question object and all eleven choices, so nothing was removed or replaced.
    EXPECT_EQ(old, Question(1, &after));
    EXPECT_EQ(11u, after.GetCount());
}

// Texts cannot be made while it lives, so no question can be.
class ConversionNoTexts {
public:
    // The makers are registered for the whole process and not for one document, so the destructor
    // has to register them again or later tests would have no texts.
    ConversionNoTexts() { RegisterAnnotationMaker(ANNOTATION_TEXT, nullptr); }
    ~ConversionNoTexts() { RegisterTextTableQuestionAnnotations(); }
};

// Compares the page before and after a rebuild that fails halfway: the same objects, the same
// identifiers in the same order, and the question's metadata present again.
TEST_F(DocumentQuestionConversionTest, AQuestionThatCannotBeMadeBringsTheOldOneBack)
{
    Ask(1,
        "<question plaintext='Q' format='choice' labelstyle='upper-alpha' correct='1'>" + Choices(3)
            + "</question>");
    // Something else on the page, below and above the question's parts.
    for (unsigned at : { 0u, 0xFFFFFFFFu }) {
        CComPtr<IAnnotation4Base> other = CreateAnnotationObject(ANNOTATION_TEXT, nullptr);
        ASSERT_TRUE(other);
        ASSERT_EQ(S_OK, Page(1)->AddToForeground(Page(1)->AddToMasterList(other, true), at));
    }
    // Taken after the two extra texts are added, so a question put back at the wrong depth shows
    // as a changed order.
    CAtlArray<ANNOTATION_ID> before;
    Page(1)->GetAnnotationIDArray(before);
    CAnnotationArray choices;
    const CComPtr<IAnnotation4Base> old = Question(1, &choices);
    ASSERT_TRUE(old);
    // The metadata is looked up by the page's URN. It has to be there beforehand, or finding it
    // after the failure would prove little.
    const Voxtal::StringBuffer urn(Page(1)->GetPageUrn());
    ASSERT_NE(0u, document->GetRdf()->getQuestionFormat(urn).length());

    HRESULT result = S_OK;
    {
        // Its block ends right after the call, so texts can be made again by the time of the
        // second attempt.
        ConversionNoTexts noTexts;
        result = document->RecreateQuestion(pages[1]);
    }
    EXPECT_TRUE(FAILED(result)) << std::hex << result;
    CAnnotationArray after;
    EXPECT_EQ(old, Question(1, &after));
    ASSERT_EQ(choices.GetCount(), after.GetCount());
    for (size_t j = 0; j < choices.GetCount(); ++j)
        EXPECT_EQ(choices[j], after[j]) << j;
    CAtlArray<ANNOTATION_ID> now;
    Page(1)->GetAnnotationIDArray(now);
    ASSERT_EQ(before.GetCount(), now.GetCount());
    // Equal identifiers, not just equal objects: whatever refers to an object by its identifier
    // still finds it.
    for (size_t i = 0; i < before.GetCount(); ++i)
        EXPECT_EQ(before[i], now[i]) << i;
    // The failed attempt must not leave the page without its question format.
    EXPECT_NE(0u, document->GetRdf()->getQuestionFormat(urn).length());

    // Made again once texts can be.
    EXPECT_EQ(S_OK, document->RecreateQuestion(pages[1]));
    EXPECT_NE(old, Question(1));
}

// Three conditions are met one after another: a manager, its report that the system is installed,
// and an edition with something to convert. Until all three hold, the call returns S_OK and
// changes neither the question nor the assessment map.
TEST_F(DocumentQuestionConversionTest, ConversionNeedsAnInstalledResponseSystem)
{
    // Written for the base edition, opened where KQ2 is installed.
    std::unique_ptr<ConversionEdition> edition = std::make_unique<ConversionEdition>(1);
    Ask(1,
        "<question plaintext='Q' format='choice' labelstyle='upper-alpha' correct='1'>" + Choices(4)
            + "</question>");
    // Emptied before the next one is made. In a single assignment the new object would save mode 1
    // and set 4, and then the old one's destructor would set the starting mode again, so the test
    // would not run in mode 4.
    edition.reset();
    edition = std::make_unique<ConversionEdition>(4);
    const CComPtr<IAnnotation4Base> old = Question(1);
    // A marker entry: while it is there the map has not been rebuilt.
    document->updateMapAssessmentId(u"kept", u"quiz");

    // No manager, then one that reports the system missing.
    EXPECT_EQ(S_OK, document->ConvertResponseQuestions());
    EXPECT_EQ(old, Question(1));
    // Without a prepared answer this manager counts as reporting that nothing is installed.
    mosaiq::test::RecordingSVManager manager;
    document->SetSVVoxtalManager(&manager);
    EXPECT_EQ(S_OK, document->ConvertResponseQuestions());
    EXPECT_EQ(old, Question(1));
    EXPECT_EQ(1u, document->GetAssessmentToPageMap().size());

    // From here on the manager reports the system as present, leaving only the edition to decide.
    manager.SetAnswer("IsResponseInstalled", 1);
    {
        // Nothing this edition would convert: the map stays.
        ConversionEdition base(1);
        // Mode 1 is the one the question was written for. When the block ends the mode is 4 again,
        // and the call after it converts.
        EXPECT_EQ(S_OK, document->ConvertResponseQuestions());
        EXPECT_EQ(old, Question(1));
        EXPECT_EQ(1u, document->GetAssessmentToPageMap().size());
    }
    EXPECT_EQ(S_OK, document->ConvertResponseQuestions());
    // The new choices are the junior ones of this edition, whose pictures
    // the test lesson's working set does not hold: only the question is
    // looked at here.
    const CComPtr<IAnnotation4Base> converted = Question(1);
    ASSERT_TRUE(converted);
    EXPECT_NE(old, converted);
    // One entry per page, the old one gone.
    const auto map = document->GetAssessmentToPageMap();
    // Two pages, so two entries where there was one before.
    EXPECT_EQ(pages.GetCount(), map.size());
    EXPECT_EQ(0u, map.count(Voxtal::StringBuffer(u"kept")));
}

} // namespace
