/*
 * Checks how results are worked out on a gradebook document: total points per assessment, marks
 * per submission, then average and score. Tests parse small gradebooks, hand them to the shared
 * AssessmentXml, call the controllers and read the attributes written back into the tree. Order
 * matters where steps build on each other: points and responses come first, then the marks from
 * addSubmissionsToAssessmentXml, then calculateAverageMarks, which needs both marks and points.
 * Other tests cover input that must change nothing, whole submissions documents being swapped in,
 * and number texts under a German locale.
 */
#include "Assessment/ResultsDataController.h"

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentXml.h"
#include "Assessment/QuestionResponseDataController.h"
#include "Assessment/StudentDataController.h"
#include "Voxtal/Globals.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/XmlSchema.h"

#include "GermanProcessLocale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;
using xercesc::DOMElement;

namespace {

// Attr looks attributes up under this URI, so it has to equal the one Parse declares for the
// voxtal prefix; otherwise lookups end in the "(none)" default.
const char16_t* const VoxtalUri = Voxtal::Namespaces::Uri::Voxtal;

// Copies the text so that EXPECT_EQ compares characters and not pointers. Null becomes the empty
// string, so a caller that must tell missing from empty has to ask for a default, as Attr does.
std::u16string T(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// The body is spliced in as raw markup, so it has to be well-formed and escaped already. The root
// declares the voxtal prefix for the fragments.
XmlSchema::Doc Parse(const std::u16string& body)
{
    const std::u16string text = u"<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">"
        + body + u"</voxtal:gradebook>";
    return XmlSchema::NewDoc(text.c_str());
}

// A missing attribute reads as "(none)" and an empty one as "", so a comparison with "" also
// proves that the attribute was written. Attributes of other namespaces need a direct GetAttribute
// call.
std::u16string Attr(DOMElement* element, const char16_t* name)
{
    return T(XmlSchema::GetAttribute(element, name, VoxtalUri, u"(none)"));
}

// A path may match several elements: in TotalPoints it fits both assessments, and the check there
// counts on getting the first.
DOMElement* Find(const XmlSchema::Doc& doc, const char16_t* path)
{
    return XmlSchema::FindElement(doc, path, Voxtal::Namespaces::Defaults);
}

// The printed document, to see that a call wrote nothing.
std::u16string Printed(const XmlSchema::Doc& doc)
{
    return T(XmlSchema::PrintDoc(doc, false));
}

// Namespace, name, attributes in attribute order (declarations aside) and
// children, as one text.
std::u16string Canonical(xercesc::DOMNode* node)
{
    // Text is added bare, so a whitespace node present in only one of two trees makes their texts
    // differ.
    if (node->getNodeType() == xercesc::DOMNode::TEXT_NODE)
        return T(node->getNodeValue());
    // Names are written with their namespace instead of their prefix. A null namespace becomes {},
    // which keeps marked and voxtal:marked apart.
    std::u16string out = u"<{" + T(node->getNamespaceURI()) + u"}" + T(node->getLocalName());
    xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
    // getAttributes gives null for nodes that are not elements, hence the test before the length
    // is read.
    for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        xercesc::DOMNode* a = attributes->item(i);
        // Without the declarations, two trees can match even if they declare a prefix on different
        // elements.
        if (T(a->getNamespaceURI()) != u"http://www.w3.org/2000/xmlns/")
            out += u" {" + T(a->getNamespaceURI()) + u"}" + T(a->getLocalName()) + u"="
                + T(a->getNodeValue());
    }
    out += u">";
    for (xercesc::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        out += Canonical(child);
    return out + u"</>";
}

// gtest builds a new fixture for each test, so no document or map entry carries over. The
// controllers share one xml and one rdf, so a document set through xml is the one they work on.
class ResultsDataControllerTest : public ::testing::Test {
protected:
    // Members are built in the order of declaration and destroyed in reverse, so globals is there
    // before the objects below and outlives them.
    Voxtal::Globals globals;
    boost::shared_ptr<AssessmentXml> xml { new AssessmentXml };
    boost::shared_ptr<AssessmentRdf> rdf { new AssessmentRdf };
    ResultsDataController results { xml, rdf };
    StudentDataController students { xml, rdf };
    QuestionResponseDataController responses { xml, rdf };
};

// The id goes in as xml:id, by which the controllers are later asked for the assessment. The empty
// submissions element is where addStudentSubmission puts its elements.
std::u16string Questions(const std::u16string& id, const std::u16string& questions)
{
    return u"<voxtal:assessment xml:id=\"" + id + u"\"><voxtal:questions>" + questions
        + u"</voxtal:questions><voxtal:submissions/></voxtal:assessment>";
}

} // namespace

// Only the exact text false in voxtal:supported takes a question out of the sum: the first case
// gives 1 + 3 = 4, while False and the empty value still count, 1 + 2 + 3 = 6. A question without
// points adds nothing, and a text that is no number turns the whole sum into NaN.
TEST_F(ResultsDataControllerTest, TotalPoints)
{
    struct Case {
        std::u16string questions;
        std::u16string points;
    } cases[] = {
        { u"<voxtal:question voxtal:points=\"1\"/><voxtal:question voxtal:points=\"2\" "
          u"voxtal:supported=\"false\"/>"
          u"<voxtal:question voxtal:points=\"3\"/>",
            u"4" },
        { u"<voxtal:question voxtal:points=\"1\" voxtal:supported=\"False\"/>"
          u"<voxtal:question voxtal:points=\"2\" voxtal:supported=\"\"/><voxtal:question "
          u"voxtal:points=\"3\"/>",
            u"6" },
        { u"<voxtal:question/><voxtal:question voxtal:points=\"2.5\"/>", u"2.5" },
        { u"<voxtal:question voxtal:points=\"abc\"/><voxtal:question voxtal:points=\"2\"/>", u"NaN" },
        { u"", u"0" },
    };
    for (const Case& c : cases) {
        // B always has 7 points, so a sum that ran over from one assessment into the next would
        // show in either check.
        XmlSchema::Doc doc = Parse(Questions(u"assessment.A", c.questions)
            + Questions(u"assessment.B", u"<voxtal:question voxtal:points=\"7\"/>"));
        EXPECT_TRUE(results.calculateTotalPoints(doc));
        EXPECT_EQ(Attr(Find(doc, u"/voxtal:gradebook/voxtal:assessment"), u"points"), c.points);
        // Each assessment on its own.
        const auto second = XmlSchema::GetAllChildElements(XmlSchema::DocumentElement(doc));
        EXPECT_EQ(Attr(second[1], u"points"), u"7");
    }
    // A document made from null text and an empty handle both count as success: there is nothing
    // to add up.
    XmlSchema::Doc empty = XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(results.calculateTotalPoints(empty));
    XmlSchema::Doc none;
    EXPECT_TRUE(results.calculateTotalPoints(none));
}

// The average is the sum of marks over the number of submissions, the score is that sum over the
// points. First case: 4 + 2 = 6, 6 / 3 = 2 and 6 / 4 = 1.5, so a submission without marks still
// counts in the divisor. The bonus case leaves bonus marks out and keeps the absent student in: 4
// + 3 + 2 = 9, 9 / 3 = 3 and 9 / 9 = 1.
TEST_F(ResultsDataControllerTest, AveragesAndScores)
{
    // No submissions leave 0 / 0, hence an average of NaN, but a score of 0 / 4 = 0. With points
    // of 0 the score is 0 and not infinite. Marks that are no number spoil both results.
    struct Case {
        const char16_t* points;
        std::u16string submissions;
        std::u16string average;
        std::u16string score;
    } cases[] = {
        { u"4",
            u"<voxtal:submission voxtal:marks=\"4\"/><voxtal:submission "
            u"voxtal:marks=\"2\"/><voxtal:submission/>",
            u"2", u"1.5" },
        { u"4", u"", u"NaN", u"0" },
        { u"", u"", u"NaN", u"0" },
        { u"0", u"<voxtal:submission voxtal:marks=\"3\"/>", u"3", u"0" },
        { u"9",
            u"<voxtal:submission voxtal:marks=\"4\" voxtal:bonusmarks=\"1\"/><voxtal:submission "
            u"voxtal:marks=\"3\"/>"
            u"<voxtal:submission voxtal:marks=\"2\" voxtal:absent=\"true\"/>",
            u"3", u"1" },
        { u"4", u"<voxtal:submission voxtal:marks=\"x\"/>", u"NaN", u"NaN" },
    };
    for (const Case& c : cases) {
        xml->setMultiAssessmentXmlDocument(
            Parse(u"<voxtal:assessment xml:id=\"assessment.A\" voxtal:points=\"" + T(c.points)
                + u"\"><voxtal:submissions>" + c.submissions + u"</voxtal:submissions></voxtal:assessment>"));
        results.calculateAverageMarks(u"assessment.A");
        // Average and score are written on the submissions element, not on the assessment around
        // it.
        DOMElement* submissions = Find(
            xml->getMultiAssessmentXmlDocument(), u"/voxtal:gradebook/voxtal:assessment/voxtal:submissions");
        // The message narrows UTF-16 units to char, which stays readable because the cases hold
        // only ASCII.
        EXPECT_EQ(Attr(submissions, u"averagemarks"), c.average)
            << std::string(c.submissions.begin(), c.submissions.end());
        EXPECT_EQ(Attr(submissions, u"score"), c.score);
    }
    // This reads the document left by the last case, whose points are 4; a different last case
    // would change the number. An unknown identifier gives 0.
    EXPECT_EQ(results.getTotalPoints(u"assessment.A"), 4);
    EXPECT_EQ(results.getTotalPoints(u"assessment.Z"), 0);
    // An unknown assessment: nothing written anywhere.
    const std::u16string before = Printed(xml->getMultiAssessmentXmlDocument());
    results.calculateAverageMarks(u"assessment.Z");
    results.addSubmissionsToAssessmentXml(u"assessment.Z");
    EXPECT_EQ(students.addStudentSubmission(u"assessment.Z", u"S1", u"1", u"F", u"G", false), nullptr);
    // An identifier that tries to widen the query is just an identifier.
    EXPECT_EQ(students.addStudentSubmission(u"x' or '1'='1", u"S1", u"1", u"F", u"G", false), nullptr);
    EXPECT_EQ(Printed(xml->getMultiAssessmentXmlDocument()), before);

    // With an empty handle set, points read as 0, averaging has to return quietly and adding a
    // submission gives null.
    xml->setMultiAssessmentXmlDocument(XmlSchema::Doc());
    EXPECT_EQ(results.getTotalPoints(u"assessment.A"), 0);
    results.calculateAverageMarks(u"assessment.A");
    EXPECT_EQ(students.addStudentSubmission(u"assessment.A", u"S1", u"1", u"F", u"G", false), nullptr);
}

// Only computer marks are summed: 1 + 0.5 = 1.5, with the empty value adding nothing. The
// teacher's 3 and the bonus 5 stay out of voxtal:marks, and a submission without responses gets 0.
TEST_F(ResultsDataControllerTest, MarksFromResponses)
{
    xml->setMultiAssessmentXmlDocument(
        Parse(u"<voxtal:assessment xml:id=\"assessment.A\"><voxtal:submissions>"
              u"<voxtal:submission voxtal:bonusmarks=\"5\">"
              u"<voxtal:response voxtal:computermarks=\"1\" voxtal:teachermarks=\"3\"/>"
              u"<voxtal:response voxtal:computermarks=\"\"/><voxtal:response voxtal:computermarks=\"0.5\"/>"
              u"</voxtal:submission><voxtal:submission/></voxtal:submissions></voxtal:assessment>"));
    results.addSubmissionsToAssessmentXml(u"assessment.A");
    DOMElement* submissions = Find(
        xml->getMultiAssessmentXmlDocument(), u"/voxtal:gradebook/voxtal:assessment/voxtal:submissions");
    const auto list = XmlSchema::GetAllChildElements(submissions);
    EXPECT_EQ(Attr(list[0], u"marks"), u"1.5");
    EXPECT_EQ(Attr(list[1], u"marks"), u"0");
    // The same call also marks the submissions element as imported and writes started as an empty
    // attribute.
    EXPECT_EQ(Attr(submissions, u"importedresults"), u"true");
    EXPECT_EQ(Attr(submissions, u"started"), u"");
}

// Skipped wins whatever the marks are. Otherwise marks that equal zero as a number are incorrect,
// so 0, 0.0 and +0 agree, and the other values are correct. Empty marks are not taken for zero and
// come out as correct.
TEST_F(ResultsDataControllerTest, CorrectnessOfOldResponses)
{
    xml->setMultiAssessmentXmlDocument(Parse(Questions(u"assessment.A", u"")));
    DOMElement* submission
        = students.addStudentSubmission(u"assessment.A", u"S1", u"1", u"Doe", u"Jane", true);
    ASSERT_NE(submission, nullptr);
    EXPECT_EQ(Attr(submission, u"absent"), u"true");
    // marked is expected twice, once without a namespace and once as voxtal:marked, and both start
    // empty. GoldenExample expects the same pair.
    EXPECT_EQ(T(XmlSchema::GetAttribute(submission, u"marked", nullptr, u"(none)")), u"");
    EXPECT_EQ(Attr(submission, u"marked"), u"");
    EXPECT_EQ(
        T(XmlSchema::GetAttribute(submission, u"Family", Voxtal::Namespaces::Uri::vCard, nullptr)), u"Doe");
    struct Case {
        const char16_t* marks;
        bool skipped;
        const char16_t* correct;
    } cases[] = {
        { u"1", false, u"correct" },
        { u"0", false, u"incorrect" },
        { u"0.0", false, u"incorrect" },
        { u"+0", false, u"incorrect" },
        { u"", false, u"correct" },
        { u"2", true, u"skipped" },
        { u"0", true, u"skipped" },
    };
    for (const Case& c : cases)
        students.addOldResponseToSubmission(submission, u"question.Q", c.marks, u"B", c.skipped);
    const auto list = XmlSchema::GetAllChildElements(submission);
    // The loop walks cases and responses by one index, so the 7 has to follow the number of cases,
    // and the responses have to be stored in call order.
    ASSERT_EQ(*list.Count, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Attr(list[i], u"correct"), T(cases[i].correct)) << i;
        EXPECT_EQ(Attr(list[i], u"teachermarks"), u"+0");
        EXPECT_EQ(T(XmlSchema::GetTextContent(list[i], nullptr)), u"B");
    }
    // A null submission is accepted; the call just has to return.
    DOMElement* none = nullptr;
    students.addOldResponseToSubmission(none, u"question.Q", u"1", u"B", false);
}

