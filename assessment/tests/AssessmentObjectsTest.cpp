/*
 * Runs assessments, their questions, results and students against a data controller that the
 * fixture builds anew for each test. A test gets its assessment from the factory by controller and
 * identifier, then checks what the object returns or how the gradebook text printed by the
 * controller has changed. The controller is the shared state: a student or response added through
 * one object shows up in that text. The fixture sets both graphs before it loads the gradebook.
 */
#include "Assessment/Assessment.h"
#include "Assessment/DataControllerFactory.h"
#include "Assessment/IDataController.h"
#include "Assessment/IQuestion.h"
#include "Assessment/Results.h"
#include "Assessment/Student.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>
#include <string>
#include <type_traits>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;

namespace {

std::u16string T(const StringBuffer& text)
{
    // Building a std::u16string from a null pointer is undefined, so null text is turned into an
    // empty string here.
    const char16_t* p = text;
    return p ? std::u16string(p) : std::u16string();
}

// The submissions element starts empty, so each submission or response counted later was put there
// by the test.
const char16_t* const Gradebook
    = u"<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">"
      u"<voxtal:assessment xml:id=\"assessment.A\" voxtal:points=\"2\"><voxtal:questions>"
      u"<voxtal:question xml:id=\"q1\" voxtal:points=\"2\"/></voxtal:questions>"
      u"<voxtal:submissions/></voxtal:assessment></voxtal:gradebook>";

std::u16string Printed(const boost::shared_ptr<IDataController>& data)
{
    return T(XmlSchema::PrintDoc(data->getMultiAssessmentXmlDocument(), false));
}

size_t Count(const std::u16string& text, const std::u16string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class AssessmentObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = DataControllerFactory::createDataController();
        data->setRdfGraph(IDataController::GraphPtr(new Voxtal::RDF::Graph));
        data->setTempRdfGraph(IDataController::GraphPtr(new Voxtal::RDF::Graph));
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a gradebook
        // that did not load.
        ASSERT_TRUE(data->initializePreviouslyRunAssessmentDataFromString(Gradebook));
    }
    boost::shared_ptr<IDataController> data;
};

TEST_F(AssessmentObjectsTest, ResultsBelongToTheirAssessmentObject)
{
    auto first = AssessmentFactory::createAssessment(data, u"assessment.A");
    auto second = AssessmentFactory::createAssessment(data, u"assessment.A");
    // The same identifier gives a new assessment on each call, and each assessment keeps one
    // results object of its own.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getResults(), first->getResults());
    EXPECT_NE(first->getResults(), second->getResults());
    static_assert(std::is_same_v<decltype(first->getResults()->getTotalPoints()), double>);
    EXPECT_EQ(first->getResults()->getTotalPoints(), 2);
    // An identifier that the gradebook lacks still gives an assessment with results, whose total
    // is 0.
    EXPECT_EQ(AssessmentFactory::createAssessment(data, u"assessment.Z")->getResults()->getTotalPoints(), 0);
}

TEST_F(AssessmentObjectsTest, ForwardsTheAssessmentIdentifier)
{
    auto a = AssessmentFactory::createAssessment(data, u"assessment.A");
    auto z = AssessmentFactory::createAssessment(data, u"assessment.Z");
    EXPECT_TRUE(a->isQuestionGuidFound(u"q1"));
    EXPECT_FALSE(z->isQuestionGuidFound(u"q1"));
    EXPECT_TRUE(XmlSchema::DocumentElement(a->getAssessmentXml()));
    EXPECT_FALSE(XmlSchema::DocumentElement(z->getSubmissionsNode()));
    EXPECT_TRUE(a->addQuestion(u"page.1", u"3", u"", u"", u"choice", u"", u"", false, false));
    EXPECT_EQ(T(a->getQuestion(u"page.1")->getPoints(u"")), u"3");
    // Each call makes a new question object; what they share is the stored data, such as the
    // points "3" read above.
    EXPECT_NE(a->getQuestion(u"page.1"), a->getQuestion(u"page.1"));
    EXPECT_TRUE(a->getContent(StringBuffer()));
}

TEST_F(AssessmentObjectsTest, StudentsAndTheirResponses)
{
    auto a = AssessmentFactory::createAssessment(data, u"assessment.A");
    a->addStudent(u"S0", u"0", u"Dropped", u"At once", false);
    auto student = a->addStudent(u"S1", u"1", u"Doe", u"Jane", false);
    EXPECT_EQ(T(student->getFamilyName()), u"Doe");
    EXPECT_EQ(T(student->getGivenName()), u"Jane");
    // The trailing space in the pattern keeps the enclosing voxtal:submissions element out of the
    // count. S0 counts although its returned student was dropped at once, so S0 and S1 give 2.
    EXPECT_EQ(Count(Printed(data), u"<voxtal:submission "), 2u);

    Student::QResponse response;
    response.questionId = u"q1";
    response.computerMarks = u"1";
    response.responseText = u"A";
    student->addOldResponseToSubmission(response, false);
    EXPECT_EQ(Count(Printed(data), u"<voxtal:response"), 1u);

    // Made from the data controller alone: no names, nothing added.
    Student bare(data);
    EXPECT_TRUE(T(bare.getFamilyName()).empty());
    bare.addOldResponseToSubmission(response, false);
    EXPECT_EQ(Count(Printed(data), u"<voxtal:response"), 1u);

    // The gradebook is reloaded: the old submission element must not be used.
    ASSERT_TRUE(data->initializePreviouslyRunAssessmentDataFromString(Gradebook));
    student->addOldResponseToSubmission(response, false);
    EXPECT_EQ(Count(Printed(data), u"<voxtal:response"), 0u);
    static_assert(!std::is_copy_constructible_v<Student>);
}

TEST_F(AssessmentObjectsTest, HandleKeepsDataAlive)
{
    auto a = AssessmentFactory::createAssessment(data, u"assessment.A");
    // The assessment must hold its own share of the controller, or the next call would use a
    // destroyed object.
    data.reset();
    EXPECT_TRUE(a->isQuestionGuidFound(u"q1"));
}

} // namespace
