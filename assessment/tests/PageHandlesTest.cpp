/*
 * Checks that question and title handles made by ContentFactory pass their page identifier on
 * correctly to the shared data behind them. The fixture builds one data object with three separate
 * empty graphs and two choice questions that differ in their points. Tests write through a handle,
 * then read back through the sub-controller, the same handle or a second one, so a swapped
 * argument or a write to the wrong page shows up. The last test drops the fixture's own reference
 * to prove that a handle owns a share of the data.
 */
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/ContentFactory.h"
#include "Assessment/DataControllerFactory.h"
#include "Assessment/IDataController.h"
#include "Assessment/IQuestion.h"
#include "Assessment/ITitle.h"
#include "Assessment/QuestionDataController.h"
#include "Assessment/TitlePageDataController.h"
#include "Voxtal/RDFGraph.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using Voxtal::StringBuffer;

namespace {

// A null text becomes an empty string, because building a u16string from a null pointer is
// undefined. Comparisons therefore cannot tell null from empty.
std::u16string T(const StringBuffer& text)
{
    const char16_t* p = text;
    return p ? std::u16string(p) : std::u16string();
}

class PageHandlesTest : public ::testing::Test {
protected:
    // The graphs have to be in place before the questions are added. Page A gets 1 point and page
    // B gets 2, so reading the wrong page gives a visibly different value.
    void SetUp() override
    {
        data = DataControllerFactory::createDataController();
        data->setRdfGraph(IDataController::GraphPtr(new Voxtal::RDF::Graph));
        data->setTempRdfGraph(IDataController::GraphPtr(new Voxtal::RDF::Graph));
        data->setClipboardRdfGraph(IDataController::GraphPtr(new Voxtal::RDF::Graph));
        auto q = data->getQuestionDataController();
        ASSERT_TRUE(q->addQuestion(A, u"1", u"", u"", u"choice", u"", u"", false, false));
        ASSERT_TRUE(q->addQuestion(B, u"2", u"", u"", u"choice", u"", u"", false, false));
    }