// German number formats use a decimal comma, so code that follows the process locale could read
// 2.5 as 2 or write 3,75. Expected here: 2.5 + 1.25 = 3.75 points, marks of 1.75 and 0.5, average
// 2.25 / 2 = 1.125, score 2.25 / 3.75 = 0.6.
TEST_F(ResultsDataControllerTest, PointsMarksAndCorrectnessUnderAGermanProcessLocale)
{
    for (auto way : { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable,
             GermanProcessLocale::CLocaleOnly }) {
        SCOPED_TRACE(GermanProcessLocale::NameOf(way));
        GermanProcessLocale german(way);
        // GTEST_SKIP returns from the whole test, so the first way that is not available also ends
        // the loop.
        if (!german.available())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        XmlSchema::Doc doc
            = Parse(u"<voxtal:assessment xml:id=\"assessment.A\"><voxtal:questions>"
                    u"<voxtal:question voxtal:points=\"2.5\"/><voxtal:question voxtal:points=\"1.25\"/>"
                    u"</voxtal:questions><voxtal:submissions>"
                    u"<voxtal:submission><voxtal:response voxtal:computermarks=\"1.5\"/>"
                    u"<voxtal:response voxtal:computermarks=\"0.25\"/></voxtal:submission>"
                    u"<voxtal:submission><voxtal:response voxtal:computermarks=\"0.5\"/></voxtal:submission>"
                    u"</voxtal:submissions></voxtal:assessment>");
        EXPECT_TRUE(results.calculateTotalPoints(doc));
        // The tree is shared and not copied: the checks below read through doc what the
        // controllers write through xml.
        xml->setMultiAssessmentXmlDocument(doc);
        DOMElement* assessment = Find(doc, u"/voxtal:gradebook/voxtal:assessment");
        EXPECT_EQ(Attr(assessment, u"points"), u"3.75");
        EXPECT_EQ(results.getTotalPoints(u"assessment.A"), 3.75);
        results.addSubmissionsToAssessmentXml(u"assessment.A");
        results.calculateAverageMarks(u"assessment.A");
        DOMElement* submissions = Find(doc, u"/voxtal:gradebook/voxtal:assessment/voxtal:submissions");
        const auto list = XmlSchema::GetAllChildElements(submissions);
        EXPECT_EQ(Attr(list[0], u"marks"), u"1.75");
        EXPECT_EQ(Attr(list[1], u"marks"), u"0.5");
        EXPECT_EQ(Attr(submissions, u"averagemarks"), u"1.125");
        EXPECT_EQ(Attr(submissions, u"score"), u"0.6");

        // If reading stopped at the point, 0.5 would become 0 and count as incorrect; the pair
        // shows that the fraction is kept.
        students.addOldResponseToSubmission(list[1], u"question.Q", u"0.0", u"B", false);
        students.addOldResponseToSubmission(list[1], u"question.Q", u"0.5", u"B", false);
        // One response was there already, so the two new ones are at 1 and 2. The local name hides
        // the fixture's responses.
        const auto responses = XmlSchema::GetAllChildElements(list[1]);
        ASSERT_EQ(*responses.Count, 3);
        EXPECT_EQ(Attr(responses[1], u"correct"), u"incorrect");
        EXPECT_EQ(Attr(responses[2], u"correct"), u"correct");
    }
}

