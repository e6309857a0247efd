// The question object: its parts, properties, direction and saved form.

#include "CoAnnotationQuestion.h"
#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CParagraph.h"
#include "CQuestionAttributes.h"
#include "CQuestionUtilities.h"
#include "CSpanLines.h"
#include "CStringAProp.h"
#include "CTSpan.h"
#include "CTextHelper.h"
#include "CTextProperties.h"
#include "CTextPropertiesPtr.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationText.h"
#include "IAnnotation4Parent.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "RichTextBuilder.h"
#include "tinyxml.h"

#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>

namespace {

// Registers the annotation types the tests create and offers helpers to make, measure, save and
// load a question. The helpers are static and keep no state, so each test works on objects of its
// own.
class CoAnnotationQuestionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test in the same process, so both registrations have to bear
        // being repeated.
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
    }
    // A question with the label "1." made 60 wide and a text made 500 wide. The strings after the
    // format are the label style, the correct answer, the points, and the empty tags, explanation
    // and grading option, as the saved record in SavedForm shows.
    static CComPtr<IAnnotation4Base> Made(const char* record = "choice")
    {
        return CQuestionUtilities::CreateQuestionAnnotation(L"1.", 60, L"Which planet is red?", 500, record,
            "upper-alpha", "2", "1", "", "", L"", nullptr, nullptr);
    }
    // Gives null when the object is not a question. The pointer holds no reference, so the smart
    // pointer passed in must outlive its use.
    static CoAnnotationQuestion* Q(const CComPtr<IAnnotation4Base>& object)
    {
        return dynamic_cast<CoAnnotationQuestion*>(object.p);
    }
    static RectF Raw(IAnnotation4Base* object)
    {
        RectF r;
        object->get_RawPosition(&r);
        return r;
    }
    static std::string Saved(IAnnotation4Base* object)
    {
        CAtlStringA xml;
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a string.
        EXPECT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT));
        // The ids are cut out together with the blank before them, so tests can compare runs of
        // attributes without knowing an id.
        return std::regex_replace(std::string(xml.GetString()), std::regex(" xml:id=\"[^\"]*\""), "");
    }
    // Read through the object's own reader (the core's element table maps
    // "questionchoice" to the choice decorators).
    static HRESULT Load(CoAnnotationQuestion& question, const std::string& xml)
    {
        TiXmlDocument document;
        CTiXmlParseGuard guard(false);
        // Text that does not parse gives E_FAIL before the question is touched, so a failure from
        // here and one from the question's reader can both reach the caller.
        if (!guard.Parse(document, CAtlStringA(xml.c_str())))
            return E_FAIL;
        return question.LoadFromXML(document.FirstChildElement());
    }
};