    const char16_t* const A = u"page.A";
    const char16_t* const B = u"page.B";
    boost::shared_ptr<IDataController> data;
};

// Each row writes through page A's handle and reads both pages through the
// sub-controller: the identifier must reach the right argument.
TEST_F(PageHandlesTest, QuestionWritesReachItsOwnPage)
{
    // A row pairs a write through the handle with a read that takes the page explicitly, so the
    // same reader can be pointed at A and at B.
    struct Row {
        const char* name;
        std::function<bool(IQuestion&)> write;
        std::function<std::u16string(QuestionDataController&, const char16_t*)> read;
        std::u16string expected;
    };
    const Row rows[] = {
        { "points", [](IQuestion& q) { return q.updatePoints(u"7"); },
            [](QuestionDataController& c, const char16_t* p) { return T(c.getPoints(p, u"")); }, u"7" },
        { "note", [](IQuestion& q) { return q.updateNote(u"n"); },
            [](QuestionDataController& c, const char16_t* p) { return T(c.getNote(p)); }, u"n" },
        { "label style", [](IQuestion& q) { return q.updateQuestion(u"choice", u"abc"); },
            [](QuestionDataController& c, const char16_t* p) { return T(c.getLabelStyle(p)); }, u"abc" },
        { "math option", [](IQuestion& q) { return q.updateMathGradingOption(u"exact"); },
            [](QuestionDataController& c, const char16_t* p) { return T(c.getMathGradingOption(p)); },
            u"exact" },
        { "format", [](IQuestion& q) { return q.updateQuestionFormat(QF_DECIMAL.get()); },
            [](QuestionDataController& c, const char16_t* p) { return T(c.getQuestionFormat(p)); },
            u"decimal" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto a = ContentFactory::createQuestion(data, A);
        auto controller = data->getQuestionDataController();
        // B is read before the write and compared afterwards, so the row need not know B's value.
        // For points, A goes from 1 to 7 while B must still read 2.
        const std::u16string before = row.read(*controller, B);
        EXPECT_TRUE(row.write(*a));
        EXPECT_EQ(row.read(*controller, A), row.expected);
        EXPECT_EQ(row.read(*controller, B), before);
    }
    // A second handle of the same page sees the changes at once.
    auto again = ContentFactory::createQuestion(data, A);
    // The rows ran on one fixture and their effects add up: points 7, note n, and the decimal
    // format of the last row, which makes the question numeric.
    EXPECT_EQ(T(again->getPoints(u"")), u"7");
    EXPECT_EQ(T(again->getNote()), u"n");
    EXPECT_TRUE(again->isNumericQuestion());
    EXPECT_EQ(T(ContentFactory::createQuestion(data, B)->getPoints(u"")), u"2");
}

TEST_F(PageHandlesTest, ChoicesGoByTheirOwnIdentifier)
{
    auto a = ContentFactory::createQuestion(data, A);
    auto b = ContentFactory::createQuestion(data, B);
    ASSERT_TRUE(a->addChoiceValue(u"choice.1", u"Choice", u"1", false, false));
    bool notFound = true;
    // notFound starts as true so that the false checked next must have been set by the call.
    EXPECT_EQ(T(b->getChoiceValue(u"choice.1", &notFound, false)), u"1");
    EXPECT_FALSE(notFound);
    // Page B's handle deletes page A's choice: the page plays no part.
    EXPECT_TRUE(b->deleteChoice(u"choice.1"));
    // The flag, not the returned text, shows that the choice is gone; it was false after the
    // earlier read, so this call must have set it.
    a->getChoiceValue(u"choice.1", &notFound, false);
    EXPECT_TRUE(notFound);
}

TEST_F(PageHandlesTest, TitleSettingsRoundTrip)
{
    auto tp = data->getTitlePageDataController();
    ASSERT_TRUE(
        tp->addTitlePage(u"title.1", u"T", u"S", u"To", u"Ty", u"F", u"C", u"Av", u"R", false, false, false));
    auto title = ContentFactory::createTitle(data, u"title.1");
    using Get = StringBuffer (ITitle::*)(const StringBuffer&, const bool&);
    using Set = bool (ITitle::*)(const StringBuffer&);
    // Pointers to members let one loop drive six setter and getter pairs that share a signature.
    const struct {
        Set set;
        Get get;
    } rows[] = {
        { &ITitle::updateAssessmentTitle, &ITitle::getAssessmentTitle },
        { &ITitle::updateAssessmentSubject, &ITitle::getAssessmentSubject },
        { &ITitle::updateAssessmentTopic, &ITitle::getAssessmentTopic },
        { &ITitle::updateAssessmentType, &ITitle::getAssessmentType },
        { &ITitle::updateAssessmentTimeLimit, &ITitle::getAssessmentTimeLimit },
        { &ITitle::updateRememberNames, &ITitle::getRememberNames },
    };
    int i = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(i);
        // The rows write v0 to v5. As the values differ, a getter that reads another row's
        // property returns a different value or the default. The trace uses i before it is raised
        // here.
        const std::u16string value = u"v" + std::u16string(1, char16_t(u'0' + i++));
        EXPECT_TRUE(((*title).*row.set)(StringBuffer(value.c_str())));
        EXPECT_EQ(T(((*title).*row.get)(u"default", false)), value);
    }
    EXPECT_TRUE(title->updateAssessmentFeedback(FB_NEVER.get()));
    // An unknown feedback word is refused, and the read below shows that the earlier FB_NEVER
    // survives the failed update.
    EXPECT_FALSE(title->updateAssessmentFeedback(u"bogus"));
    EXPECT_EQ(T(title->getAssessmentFeedback(u"", false)), T(FB_NEVER.get()));
    // Another page reads its default.
    EXPECT_EQ(T(ContentFactory::createTitle(data, u"title.2")->getAssessmentTitle(u"d", false)), u"d");
    EXPECT_TRUE(ContentFactory::create(ContentFactory::Default, data, StringBuffer()));
}

TEST_F(PageHandlesTest, HandleKeepsDataAlive)
{
    auto a = ContentFactory::createQuestion(data, A);
    // After the reset the fixture holds no reference, so the read works on data kept alive through
    // the handle. The answer is 1, the points given in SetUp.
    data.reset();
    EXPECT_EQ(T(a->getPoints(u"")), u"1");
}

} // namespace