// importSubmissions files a document under an assessment identifier, and saveSubmissionXmlMap then
// puts the filed element in place of the old one. Filing twice under one identifier keeps the
// later document.
TEST_F(ResultsDataControllerTest, ImportingAndSavingSubmissions)
{
    xml->setMultiAssessmentXmlDocument(
        Parse(u"<voxtal:assessment xml:id=\"assessment.A\"><voxtal:submissions "
              u"xml:id=\"old\"/><voxtal:other/></voxtal:assessment>"
              u"<voxtal:assessment xml:id=\"assessment.B\"><voxtal:submissions "
              u"xml:id=\"keepB\"/></voxtal:assessment>"));
    results.saveSubmissionXmlMap(); // empty map: nothing to do

    // The xml:id tells later which of the documents ended up in the gradebook.
    auto submissionsDoc = [](const char16_t* id) {
        return XmlSchema::NewDoc((u"<voxtal:submissions xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" "
                                  u"xml:id=\""
            + T(id) + u"\"><voxtal:submission/></voxtal:submissions>")
                                     .c_str());
    };
    const XmlSchema::Doc first = submissionsDoc(u"first");
    const XmlSchema::Doc second = submissionsDoc(u"second");
    results.importSubmissions(first, u"assessment.A");
    results.importSubmissions(second, u"assessment.A");
    EXPECT_EQ(xml->GetSubmissionsMap().GetCount(), 1u);
    // Documents that hold no submissions must not cost B its results.
    results.importSubmissions(XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr)), u"assessment.B");
    results.saveSubmissionXmlMap();

    DOMElement* a = Find(xml->getMultiAssessmentXmlDocument(), u"/voxtal:gradebook/voxtal:assessment");
    // The old element is gone and the new one comes last, behind voxtal:other.
    const auto children = XmlSchema::GetAllChildElements(a);
    ASSERT_EQ(*children.Count, 2);
    EXPECT_EQ(T(children[1]->getLocalName()), u"submissions");
    EXPECT_EQ(
        T(XmlSchema::GetAttribute(children[1], u"id", Voxtal::Namespaces::Uri::Xml, nullptr)), u"second");
    EXPECT_EQ(*XmlSchema::GetAllChildElements(children[1]).Count, 1);
    // A DOM tree takes in only nodes of its own document, so the saved element must belong to the
    // gradebook and not to second.
    EXPECT_NE(children[1]->getOwnerDocument(), XmlSchema::DocumentNode(second));

    // An empty handle, a foreign root and a submissions root outside the voxtal namespace: after
    // each save B must still have its own element, known by keepB.
    for (const XmlSchema::Doc& bad :
        { XmlSchema::Doc(), XmlSchema::NewDoc(u"<other/>"), XmlSchema::NewDoc(u"<submissions/>") }) {
        results.importSubmissions(bad, u"assessment.B");
        results.saveSubmissionXmlMap();
        const auto b = XmlSchema::GetAllChildElements(XmlSchema::GetAllChildElements(
            XmlSchema::DocumentElement(xml->getMultiAssessmentXmlDocument()))[1]);
        ASSERT_EQ(*b.Count, 1);
        EXPECT_EQ(T(XmlSchema::GetAttribute(b[0], u"id", Voxtal::Namespaces::Uri::Xml, nullptr)), u"keepB");
    }
    // A later submission still has a place to go.
    EXPECT_NE(students.addStudentSubmission(u"assessment.B", u"S1", u"1", u"F", u"G", false), nullptr);
    // Saving does not empty the map, and B is filed even though its documents held no submissions.
    EXPECT_EQ(xml->GetSubmissionsMap().GetCount(), 2u);
}