TEST_F(CoAnnotationQuestionFixture, Parts)
{
    CComPtr<IAnnotation4Base> question = Made();
    ASSERT_TRUE(question);
    CoAnnotationQuestion* q = Q(question);
    ASSERT_EQ(2u, q->GetCount());
    const RectF label = Raw(q->GetSubAnnotationByIndex(0));
    const RectF text = Raw(q->GetSubAnnotationByIndex(1));
    // Part 0 is the label and part 1 the text. The text starts where the label's 60 units end, and
    // both have the same top.
    EXPECT_FLOAT_EQ(label.X + 60, text.X);
    EXPECT_FLOAT_EQ(label.Y, text.Y);
    // An index past the last part gives a null pointer and no error, so callers have to test the
    // result.
    EXPECT_FALSE(q->GetSubAnnotationByIndex(2));
    EXPECT_EQ(1, q->GetIndexForAnnotation(q->GetSubAnnotationByIndex(1)));
    // An unknown object answers 0, which is also the label's index; 0 alone does not prove that
    // something was found.
    EXPECT_EQ(0, q->GetIndexForAnnotation(nullptr));
    // The label part is plain text; markup in it is not read.
    CComPtr<IAnnotation4Base> marked = CQuestionUtilities::CreateQuestionAnnotation(L"<b>1</b>", 80,
        L"<i>x</i> &amp;", 400, "choice", "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr);
    CTextPropertiesPtr rich;
    ASSERT_EQ(S_OK, CQuestionUtilities::GetFormattedText(marked, &rich));
    // The properties come out as a raw pointer that the caller owns. Each is handed to a
    // unique_ptr before the same wrapper is filled again, or the first would be lost.
    std::unique_ptr<CTextProperties> markedText(rich.m_pTextProperties);
    // Tags and the entity come back letter for letter, so the text part is not read as markup
    // either. Trim takes off white space around the text, which is not the point here.
    EXPECT_EQ(CAtlString(L"<i>x</i> &amp;"), markedText->GetPlainText().Trim());
    ASSERT_EQ(S_OK, CQuestionUtilities::GetFormattedLabel(marked, &rich));
    std::unique_ptr<CTextProperties> markedLabel(rich.m_pTextProperties);
    EXPECT_EQ(CAtlString(L"<b>1</b>"), markedLabel->GetPlainText().Trim());
}

TEST_F(CoAnnotationQuestionFixture, Properties)
{
    // A question without parts or record: some properties answer E_NOTIMPL until a value is put,
    // others have a value from the start.
    CComPtr<IAnnotation4Base> fresh = CoAnnotationQuestion::CreateInstance(nullptr);
    CFontInfoProp font;
    font.m_ID = PROPERTYID(108);
    EXPECT_EQ(E_NOTIMPL, fresh->GetProperty(&font));
    CStringAProp record { PROPERTYID(76) };
    EXPECT_EQ(E_NOTIMPL, fresh->GetProperty(&record));
    // Starts as true so that the false read below must have been written by GetProperty. The next
    // flag starts as false for the same reason.
    CBoolProp canGroup(PROPERTYID(24), true);
    EXPECT_EQ(S_OK, fresh->GetProperty(&canGroup));
    EXPECT_FALSE(canGroup.m_Value);
    CBoolProp supported(PROPERTYID(150), false);
    fresh->GetProperty(&supported);
    EXPECT_TRUE(supported.m_Value);
    EXPECT_EQ(S_OK, fresh->PutProperty(CBoolProp(PROPERTYID(150), false)));
    fresh->GetProperty(&supported);
    EXPECT_FALSE(supported.m_Value);

    CFontInfoProp given(CFontInfo(L"Arial", 1, 30, true, false, false, 0));
    given.m_ID = PROPERTYID(108);
    EXPECT_EQ(S_OK, fresh->PutProperty(given));
    // The font that answered E_NOTIMPL above is there once it has been put, even though the
    // question still has no parts.
    EXPECT_EQ(S_OK, fresh->GetProperty(&font));
    EXPECT_EQ(30, font.m_Value.m_Size);
    EXPECT_EQ(S_OK, fresh->PutProperty(CStringAProp(PROPERTYID(106), "v-1")));
    CStringAProp value { PROPERTYID(106) };
    fresh->GetProperty(&value);
    EXPECT_STREQ("v-1", value.m_Value.GetString());
    EXPECT_EQ(S_OK, fresh->PutProperty(CLongProp(PROPERTYID(107), 75)));
    // Parts a question lacks.
    CTextPropertiesPtr rich;
    // The same lack is reported in two ways: the object answers E_NOTIMPL for the property, the
    // helper E_INVALIDARG.
    EXPECT_EQ(E_NOTIMPL, fresh->GetProperty(&rich));
    EXPECT_EQ(E_INVALIDARG, CQuestionUtilities::GetFormattedText(fresh, &rich));
    // With no parts to move, the switch answers S_FALSE, which SUCCEEDED() counts as success.
    EXPECT_EQ(S_FALSE, Q(fresh)->SwitchQuestionAnnotationSubPos(false));
    CComPtr<IAnnotation4Base> part = CoAnnotationQuestion::CreateInstance(nullptr);
    // Inserting means replacing a part that exists, so even index 1 is refused while the question
    // is empty.
    EXPECT_EQ(E_INVALIDARG, Q(fresh)->InsertAnnotation(part, 1));

    CComPtr<IAnnotation4Base> question = Made();
    EXPECT_EQ(S_OK, question->GetProperty(&rich));
    // What GetProperty hands out here belongs to the caller as well, so the unique_ptr frees it.
    std::unique_ptr<CTextProperties> copy(rich.m_pTextProperties);
    EXPECT_TRUE(copy);
    void* face = nullptr;
    // A refused interface must also leave the out pointer null; the caller's variable is not to be
    // trusted otherwise.
    EXPECT_EQ(E_NOINTERFACE, question->QueryInterface(UUID_IAnnotation4Parent, &face));
    EXPECT_EQ(nullptr, face);
    EXPECT_EQ(S_OK, question->QueryInterface(UUID_IAnnotation4List, &face));
    // A successful query adds a reference that has to be given back. The void pointer is cast to
    // the very interface that was asked for, since another base of the object may lie at another
    // address.
    static_cast<IAnnotation4List*>(face)->Release();
}

TEST_F(CoAnnotationQuestionFixture, ListOperations)
{
    CComPtr<IAnnotation4Base> question = Made();
    CoAnnotationQuestion* q = Q(question);
    CComPtr<IAnnotation4Base> child = q->GetSubAnnotationByIndex(1);
    CComPtr<IAnnotation4Base> found;
    // A question has a fixed pair of parts. Removing one is refused, and RemoveAll and
    // InsertAnnotations leave the count at 2.
    EXPECT_EQ(E_NOTIMPL, q->RemoveAnnotation(child));
    EXPECT_EQ(E_NOTIMPL, q->FindSubAnnWithSnapInfo(found));
    q->RemoveAll();
    q->InsertAnnotations(q);
    EXPECT_EQ(2u, q->GetCount());
    EXPECT_FALSE(q->HasAnnotation(ANNOTATION_ID()));

    CAtlString words(L"Replaced");
    CFontInfo font(L"Arial", 1, 20, false, false, false, 0);
    CComPtr<IAnnotation4Base> text
        = CTextHelper::CreateTextAnnotation(words, &font, nullptr, 300, 1000, true);
    // Moved 400 down before the insertion, so that the matching tops below show the question
    // placing the part and not a chance agreement.
    text->OffsetBoundingRect(0, 400);
    const RectF before = Raw(text);
    const float labelTop = q->GetSubAnnotationByIndex(0)->get_RedrawRectF(true).Y;
    EXPECT_EQ(S_OK, q->InsertAnnotation(text, 1));
    // The very object that was passed in becomes part 1, so a caller still holding it shares it
    // with the question.
    EXPECT_EQ(text.p, q->GetSubAnnotationByIndex(1).p);
    EXPECT_FLOAT_EQ(labelTop, Raw(text).Y);
    // Only the vertical place is adjusted; left and right edges stay as the caller set them.
    EXPECT_FLOAT_EQ(before.X, Raw(text).X);
    EXPECT_FLOAT_EQ(before.GetRight(), Raw(text).GetRight());
    // Its height is the text's own: a text object keeps it.

    question->PutProperty(CBoolProp(PROPERTYID(122), false));
    CComPtr<IAnnotation4Base> label
        = CTextHelper::CreateTextAnnotation(words, &font, nullptr, 100, 1000, true);
    EXPECT_EQ(S_OK, q->InsertAnnotation2(label, 0));
    EXPECT_EQ(label.p, q->GetSubAnnotationByIndex(0).p);
    // The new label takes over the right-to-left direction the question was given just before.
    EXPECT_FALSE(CQuestionUtilities::GetQuestionAnnotationLanguageDirection(label));
    // With two parts, 2 is one past the end. Either bad index must leave the list as it was, which
    // the count confirms.
    for (int index : { 2, -1 }) {
        EXPECT_EQ(E_INVALIDARG, q->InsertAnnotation(label, index));
        EXPECT_EQ(2u, q->GetCount());
    }
    EXPECT_EQ(E_INVALIDARG, q->InsertAnnotation(nullptr, 0));
}

TEST_F(CoAnnotationQuestionFixture, DirectionSwitchedTwice)
{
    CComPtr<IAnnotation4Base> question = Made();
    CoAnnotationQuestion* q = Q(question);
    // The boxes are taken before the first switch, because the expected places are worked out from
    // the original ones.
    const RectF whole = Raw(question);
    const RectF label = Raw(q->GetSubAnnotationByIndex(0));
    const RectF text = Raw(q->GetSubAnnotationByIndex(1));
    question->PutProperty(CBoolProp(PROPERTYID(122), false));
    EXPECT_FALSE(CQuestionUtilities::GetQuestionAnnotationLanguageDirection(question));
    // The parts change sides: the label now ends 4 inside the right edge and the text starts 4
    // inside the left edge.
    EXPECT_FLOAT_EQ(whole.GetRight() - 4, Raw(q->GetSubAnnotationByIndex(0)).GetRight());
    EXPECT_FLOAT_EQ(whole.X + 4, Raw(q->GetSubAnnotationByIndex(1)).X);
    // The direction is passed on to the text part too, so asking the part and asking the question
    // give the same answer.
    EXPECT_FALSE(CQuestionUtilities::GetQuestionAnnotationLanguageDirection(q->GetSubAnnotationByIndex(1)));
    question->PutProperty(CBoolProp(PROPERTYID(122), true));
    const RectF label2 = Raw(q->GetSubAnnotationByIndex(0));
    const RectF text2 = Raw(q->GetSubAnnotationByIndex(1));
    // Each edge keeps its 4-unit inset: a part that started flush with the
    // question's edge comes back 4 inside it.
    EXPECT_FLOAT_EQ(whole.X + 4, label2.X);
    EXPECT_FLOAT_EQ(whole.GetRight() - 4, text2.GetRight());
    EXPECT_FLOAT_EQ(label.Y, label2.Y);
    EXPECT_FLOAT_EQ(text.Width, text2.Width);
    EXPECT_FLOAT_EQ(label.Width, label2.Width);
    // Putting the same value again moves nothing.
    question->PutProperty(CBoolProp(PROPERTYID(122), true));
    // Moving the parts again for an unchanged value would shift them, so the question has to
    // compare with its present direction first.
    EXPECT_FLOAT_EQ(label2.X, Raw(q->GetSubAnnotationByIndex(0)).X);
}

// Turning the direction right-aligns the parts in the boxes they had: the
// label "1." (made at its text's width) must not be laid out anew at a
// width of its own, drawn smaller in the same box.
TEST_F(CoAnnotationQuestionFixture, DirectionKeepsThePartsSizes)
{
    CComPtr<IAnnotation4Base> question = Made();
    CoAnnotationQuestion* q = Q(question);
    // Both lambdas fetch the part anew by index at each call, so they would also see a part that
    // had been replaced during a switch.
    const auto scale = [&](unsigned part) {
        return dynamic_cast<CoAnnotationText*>(q->GetSubAnnotationByIndex(part).p)->GetScaling();
    };
    const auto model = [&](unsigned part) {
        return dynamic_cast<CoAnnotationText*>(q->GetSubAnnotationByIndex(part).p)->GetTextProperties();
    };
    // Scales and the label's width are noted before the first switch; the loop compares with these
    // and not with the round before, so small changes cannot add up unseen.
    const float labelScale = scale(0), textScale = scale(1);
    const float labelWidth = model(0)->GetControlWidth();
    // The question starts left to right, so this makes three real changes and reaches right to
    // left twice, once from a state that was itself switched back.
    for (bool leftToRight : { false, true, false }) {
        SCOPED_TRACE(leftToRight);
        question->PutProperty(CBoolProp(PROPERTYID(122), leftToRight));
        EXPECT_NEAR(labelScale, scale(0), 0.001);
        EXPECT_NEAR(textScale, scale(1), 0.001);
        EXPECT_NEAR(labelWidth, model(0)->GetControlWidth(), 0.001);
        EXPECT_EQ(!leftToRight, model(0)->IsRightJustified());
        // Right-aligned, the label's text ends at its box's right edge.
        const CTSpan& span = *model(0)->m_Paragraphs[0]->m_Lines[0]->m_Spans[0];
        // Left-aligned text has to start within the first quarter of the label's width; the exact
        // inset is left open.
        if (leftToRight)
            EXPECT_LT(span.m_X, labelWidth / 4);
        else
            EXPECT_NEAR(labelWidth, span.m_X + span.m_Width, 8);
    }
}

TEST_F(CoAnnotationQuestionFixture, OpacityReachesTheTextPartOnly)
{
    CComPtr<IAnnotation4Base> question = Made();
    CoAnnotationQuestion* q = Q(question);
    CLongProp label(PROPERTYID(4)), text(PROPERTYID(4));
    q->GetSubAnnotationByIndex(0)->GetProperty(&label);
    // The label's value is read first and not assumed, so the test does not depend on a default.
    const int64_t labelBefore = label.m_Value;
    EXPECT_EQ(S_OK, question->PutProperty(CLongProp(PROPERTYID(4), 77)));
    q->GetSubAnnotationByIndex(0)->GetProperty(&label);
    q->GetSubAnnotationByIndex(1)->GetProperty(&text);
    EXPECT_EQ(labelBefore, label.m_Value);
    EXPECT_EQ(77, text.m_Value);
}

TEST_F(CoAnnotationQuestionFixture, SavedForm)
{
    CComPtr<IAnnotation4Base> question = Made();
    const std::string xml = Saved(question);
    // The label's width is saved as a whole number, and 1 stands for left to right;
    // LoadingCountsTheParts reads the 0.
    const std::string head = "<g class=\"question\" labelwidth=\"60\" language_direction=\"1\"";
    EXPECT_EQ(head, xml.substr(0, head.size())) << xml;
    // The record as a read gives it back.
    const std::string meta = "><votemetadata><questiontext format=\"choice\" labelstyle=\"upper-alpha\" "
                             "correct=\"2\" points=\"1\" tags=\"\" explanation=\"\" mathgradingoption=\"\"/>"
                             "</votemetadata><text";
    EXPECT_NE(std::string::npos, xml.find(meta)) << xml;
    const size_t first = xml.find("<text");
    // Two "text" elements follow the record, one for each part.
    EXPECT_NE(std::string::npos, xml.find("<text", first + 1));
    EXPECT_EQ("</g>", xml.substr(xml.size() - 4));

    // Read back: type, label width, direction, record and both parts.
    CoAnnotationQuestion read(ANNOTATION_QUESTIONCHOICE, nullptr);
    // The extra reference keeps the count above zero while smart pointers come and go during
    // loading; an object on the stack must not be deleted by a last Release.
    read.AddRef();
    EXPECT_EQ(S_OK, Load(read, xml));
    EXPECT_EQ(ANNOTATION_QUESTION, read.GetAnnotationType());
    EXPECT_EQ(2u, read.GetCount());
    CStringAProp record { PROPERTYID(76) }, original { PROPERTYID(76) };
    read.GetProperty(&record);
    question->GetProperty(&original);
    boost::shared_ptr<CQuestionAttributes> attributes(new CQuestionAttributes);
    // Splits the record into its fields, so the check does not depend on how the record string is
    // laid out.
    CQuestionUtilities::GetQuestionAttributes(&read, attributes);
    EXPECT_STREQ("choice", attributes->m_strFormat.GetString());
    EXPECT_EQ(CAtlString(L"2"), attributes->m_strCorrect);
    // Saving what was read shows that the direction, label width and record were stored, and not
    // merely accepted.
    const std::string again = Saved(&read);
    EXPECT_EQ(head, again.substr(0, head.size()));
    EXPECT_NE(std::string::npos,
        again.find("<votemetadata><questiontext format=\"choice\" labelstyle=\"upper-alpha\" correct=\"2\""))
        << again;
    // Through the page-object factory as well.
    CComPtr<IAnnotation4Base> viaCore;
    // This entry point picks the class to create from the XML itself, whereas Load above is handed
    // a finished object.
    EXPECT_EQ(S_OK, CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.c_str(), nullptr, &viaCore, false));
    ASSERT_TRUE(viaCore);
    EXPECT_EQ(ANNOTATION_QUESTION, viaCore->GetAnnotationType());
}

