// The question of a page: its kinds, its parts in order, its name and its
// handle, over real question and choice objects.

#include "CScrivPageModel.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CPositionProp.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CScrivletDocument.h"
#include "CStringAProp.h"
#include "IFlashPanel.h"
#include "MakeTestLesson.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestBox.h"
#include "Voxtal/XmlSchema.h"
#include "XmlReadBack.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOMElement.hpp>

#include <string>
#include <vector>

namespace {

// An ordering piece on one side, carrying its choice record.
class QuestionOrderingPiece : public TestBox {
public:
    // The label is written as decimal text into a choicetext record, so a label of 0 is stored as
    // <choicetext label='0'/>, the same form that Choice gives its objects.
    QuestionOrderingPiece(E_POSITION side, int label)
        : TestBox(ANNOTATION_ORDERING)
        , m_side(side)
        , m_record(("<choicetext label='" + std::to_string(label) + "'/>").c_str())
    {
    }
    HRESULT GetProperty(CAnnProp* property) override
    {
        // Nothing checks the property's type: the id alone decides the cast, so a caller asking
        // for id 99 must pass a CPositionProp, and one asking for id 76 must pass a CStringAProp.
        // A null property skips both branches and goes on to TestBox.
        if (property && int(property->m_ID) == 99) {
            static_cast<CPositionProp*>(property)->m_Value = m_side;
            return S_OK;
        }
        if (property && int(property->m_ID) == 76) {
            static_cast<CStringAProp*>(property)->m_Value = m_record;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    E_POSITION m_side;
    CAtlStringA m_record;
};

// A question object that answers the supported flag.
class QuestionFlagged : public TestBox {
public:
    explicit QuestionFlagged(bool supported)
        : TestBox(ANNOTATION_QUESTION)
        , m_supported(supported)
    {
    }
    // Id 150 gets S_OK for both flag values, so a false flag reaches the caller as a real answer
    // and not as a property the object does not know.
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && int(property->m_ID) == 150) {
            static_cast<CBoolProp*>(property)->m_Value = m_supported;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }

private:
    bool m_supported;
};

// Fixture with one page model over a fresh test lesson. Tests that need an empty page again reset
// the model and keep the document.
class PageQuestionTest : public ::testing::Test {
protected:
    PageQuestionTest()
        : document(mosaiq::test::MakeTestLesson())
        , model(new CScrivPageModel(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Question")))
    {
        // The registrations come before a test body runs, so that CreateAnnotationObject and
        // CQuestionUtilities can make the question and choice objects asked for there.
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
    }
    // Puts an object on the page in two steps, because the foreground takes the id that the master
    // list hands out. The order of Place calls is the page order that the tests below rely on, the
    // first object placed being the lowest.
    void Place(IAnnotation4Base* object)
    {
        const ANNOTATION_ID id = model->AddToMasterList(object, false);
        EXPECT_EQ(S_OK, model->AddToForeground(id, 0xFFFFFFFFu));
    }
    // Only the label differs between questions made here. The format is "choice" and the correct
    // answer "1", which is enough for tests that look at identity, order and display name.
    static CComPtr<IAnnotation4Base> Question(const wchar_t* label)
    {
        return CQuestionUtilities::CreateQuestionAnnotation(label, 60, L"Which is red?", 600, "choice",
            "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr);
    }
    // Makes a real choice object and then writes its record through property 76, so the label that
    // sorting reads is exactly the number given. Duplicates are possible, as in two calls of
    // Choice(2).
    static CComPtr<IAnnotation4Base> Choice(int label)
    {
        CComPtr<IAnnotation4Base> choice = CreateAnnotationObject(ANNOTATION_QUESTIONCHOICE, nullptr);
        const std::string record = "<choicetext label='" + std::to_string(label) + "'/>";
        choice->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
        return choice;
    }
    static CComPtr<IAnnotation4Base> Made(TestBox* box)
    {
        CComPtr<IAnnotation4Base> made;
        // Attach adds no reference of its own, so the returned pointer takes over the one the new
        // box came with. The caller must not release or delete the box afterwards.
        made.Attach(static_cast<IAnnotation4Base*>(box));
        return made;
    }

    // Declared before the model because members are built in this order and destroyed in reverse:
    // the model is given a raw pointer to the document, which has to outlive it.
    boost::shared_ptr<CScrivletDocument> document;
    std::unique_ptr<CScrivPageModel> model;
};

TEST_F(PageQuestionTest, KindsAndCoverTitle)
{
    struct Case {
        int kind;
        bool question;
        bool cover;
    };
    // Kind 0 is a cover page, kind 2 a question page, and kind 1 is neither, so the two predicates
    // are not opposites of each other.
    for (const Case& c : { Case { 0, false, true }, Case { 1, false, false }, Case { 2, true, false } }) {
        model->GetVoxtalPageAttr()->m_kind = c.kind;
        EXPECT_EQ(c.question, model->HasQuestion()) << c.kind;
        EXPECT_EQ(c.cover, model->HasQuestionCoverPage()) << c.kind;
    }
    // The loop leaves the kind at 2 with no title record set, and the title is then an empty
    // string.
    EXPECT_TRUE(model->GetCoverPageTitle().IsEmpty());
    boost::shared_ptr<CVoxtalPageAttr::STitlePage> record(new CVoxtalPageAttr::STitlePage);
    record->number = 1;
    record->title = L"Quiz \x00e9t\x00e9";
    model->GetVoxtalPageAttr()->m_titlePage = record;
    // A question page that still holds its title record answers it.
    model->GetVoxtalPageAttr()->m_kind = 2;
    EXPECT_EQ(CAtlString(L"Quiz \x00e9t\x00e9"), model->GetCoverPageTitle());
}

TEST_F(PageQuestionTest, TwoQuestionObjects)
{
    CComPtr<IAnnotation4Base> bottom = Question(L"1.");
    CComPtr<IAnnotation4Base> top = Question(L"2.");
    ASSERT_TRUE(bottom && top);
    Place(bottom);
    Place(top);
    // The two lookups differ when a page holds two questions: GetQuestionAnnotation answers the
    // one placed first, while GetQuestionParts answers the one placed last. The display name goes
    // with the latter, hence "2.".
    EXPECT_TRUE(model->GetQuestionAnnotation() == bottom);
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    EXPECT_TRUE(model->GetQuestionParts(question, choices));
    EXPECT_TRUE(question == top);
    EXPECT_EQ(CAtlString(L"2."), model->GetQuestionDisplayName());
}

TEST_F(PageQuestionTest, NoQuestionObject)
{
    // A choice alone does not make a question. Even with kind 2 the page finds no question object,
    // yet it still counts as supported, since there is no object to say otherwise.
    Place(Choice(1));
    model->GetVoxtalPageAttr()->m_kind = 2;
    EXPECT_FALSE(model->GetQuestionAnnotation());
    EXPECT_TRUE(model->IsQuestionSupported());
    EXPECT_TRUE(model->GetQuestionDisplayName().IsEmpty());
    EXPECT_FALSE(model->IsSimpleTextQuestion());
    // The out pointer starts with an unrelated object that is not on the page, so an overwrite or
    // a reset by the failing call would show.
    CComPtr<IAnnotation4Base> question = Choice(9);
    IAnnotation4Base* passed = question;
    CAnnotationArray choices;
    EXPECT_FALSE(model->GetQuestionParts(question, choices));
    // Left as passed.
    EXPECT_TRUE(question == passed);
    // The false result concerns the question only: the one choice on the page has still been
    // collected, so a caller cannot take false to mean that the array is untouched.
    EXPECT_EQ(1u, choices.GetCount());
}

TEST_F(PageQuestionTest, SupportedFlagOfTheQuestionObject)
{
    for (bool supported : { true, false }) {
        // A fresh page for each flag value, otherwise the object from the previous round would
        // still be on it and could answer instead.
        model.reset(new CScrivPageModel(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Question")));
        Place(Made(new QuestionFlagged(supported)));
        EXPECT_EQ(supported, model->IsQuestionSupported());
    }
    // A real question object does not answer the flag: still supported.
    model.reset(new CScrivPageModel(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Question")));
    Place(Question(L"1."));
    EXPECT_TRUE(model->IsQuestionSupported());
}

// Labels decide the order first and page order breaks ties. The objects are placed so that page
// order alone would give the wrong answer: the choice labelled 1 goes on last but must come out
// first.
TEST_F(PageQuestionTest, ChoicesByRawLabelAndPageOrder)
{
    CComPtr<IAnnotation4Base> twoLower = Choice(2);
    CComPtr<IAnnotation4Base> twoUpper = Choice(2);
    CComPtr<IAnnotation4Base> one = Choice(1);
    // Both pieces carry label 0, lower than the choices' labels, so the piece that is taken in
    // sorts to the front. They differ only in their side.
    CComPtr<IAnnotation4Base> left = Made(new QuestionOrderingPiece(E_POSITION(1), 0));
    CComPtr<IAnnotation4Base> right = Made(new QuestionOrderingPiece(E_POSITION(2), 0));
    CComPtr<IAnnotation4Base> box = Made(new TestBox(ANNOTATION_SHORTANSWERNUMERIC));
    CComPtr<IAnnotation4Base> question = Question(L"4.");
    Place(twoLower);
    Place(question);
    Place(twoUpper);
    Place(left);
    Place(right);
    Place(box);
    Place(one);

    CComPtr<IAnnotation4Base> found;
    CAnnotationArray choices;
    CAnnotationArray boxes;
    // The found question sits between the choices on the page, which must not cut the collecting
    // short: twoUpper and one are placed after it.
    ASSERT_TRUE(model->GetQuestionParts(found, choices, boxes));
    EXPECT_TRUE(found == question);
    // Ordering pieces are never choices here; equal labels keep page order.
    ASSERT_EQ(3u, choices.GetCount());
    EXPECT_TRUE(choices[0] == one);
    EXPECT_TRUE(choices[1] == twoLower);
    EXPECT_TRUE(choices[2] == twoUpper);
    ASSERT_EQ(1u, boxes.GetCount());
    // The same arrays are passed again on purpose. The box array goes from 1 to 2 entries with the
    // same box in it twice, while the choices stay at 3, so a caller that reuses arrays has to
    // empty the box array itself.
    EXPECT_TRUE(boxes[0] == box);
    // Answer boxes add up, choices start over.
    ASSERT_TRUE(model->GetQuestionParts(found, choices, boxes));
    EXPECT_EQ(3u, choices.GetCount());
    EXPECT_EQ(2u, boxes.GetCount());

    // With the panel: only the left ordering piece joins, label 0 first;
    // a second call doubles the choices.
    CComPtr<IFlashPanel> panel;
    CComPtr<IAnnotation4Base> panelQuestion;
    CAnnotationArray panelChoices;
    model->GetQuestionParts(panel, panelQuestion, panelChoices);
    EXPECT_FALSE(panel);
    EXPECT_TRUE(panelQuestion == question);
    // Three choices plus the left piece make 4. The right piece has the same label and is left out
    // because of its side. Unlike the overload with boxes, this one appends, so the second call
    // below gives 4 + 4 = 8.
    ASSERT_EQ(4u, panelChoices.GetCount());
    EXPECT_TRUE(panelChoices[0] == left);
    EXPECT_TRUE(panelChoices[1] == one);
    model->GetQuestionParts(panel, panelQuestion, panelChoices);
    EXPECT_EQ(8u, panelChoices.GetCount());
}

TEST_F(PageQuestionTest, SimpleTextOnCoverPages)
{
    // On a cover page the answer depends on the number of text objects: none gives false, exactly
    // one gives true, two give false again.
    model->GetVoxtalPageAttr()->m_kind = 0;
    EXPECT_FALSE(model->IsSimpleTextQuestion());
    Place(Made(new TestBox(ANNOTATION_TEXT)));
    EXPECT_TRUE(model->IsSimpleTextQuestion());
    Place(Made(new TestBox(ANNOTATION_TEXT)));
    EXPECT_FALSE(model->IsSimpleTextQuestion());
    // On a question page the question object decides: the two text objects that made the cover
    // page fail are still there, and the answer is true.
    model->GetVoxtalPageAttr()->m_kind = 2;
    Place(Question(L"1."));
    EXPECT_TRUE(model->IsSimpleTextQuestion());
}

TEST_F(PageQuestionTest, TitleBlockAndHandle)
{
    // Starts out holding an object so that the test can tell a cleared pointer from one that was
    // never touched: the call fails and also empties it.
    CComPtr<IAnnotation4Base> block = Choice(1);
    EXPECT_EQ(E_FAIL, model->GetQuestionTitleBlock(block));
    EXPECT_FALSE(block);
    EXPECT_FALSE(model->GetQuestion());
    // The handle is opaque: the page never looks behind the pointer.
    int token = 0;
    // The deleter does nothing because the pointer refers to a local int. A default deleter would
    // try to destroy a stack variable as a CQuestion.
    boost::shared_ptr<CQuestion> handle(reinterpret_cast<CQuestion*>(&token), [](CQuestion*) {});
    model->SetQuestion(handle);
    EXPECT_EQ(handle, model->GetQuestion());
    // One reference is the local handle and the other is the copy kept by the page. Setting an
    // empty handle below drops the page's copy, which brings the count back to 1.
    EXPECT_EQ(2, handle.use_count());
    boost::shared_ptr<CQuestion> none;
    model->SetQuestion(none);
    EXPECT_EQ(1, handle.use_count());
}

// Adds helpers that build complete questions and choices for GetQuestionXML. The texts are set by
// the caller, since escaping and encoding are what the element is checked for.
class PageQuestionXmlTest : public PageQuestionTest {
protected:
    // The default text holds an ampersand and angle brackets, and the default grading option a
    // non-ASCII letter, so that even tests which do not set them pass through escaping and UTF-8
    // conversion.
    CComPtr<IAnnotation4Base> PlaceQuestion(const char* format, const char* correct,
        const wchar_t* text = L"Which & <b>?", const CAtlString& grading = CAtlString(L"m\x00e9"))
    {
        CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(
            L"3.", 60, text, 600, format, "upper-alpha", correct, "1", "", "", grading, nullptr, nullptr);
        EXPECT_TRUE(question);
        Place(question);
        return question;
    }
    // A choice whose record names the label as text.
    CComPtr<IAnnotation4Base> PlaceChoice(const char* record, const wchar_t* text)
    {
        // The label "x" given here is only a placeholder: the record written through property 76
        // afterwards supplies the label that the XML shows. That write has to follow the creation.
        CComPtr<IAnnotation4Base> choice = CQuestionUtilities::CreateQuestionChoiceAnnotation(
            1, L"x", text, "choice", nullptr, nullptr, false);
        EXPECT_TRUE(choice);
        choice->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record)));
        Place(choice);
        return choice;
    }
};

TEST_F(PageQuestionXmlTest, ChoiceQuestionElement)
{
    // The correct answers are a list separated by single spaces, so "A C" names the first and
    // third of the choices placed next.
    PlaceQuestion("choice", "A C");
    PlaceChoice("<choicetext label='A'/>", L"red & \"blue\"");
    PlaceChoice("<choicetext label='B'/>", L"gr\x00fcn");
    PlaceChoice("<choicetext label='C'/>", L"c");
    CAtlStringA xml;
    ASSERT_EQ(S_OK, model->GetQuestionXML(xml));
    // The whole string is compared, so attribute order counts too. The choices attribute is the
    // number of choice elements that follow, and letters outside ASCII stand as UTF-8 bytes, as in
    // \xc3\xbc for the u with two dots.
    EXPECT_STREQ(
        "<question id=\"page9.svg\" format=\"choice\" label=\"3.\" labelstyle=\"upper-alpha\" "
        "choices=\"3\" plaintext=\"Which &amp; &lt;b&gt;?\" correct=\"A C\" "
        "mathgradingoption=\"m\xc3\xa9\"><choice label=\"A\" plaintext=\"red &amp; &quot;blue&quot;\"/>"
        "<choice label=\"B\" plaintext=\"gr\xc3\xbcn\"/><choice label=\"C\" plaintext=\"c\"/></question>",
        xml.GetString());
}

TEST_F(PageQuestionXmlTest, CorrectAnswersAgainstChoiceLabels)
{
    struct Case {
        const char* correct;
        HRESULT result;
    };
    // Each piece of the correct text must equal a choice label exactly. "A D" fails on D, "A " and
    // "A  C" fail on an empty piece, and "a" fails on letter case. An entirely empty text passes,
    // so a question may have no correct answer.
    for (const Case& c : { Case { "A C", S_OK }, Case { "A D", E_INVALIDARG }, Case { "A ", E_INVALIDARG },
             Case { "A  C", E_INVALIDARG }, Case { "a", E_INVALIDARG }, Case { "", S_OK } }) {
        model.reset(new CScrivPageModel(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Question")));
        PlaceQuestion("choice", c.correct);
        PlaceChoice("<choicetext label='A'/>", L"a");
        PlaceChoice("<choicetext label='B'/>", L"b");
        PlaceChoice("<choicetext label='C'/>", L"c");
        // Filled beforehand so that a failing call can be seen to leave the caller's string alone.
        CAtlStringA xml("kept");
        EXPECT_EQ(c.result, model->GetQuestionXML(xml)) << "'" << c.correct << "'";
        if (c.result != S_OK) {
            EXPECT_STREQ("kept", xml.GetString());
        }
    }
}

TEST_F(PageQuestionXmlTest, NumberQuestionsWithoutChoices)
{
    for (const char* format : { "numeric", "fraction" }) {
        model.reset(new CScrivPageModel(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Question")));
        // The correct text matches no label and there are no choices, yet the call succeeds: for
        // these two formats the answer is free text and is not checked against labels.
        PlaceQuestion(format, "anything at all", L"How many?");
        CAtlStringA xml;
        ASSERT_EQ(S_OK, model->GetQuestionXML(xml)) << format;
        const std::string text = xml.GetString();
        EXPECT_EQ(std::string::npos, text.find("labelstyle")) << text;
        EXPECT_EQ(std::string::npos, text.find("choices")) << text;
        // Ending in "/>" straight after the last attribute shows that the question element has no
        // choice children.
        const std::string last = " mathgradingoption=\"m\xc3\xa9\"/>";
        ASSERT_GT(text.size(), last.size());
        EXPECT_EQ(last, text.substr(text.size() - last.size())) << text;
    }
}

TEST_F(PageQuestionXmlTest, BadQuestions)
{
    // Shared by the two failing calls below, so the later check for "kept" covers both of them.
    CAtlStringA xml("kept");
    // No question object at all.
    EXPECT_EQ(E_UNEXPECTED, model->GetQuestionXML(xml));
    // A choice question with one choice is not valid.
    PlaceQuestion("choice", "");
    PlaceChoice("<choicetext label='A'/>", L"a");
    EXPECT_EQ(E_UNEXPECTED, model->GetQuestionXML(xml));
    EXPECT_STREQ("kept", xml.GetString());
    // A choice without a readable record is labelled "TBD".
    PlaceChoice("", L"b");
    ASSERT_EQ(S_OK, model->GetQuestionXML(xml));
    EXPECT_NE(std::string::npos, std::string(xml.GetString()).find("<choice label=\"TBD\" plaintext=\"b\"/>"))
        << xml.GetString();
}

// Whatever the question and a choice say reaches the response system as it
// is: line breaks, tabs and carriage returns exactly, what XML cannot carry
// as U+FFFD, never an unreadable document or an emptied text.
TEST_F(PageQuestionXmlTest, TextsReadBackWholeThroughXercesAndXmllint)
{
    // The UTF-8 bytes of U+FFFD, used to build the expected texts below.
    const std::string r = "\xEF\xBF\xBD";
    // An empty third field means that the shown text equals the read one. The literal with \x01 is
    // split before the b, because a hex escape would otherwise take the b in as another digit. The
    // entries spelled out unit by unit hold noncharacters and a lone surrogate, and the latter
    // cannot be written as a universal character name.
    const struct {
        std::wstring text;
        std::string read;
        // What the page's text objects hold of it, where that differs: they
        // keep a carriage return as a line break and drop a final one.
        std::string shown;
    } cases[] = {
        { L"two\nlines", "two\nlines", "" },
        { L"tab\tbed", "tab\tbed", "" },
        { L"car\rriage\r\n", "car\rriage\r\n", "car\nriage" },
        { L"a\x01"
          L"b",
            "a" + r + "b", "" },
        { { L'a', wchar_t(0xFFFE), L'b', wchar_t(0xFFFF) }, "a" + r + "b" + r, "" },
        { { L'a', wchar_t(0xD800), L'b' }, "a" + r + "b", "" },
        { L"smile \U0001F600", "smile \xF0\x9F\x98\x80", "" },
        { L"]]> <b>&amp;</b> \"'", "]]> <b>&amp;</b> \"'", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        const std::string shown = c.shown.empty() ? c.read : c.shown;
        model.reset(new CScrivPageModel(document.get(), PAGE_ID(L"page9.svg"), CAtlString(L"Question")));
        const CAtlString text(c.text.data(), int(c.text.size()));
        // The same text goes in twice, as question text and as grading option. The first passes
        // through a text object and comes back as shown, the second does not and comes back as
        // read.
        PlaceQuestion("choice", "A", text.GetString(), text);
        PlaceChoice("<choicetext label='A'/>", text.GetString());
        PlaceChoice("<choicetext label='B'/>", L"b");
        CAtlStringA xml;
        ASSERT_EQ(S_OK, model->GetQuestionXML(xml));
        const std::string bytes(xml.GetString(), size_t(xml.GetLength()));

        // A parser turns a literal line break or tab inside an attribute into a space, so these
        // texts survive only if they are written as character references. Comparing strings
        // without parsing would not reveal that.
        const auto read = mosaiq::test::XercesRead(bytes);
        ASSERT_TRUE(read) << bytes;
        xercesc::DOMElement* question = Voxtal::XmlSchema::DocumentElement(read);
        xercesc::DOMElement* choice = Voxtal::XmlSchema::FirstChildElement(question);
        ASSERT_TRUE(choice) << bytes;
        auto attribute = [](xercesc::DOMElement* element, const char16_t* name) {
            return mosaiq::test::XercesUtf8(Voxtal::XmlSchema::GetAttribute(element, name, nullptr, u""));
        };
        // For "car\rriage\r\n" the two plaintext attributes must read "car\nriage", while
        // mathgradingoption must still give both carriage returns and the final line break.
        EXPECT_EQ(shown, attribute(question, u"plaintext"));
        EXPECT_EQ(shown, attribute(choice, u"plaintext"));
        EXPECT_EQ(c.read, attribute(question, u"mathgradingoption"));

        // A second, independent parser reads the same bytes, so the result does not rest on the
        // leniency of one library. If xmllint cannot be started the test fails instead of being
        // skipped.
        const mosaiq::test::XmllintAnswer wellFormed = mosaiq::test::Xmllint(bytes);
        ASSERT_TRUE(wellFormed.ran) << "xmllint (libxml2-utils) did not run";
        EXPECT_EQ(0, wellFormed.exitCode) << wellFormed.errors << bytes;
        EXPECT_EQ(shown, mosaiq::test::Xmllint(bytes, "/question/@plaintext").output);
        EXPECT_EQ(shown, mosaiq::test::Xmllint(bytes, "/question/choice[1]/@plaintext").output);
        EXPECT_EQ(c.read, mosaiq::test::Xmllint(bytes, "/question/@mathgradingoption").output);
    }
}

TEST(PageQuestionLabels, ExtractAndTokenize)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    };
    // ExtractLabels splits at each single space and keeps empty pieces: "A  C" gives A, an empty
    // piece and C. These are the texts that the XML test above expects to be refused, apart from
    // the valid ones.
    for (const Case& c : { Case { L"", {} }, Case { L"A", { L"A" } }, Case { L"A C", { L"A", L"C" } },
             Case { L"A ", { L"A", L"" } }, Case { L"A  C", { L"A", L"", L"C" } } }) {
        CAtlArray<CAtlString> pieces;
        ExtractLabels(CAtlString(c.text), pieces);
        ASSERT_EQ(c.pieces.size(), pieces.GetCount()) << "'" << CAtlStringA(c.text).GetString() << "'";
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_TRUE(pieces[i] == CAtlString(c.pieces[i].c_str()));
    }
    CAtlArray<CAtlString> tokens;
    // Unlike ExtractLabels, tokenizeAtlString drops the empty piece between two separators, so
    // "a,,b" gives two tokens and not three.
    tokenizeAtlString(CAtlString(L"a,,b"), CAtlString(L","), tokens);
    ASSERT_EQ(2u, tokens.GetCount());
    EXPECT_TRUE(tokens[0] == CAtlString(L"a"));
    EXPECT_TRUE(tokens[1] == CAtlString(L"b"));
    tokens.RemoveAll();
    // An empty text still yields one token, which is empty. Callers therefore cannot use a count
    // of zero to recognise empty input.
    tokenizeAtlString(CAtlString(), CAtlString(L","), tokens);
    ASSERT_EQ(1u, tokens.GetCount());
    EXPECT_TRUE(tokens[0].IsEmpty());
}

using PageQuestionStudents = CAtlArray<boost::shared_ptr<tagSTUDENT>>;

// Students are matched by id across pages. The last two arguments are the page's index and the
// number of pages, which fix the slot an answer goes into and the length of the answer arrays.
TEST(PageQuestionResults, OneStudentOnTwoPages)
{
    PageQuestionStudents students;
    AddQuestion(CAtlString(), students,
        L"<r><bin><response id='k1' number='3' team='Red' plaintext='Zo\x00eb' rawanswer='2' "
        L"fullanswer='caf\x00e9'/></bin></r>",
        0, 2);
    // k1 is already known, so this page only fills slot 1, and the name "ignored" does not replace
    // the one from the first page. k2 is new here and becomes the second student.
    AddQuestion(CAtlString(), students,
        L"<r><bin><response id='k1' plaintext='ignored' rawanswer='1' fullanswer='A'/></bin>"
        L"<bin><response id='k2' rawanswer='3' fullanswer='C'/></bin></r>",
        1, 2);
    ASSERT_EQ(2u, students.GetCount());
    const tagSTUDENT& first = *students[0];
    EXPECT_EQ(CAtlString(L"Zo\x00eb"), first.csName);
    EXPECT_EQ(CAtlString(L"k1"), first.csStudentID);
    EXPECT_EQ(CAtlString(L"3"), first.csNumber);
    EXPECT_EQ(CAtlString(L"Red"), first.csTeam);
    ASSERT_EQ(2u, first.aAnswers.GetCount());
    ASSERT_EQ(2u, first.aRawAnswers.GetCount());
    EXPECT_EQ(CAtlString(L"caf\x00e9"), first.aAnswers[0]);
    EXPECT_EQ(CAtlString(L"2"), first.aRawAnswers[0]);
    EXPECT_EQ(CAtlString(L"A"), first.aAnswers[1]);
    EXPECT_EQ(CAtlString(L"1"), first.aRawAnswers[1]);
    // Collecting answers does not fill the correctness array.
    EXPECT_EQ(0u, first.aCorrectness.GetCount());
    // k2 gave no response on page 0, so that slot exists but is empty, and its answer "3" sits at
    // index 1. The arrays stay aligned with the pages.
    EXPECT_TRUE(students[1]->aRawAnswers[0].IsEmpty());
    EXPECT_EQ(CAtlString(L"3"), students[1]->aRawAnswers[1]);
}

TEST(PageQuestionResults, MadeUpIdsAndFilters)
{
    PageQuestionStudents students;
    // None of the three responses has an id. The first has a number and gets "s" plus that number,
    // while the other two have neither and need generated ids.
    const wchar_t* text = L"<r><bin><response number='7' rawanswer='1'/><response rawanswer='2'/>"
                          L"<response rawanswer='3'/></bin></r>";
    AddQuestion(CAtlString(), students, text, 0, 1);
    ASSERT_EQ(3u, students.GetCount());
    EXPECT_EQ(CAtlString(L"s7"), students[0]->csStudentID);
    // s_<random>_<counter>, the counter one up from one to the next.
    int counters[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::string id = CAtlStringA(students[size_t(i + 1)]->csStudentID).GetString();
        ASSERT_EQ(0u, id.find("s_")) << id;
        const size_t last = id.rfind('_');
        // The prefix takes up positions 0 and 1, so a last underscore beyond position 2 proves
        // that something stands between the two underscores: "s_5_1" gives 3, but "s__1" would
        // give 2.
        ASSERT_GT(last, 2u) << id;
        counters[i] = std::stoi(id.substr(last + 1));
    }
    // Only the lower bound and the step are checked, so the test does not depend on how many ids
    // were generated before it.
    EXPECT_GE(counters[0], 1);
    EXPECT_EQ(counters[0] + 1, counters[1]);

    // The filter ignores letter case.
    PageQuestionStudents filtered;
    // Only the numbered response matches. The two with generated ids are left out, which brings
    // three students down to one.
    AddQuestion(CAtlString(L"S7"), filtered, text, 0, 1);
    ASSERT_EQ(1u, filtered.GetCount());
    EXPECT_EQ(CAtlString(L"s7"), filtered[0]->csStudentID);
}

TEST(PageQuestionResults, BadResultsTexts)
{
    // Empty, unparsable and cut-off texts add no students. The last two are well formed but lack a
    // usable bin: a response placed directly under the root is not picked up.
    for (const wchar_t* text :
        { L"", L"not xml at all", L"<r><bin><response id='a'", L"<r/>", L"<r><response id='a'/></r>" }) {
        PageQuestionStudents students;
        AddQuestion(CAtlString(), students, text, 0, 1);
        EXPECT_EQ(0u, students.GetCount()) << CAtlStringA(text).GetString();
    }
    // An index outside the arrays is no answer, not a fault.
    PageQuestionStudents students;
    // Index 3 with a page count of 2 has no slot to write to. The student is still added, with
    // both slots allocated, and only the answer is lost.
    AddQuestion(CAtlString(), students, L"<r><bin><response id='a' rawanswer='1'/></bin></r>", 3, 2);
    ASSERT_EQ(1u, students.GetCount());
    EXPECT_EQ(2u, students[0]->aRawAnswers.GetCount());
    AddResult(CAtlString(), students, nullptr, 0, 1);
    EXPECT_EQ(1u, students.GetCount());
}

TEST_F(PageQuestionTest, ResultsTableFromThePage)
{
    PageQuestionStudents students;
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    // The page has no question object yet, so no entry is added to the questions array.
    model->AddPageToResultsTable(CAtlString(), students, questions, 0, 1);
    EXPECT_EQ(0u, questions.GetCount());
    Place(CQuestionUtilities::CreateQuestionAnnotation(
        L"1.", 60, L"Q", 600, "numeric", "upper-alpha", "12", "1", "", "", L"", nullptr, nullptr));
    model->AddPageToResultsTable(CAtlString(), students, questions, 0, 1);
    // The format and the correct answer come from the question object alone. The student list
    // stays empty, so a page can have a question entry without having respondents.
    ASSERT_EQ(1u, questions.GetCount());
    EXPECT_STREQ("numeric", questions[0]->m_strFormat.GetString());
    EXPECT_EQ(CAtlString(L"12"), questions[0]->m_strCorrect);
    EXPECT_EQ(0u, students.GetCount());
}

TEST_F(PageQuestionTest, SortedBars)
{
    struct Case {
        CScrivPageModel::SortMethod method;
        const wchar_t* order;
    };
    // By count the largest comes first and ties go by label: C has 5, then A and B with 3 each,
    // hence CAB. B is added before A so that keeping the input order would not pass.
    for (const Case& c : { Case { CScrivPageModel::SORT_BY_COUNT, L"CAB" },
             Case { CScrivPageModel::SORT_BY_LABEL, L"ABC" } }) {
        CAtlArray<CScrivPageModel::ResponseStats> bars;
        for (const auto& bar :
            { std::make_pair(L"B", 3u), std::make_pair(L"A", 3u), std::make_pair(L"C", 5u) }) {
            CScrivPageModel::ResponseStats stats;
            stats.csLabel = bar.first;
            stats.nCount = bar.second;
            bars.Add(stats);
        }
        model->sortResults(bars, c.method);
        CAtlString order;
        for (size_t i = 0; i < bars.GetCount(); ++i)
            order += bars[i].csLabel;
        EXPECT_EQ(CAtlString(c.order), order) << int(c.method);
    }
}

// A gradebook of runs: each gives its id, its start (null for none) and the
// question URNs it holds (all supported), with the question's member objects.
struct PageQuestionRun {
    const char* id;
    const char* started;
    std::vector<std::string> questions;
};

// Builds the XML text for the runs and parses it. URNs go into a double-quoted attribute just as
// they are, so the caller has to escape a double quote beforehand.
boost::shared_ptr<Voxtal::XmlDocument> PageQuestionGradebook(const std::vector<PageQuestionRun>& runs)
{
    std::string text = "<voxtal:gradebook xmlns:voxtal='http://orvan.example/2008/voxtal/'>";
    for (const PageQuestionRun& run : runs) {
        text += std::string("<voxtal:assessment xml:id='") + run.id + "'><voxtal:questions>";
        // The four choices give the guid lookup two usable URNs, one empty value and one that is
        // not a URN.
        for (const std::string& urn : run.questions)
            text += "<voxtal:question voxtal:supported='' voxtal:resourceid=\"" + urn
                + "\"><voxtal:choice voxtal:resourceid='urn:obj:g1'/><voxtal:choice voxtal:resourceid=''/>"
                  "<voxtal:choice voxtal:resourceid='nourn'/><voxtal:choice voxtal:resourceid='urn:obj:g2'/>"
                  "</voxtal:question>";
        text += "</voxtal:questions>";
        // A run with a null start gets no submissions element at all, which is different from one
        // with an empty start time.
        if (run.started)
            text += std::string("<voxtal:submissions voxtal:started='") + run.started + "'/>";
        text += "</voxtal:assessment>";
    }
    text += "</voxtal:gradebook>";
    const boost::shared_ptr<Voxtal::XmlDocument> document
        = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(text.c_str()));
    EXPECT_TRUE(document);
    return document;
}

TEST(PageQuestionGradebook, LatestRunHoldingThePage)
{
    const std::string page = "urn:scrivlet:p1";
    struct Case {
        std::vector<PageQuestionRun> runs;
        const wchar_t* chosen;
        int index;
    };
    // The latest start wins wherever the run stands in the document, and equal starts go to the
    // later run. A run without a start loses to a dated one, but among undated runs the last wins.
    // The index is the page's position in the chosen run's questions, so p0 followed by the page
    // gives 1.
    const std::vector<Case> cases = {
        { { { "may", "2026-05-02T10:00:00", { "urn:scrivlet:p0", page } },
              { "june", "2026-06-02T10:00:00", { page } } },
            L"june", 0 },
        { { { "june", "2026-06-02T10:00:00", { page } }, { "may", "2026-05-02T10:00:00", { page } } },
            L"june", 0 },
        { { { "first", "2026-05-02", { page } }, { "second", "2026-05-02", { page } } }, L"second", 0 },
        { { { "first", "2026-05-02", { "urn:scrivlet:p0", page } }, { "second", nullptr, { page } } },
            L"first", 1 },
        { { { "first", nullptr, { page } }, { "second", nullptr, { page } } }, L"second", 0 },
        // Not in the gradebook.
        { { { "other", "2026-05-02", { "urn:scrivlet:p0" } } }, L"", -1 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A value that no case expects, so a call that forgets to set the index is noticed, also
        // when it finds nothing and must give -1.
        int index = 99;
        EXPECT_EQ(CAtlString(cases[i].chosen),
            CScrivPageModel::FindLatestAssessment(
                PageQuestionGradebook(cases[i].runs), CAtlString(page.c_str()), index))
            << i;
        EXPECT_EQ(cases[i].index, index) << i;
    }
    int index = 99;
    EXPECT_TRUE(
        CScrivPageModel::FindLatestAssessment(nullptr, CAtlString(L"urn:scrivlet:p1"), index).IsEmpty());
    EXPECT_EQ(-1, index);
}

TEST(PageQuestionGradebook, UrnsAreValuesNotQueryText)
{
    // A URN that would end the query's quotes or predicate selects only its
    // own question.
    for (const char* urn : { "urn:scrivlet:a'b", "urn:scrivlet:a]b", "urn:scrivlet:a\" or \"1\"=\"1" }) {
        // Only the double quote needs escaping for the builder's attribute. After parsing, the
        // gradebook holds the same URN that is passed to the lookup.
        const std::string escaped = [&] {
            std::string out;
            for (const char* c = urn; *c; ++c)
                out += *c == '"' ? std::string("&quot;") : std::string(1, *c);
            return out;
        }();
        // The unrelated run has the later start, so a query that matched too much would choose
        // "other". Only an exact match on the value gives "own".
        const auto gradebook = PageQuestionGradebook(
            { { "other", "2026-07-01", { "urn:scrivlet:zz" } }, { "own", "2026-01-01", { escaped } } });
        int index = 99;
        EXPECT_EQ(
            CAtlString(L"own"), CScrivPageModel::FindLatestAssessment(gradebook, CAtlString(urn), index))
            << urn;
        EXPECT_EQ(0, index);
    }
}

TEST(PageQuestionGradebook, QuestionObjectGuids)
{
    // Both questions hold the same choices, so a lookup that ignored the page URN would add four
    // guids instead of two.
    const auto gradebook
        = PageQuestionGradebook({ { "run", "2026-05-02", { "urn:scrivlet:p0", "urn:scrivlet:p1" } } });
    CAtlArray<CAtlString> guids;
    guids.Add(CAtlString(L"kept"));
    // Results are appended after what the array already holds. From the four choices only g1 and
    // g2 are taken, without their "urn:obj:" prefix, and the empty value and "nourn" are skipped.
    CScrivPageModel::FindQuestionObjectGuids(gradebook, CAtlString(L"urn:scrivlet:p1"), guids);
    ASSERT_EQ(3u, guids.GetCount());
    EXPECT_EQ(CAtlString(L"kept"), guids[0]);
    EXPECT_EQ(CAtlString(L"g1"), guids[1]);
    EXPECT_EQ(CAtlString(L"g2"), guids[2]);
    // An unknown page and a null gradebook both add nothing and leave the earlier entries in
    // place, so the count stays at 3.
    CScrivPageModel::FindQuestionObjectGuids(gradebook, CAtlString(L"urn:scrivlet:none"), guids);
    CScrivPageModel::FindQuestionObjectGuids(nullptr, CAtlString(L"urn:scrivlet:p1"), guids);
    EXPECT_EQ(3u, guids.GetCount());
}

} // namespace