// Runs the whole chain and compares the entire tree. S1 earns 2 + 2 = 4 and S2 earns 2 + 0 = 2, so
// the average is 6 / 2 = 3 and the score 6 / 4 = 1.5.
TEST_F(ResultsDataControllerTest, GoldenExample)
{
    XmlSchema::Doc built = Parse(Questions(u"assessment.A1",
        u"<voxtal:question xml:id=\"question.1\" voxtal:points=\"2\"/>"
        u"<voxtal:question xml:id=\"question.2\" voxtal:points=\"2\"/>"));
    results.calculateTotalPoints(built);
    xml->setMultiAssessmentXmlDocument(built);
    struct Student {
        const char16_t* id;
        const char16_t* number;
        const char16_t* marks[2];
    } studentsOfTheClass[] = { { u"S1", u"1", { u"2", u"2" } }, { u"S2", u"2", { u"2", u"0" } } };
    for (const Student& s : studentsOfTheClass) {
        DOMElement* submission
            = students.addStudentSubmission(u"assessment.A1", s.id, s.number, u"Doe", u"Jo", false);
        students.addOldResponseToSubmission(submission, u"question.1", s.marks[0], u"B", false);
        students.addOldResponseToSubmission(submission, u"question.2", s.marks[1], u"C", false);
    }
    // This turns the responses into voxtal:marks, which the next call reads; swapped, the averages
    // would be worked out before the marks exist.
    results.addSubmissionsToAssessmentXml(u"assessment.A1");
    results.calculateAverageMarks(u"assessment.A1");

    // %s, %n and %m are placeholders that occur once each and are filled in by submissionText.
    const char16_t* const sub
        = u"voxtal:studentid=\"%s\" voxtal:number=\"%n\" marked=\"\" voxtal:submitted=\"\" "
          u"voxtal:started=\"\" voxtal:marked=\"\" voxtal:bonusmarks=\"0\" voxtal:absent=\"false\" "
          u"vCard:Family=\"Doe\" vCard:Given=\"Jo\" voxtal:marks=\"%m\"";
    // Both students have 2 marks for question.1, so that response is fixed and only the second one
    // varies. Values are inserted without escaping.
    auto submissionText = [&](const char16_t* s, const char16_t* n, const char16_t* m, const char16_t* m2,
                              const char16_t* c2) {
        std::u16string attributes = sub;
        // The 2 is the length of a placeholder. If one were missing, find would give npos and
        // replace would throw std::out_of_range.
        attributes.replace(attributes.find(u"%s"), 2, s);
        attributes.replace(attributes.find(u"%n"), 2, n);
        attributes.replace(attributes.find(u"%m"), 2, m);
        return u"<voxtal:submission " + attributes + u">"
            + u"<voxtal:response voxtal:questionid=\"question.1\" voxtal:submitted=\"\" "
              u"voxtal:computermarks=\"2\" "
              u"voxtal:teachermarks=\"+0\" voxtal:correct=\"correct\" "
              u"voxtal:duration=\"\">B</voxtal:response>"
            + u"<voxtal:response voxtal:questionid=\"question.2\" voxtal:submitted=\"\" "
              u"voxtal:computermarks=\""
            + T(m2) + u"\" voxtal:teachermarks=\"+0\" voxtal:correct=\"" + T(c2)
            + u"\" voxtal:duration=\"\">C</voxtal:response></voxtal:submission>";
    };
    const std::u16string golden
        = u"<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" "
          u"xmlns:vCard=\"http://www.w3.org/2001/vcard-rdf/3.0#\">"
          u"<voxtal:assessment xml:id=\"assessment.A1\" voxtal:points=\"4\"><voxtal:questions>"
          u"<voxtal:question xml:id=\"question.1\" voxtal:points=\"2\"/>"
          u"<voxtal:question xml:id=\"question.2\" voxtal:points=\"2\"/></voxtal:questions>"
          u"<voxtal:submissions voxtal:started=\"\" voxtal:stopped=\"\" "
          u"voxtal:importedresults=\"true\" voxtal:averagemarks=\"3\" voxtal:score=\"1.5\">"
        + submissionText(u"S1", u"1", u"4", u"2", u"correct")
        + submissionText(u"S2", u"2", u"2", u"0", u"incorrect")
        + u"</voxtal:submissions></voxtal:assessment></voxtal:gradebook>";
    const XmlSchema::Doc expected = XmlSchema::NewDoc(golden.c_str());
    // Without a root element in the expected text, Canonical would dereference null.
    ASSERT_TRUE(XmlSchema::DocumentElement(expected));
    EXPECT_EQ(Canonical(XmlSchema::DocumentElement(xml->getMultiAssessmentXmlDocument())),
        Canonical(XmlSchema::DocumentElement(expected)));
}