TEST_F(CoAnnotationQuestionFixture, TypeThirteenAndEmptyRecord)
{
    CComPtr<IAnnotation4Base> question = CoAnnotationQuestion::CreateChoiceInstance(nullptr);
    CFontInfo font(L"Arial", 1, 20, false, false, false, 0);
    // The last argument is the record. Empty, it leaves no "votemetadata" element in the file, and
    // after loading the property answers E_NOTIMPL and not an empty string.
    ASSERT_EQ(S_OK, Q(question)->CreateNewChoice(L"A", &font, 40, L"", &font, 300, ""));
    const std::string xml = Saved(question);
    EXPECT_NE(std::string::npos, xml.find("<g class=\"questionchoice\" labelwidth=\"40\"")) << xml;
    EXPECT_EQ(std::string::npos, xml.find("votemetadata"));
    // Again the starting type is the wrong one, so the reader has to change it to the one named in
    // the file.
    CoAnnotationQuestion read(ANNOTATION_QUESTION, nullptr);
    read.AddRef();
    EXPECT_EQ(S_OK, Load(read, xml));
    EXPECT_EQ(ANNOTATION_QUESTIONCHOICE, read.GetAnnotationType());
    CStringAProp record { PROPERTYID(76) };
    EXPECT_EQ(E_NOTIMPL, read.GetProperty(&record));
}

TEST_F(CoAnnotationQuestionFixture, LoadingCountsTheParts)
{
    const std::string part
        = "<text x=\"0\" y=\"0\" editwidth=\"100\" editheight=\"30\" width=\"100\" height=\"30\">"
          "<tspan><tspan><tspan font-size=\"24\">A</tspan></tspan></tspan></text>";
    // Builds a group with the given class and as many copies of the same "text" element as asked
    // for.
    auto group = [&](const char* kind, int parts) {
        std::string xml
            = std::string("<g class=\"") + kind + "\" labelwidth=\"30\" language_direction=\"0\">";
        for (int i = 0; i < parts; ++i)
            xml += part;
        return xml + "</g>";
    };
    const struct {
        const char* kind;
        int parts;
        // Two or three parts load; one or four are refused. Class names match in any case, so
        // "Question" with 4 parts fails for its count, while "group" fails for its name although
        // it has 2.
        HRESULT result;
    } cases[] = { { "question", 1, E_INVALIDARG }, { "question", 2, S_OK }, { "question", 3, S_OK },
        { "Question", 4, E_INVALIDARG }, { "QUESTIONCHOICE", 2, S_OK }, { "group", 2, E_INVALIDARG } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.parts));
        // A new object for each case, so parts from an earlier load cannot add to the count.
        CoAnnotationQuestion read(ANNOTATION_QUESTION, nullptr);
        read.AddRef();
        EXPECT_EQ(c.result, Load(read, group(c.kind, c.parts)));
        if (c.result == S_OK) {
            EXPECT_EQ(unsigned(c.parts), read.GetCount());
            // "language_direction" 0 has to be read as right to left; a fresh question would
            // answer true.
            EXPECT_FALSE(CQuestionUtilities::GetQuestionAnnotationLanguageDirection(&read));
        }
    }
    CoAnnotationQuestion read(ANNOTATION_QUESTION, nullptr);
    read.AddRef();
    // Here the class and the parts are both missing. Which of the two is reported is left open, so
    // only failure is asked for.
    EXPECT_TRUE(FAILED(Load(read, "<g labelwidth=\"1\"/>")));
}

TEST_F(CoAnnotationQuestionFixture, DrawToNewWidthAnswersTheRewrappedHeight)
{
    CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(L"1.", 60,
        L"A question long enough to wrap onto several lines when it is narrow", 700, "choice", "upper-alpha",
        "1", "1", "", "", L"", nullptr, nullptr);
    // With no drawing target the call still answers the height the question would take at that
    // width.
    const float wide = CQuestionUtilities::DrawToNewWidth(nullptr, question, 800);
    const float narrow = CQuestionUtilities::DrawToNewWidth(nullptr, question, 260);
    EXPECT_GT(wide, 0);
    // The text was made for a width of 700. At 260 it needs several times the lines, so more than
    // double the height is a loose bound that does not depend on font details.
    EXPECT_GT(narrow, wide * 2);
    // The question itself is not rewrapped.
    CTextPropertiesPtr rich;
    CQuestionUtilities::GetFormattedText(question, &rich);
    std::unique_ptr<CTextProperties> copy(rich.m_pTextProperties);
    // Had the question kept the last width asked for, its text would now be narrower than 260;
    // above 400 it must still be the original layout.
    EXPECT_GT(copy->GetControlWidth(), 400);
}

// The question's text and label go through the edit control: whole
// characters stay whole through a save and a read.
TEST_F(CoAnnotationQuestionFixture, WholeCharactersSurviveSaveAndLoad)
{
    // The same string serves as label and as text, so both parts are tried with each entry of the
    // shared table.
    for (const ttqtest::WholeCharacterText& c : ttqtest::kWholeCharacterTexts) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> question = CQuestionUtilities::CreateQuestionAnnotation(
            c.text, 80, c.text, 500, "choice", "upper-alpha", "1", "1", "", "", L"", nullptr, nullptr);
        ASSERT_TRUE(question);
        CComPtr<IAnnotation4Base> read = CoAnnotationQuestion::CreateInstance(nullptr);
        ASSERT_EQ(S_OK, Load(*Q(read), Saved(question)));
        // Checks the question as made and the one read back, so a character lost on creation is
        // not mistaken for one lost in the file.
        for (IAnnotation4Base* object : { question.p, read.p }) {
            CTextPropertiesPtr rich;
            ASSERT_EQ(S_OK, CQuestionUtilities::GetFormattedText(object, &rich));
            std::unique_ptr<CTextProperties> text(rich.m_pTextProperties);
            // Wrapped in std::wstring because comparing the two character pointers would compare
            // addresses and not the text.
            EXPECT_EQ(std::wstring(c.text), std::wstring(text->GetPlainText().Trim().GetString()));
            ASSERT_EQ(S_OK, CQuestionUtilities::GetFormattedLabel(object, &rich));
            std::unique_ptr<CTextProperties> label(rich.m_pTextProperties);
            EXPECT_EQ(std::wstring(c.text), std::wstring(label->GetPlainText().Trim().GetString()));
        }
    }
}

} // namespace

// A question resized or turned is where its parts are, and reopened it
// stays there: its box is not one the parts do not fill, and the parts are
// not turned once more at each reading.
TEST_F(CoAnnotationQuestionFixture, AResizedOrTurnedQuestionReopensWhereItWas)
{
    CComPtr<IAnnotation4Base> question = Made();
    // Fractions in the position and size make rounding visible, and the size differs from the
    // natural one so that the parts have to be refitted.
    question->put_RawPosition(120.5f, 80.25f, 320.5f, 230.75f, true);
    question->put_Rotation(37, nullptr);
    // Each round saves the object read in the round before, so an error that repeats at each
    // reading grows and is caught.
    for (int reopening = 0; reopening < 3; ++reopening) {
        const RectF before = Raw(question);
        CoAnnotationQuestion* read = new CoAnnotationQuestion(ANNOTATION_QUESTION, nullptr);
        CComPtr<IAnnotation4Base> held;
        // Attach adds no reference: the smart pointer takes over the one from creation and
        // releases it at the end.
        held.Attach(static_cast<IAnnotation4Base*>(read));
        ASSERT_EQ(S_OK, Load(*read, Saved(question)));
        // Compared with the object it was saved from, so 0.01 is the allowance for a single save
        // and read.
        EXPECT_NEAR(before.X, Raw(held).X, 0.01) << reopening;
        EXPECT_NEAR(before.Height, Raw(held).Height, 0.01) << reopening;
        EXPECT_FLOAT_EQ(37, held->get_Rotation());
        // The part's own angle is checked as well: the question could report 37 while a part had
        // been turned a second time.
        EXPECT_NEAR(Q(question)->GetSubAnnotationByIndex(1)->get_Rotation(),
            read->GetSubAnnotationByIndex(1)->get_Rotation(), 0.01)
            << reopening;
        // Done last, since it lets go of the question the checks above compare with.
        question = held;
    }
}
