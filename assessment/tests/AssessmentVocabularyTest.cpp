/*
 * Pins down the exact text of the vocabulary constants and the behaviour of the helpers that build
 * subjects from identifiers and split value lists. The constants are checked twice: one is copied
 * while static objects are being built, and all those in the table are compared with hand-written
 * text in a normal test. The helper tests work from small inputs with known results, covering
 * empty, null and already prefixed values. The tests share no changing state, so they can run in
 * any order.
 */
#include "Assessment/AssessmentVocabulary.h"
#include "Assessment/DataControllerHelper.h"

#include "Voxtal/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Voxtal::StringBuffer;

namespace {

std::u16string T(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// Copies the list into a vector so that a single comparison checks the number of entries, their
// text and their order.
std::vector<std::u16string> Items(const Voxtal::StringList& list)
{
    std::vector<std::u16string> items;
    for (int i = 0; i < *list.Count; ++i)
        items.push_back(T(list[i]));
    return items;
}

// Read while this file's statics are built, before main: the constant must
// already have its value.
const std::u16string ReadBeforeMain = T(AR_QUESTION);

} // namespace

TEST(AssessmentVocabularyTest, ReadableFromStaticInitialisers)
{
    // C++ leaves open the order in which static objects of different source files are built. A
    // constant that relied on its own static constructor might still be empty when the copy was
    // taken, and the copy would then differ from this text.
    EXPECT_EQ(ReadBeforeMain, u"http://orvan.example/2008/voxtal/assessmentrole#question");
}

// Written out by hand: lesson files carry these texts, so a change to any of
// them must show up here.
TEST(AssessmentVocabularyTest, EveryConstantCharacterForCharacter)
{
    // Both prefixes are spelled out here and not taken from the header, since a wrong prefix there
    // would otherwise change both sides of the comparison and go unnoticed.
    const std::u16string v = u"http://orvan.example/2008/voxtal/";
    const std::u16string dc = u"http://purl.org/dc/elements/1.1/";
    // The term is held by reference, so the checks below work on the constant itself and not on a
    // copy of it.
    const struct {
        const char* name;
        const VocabularyTerm& term;
        std::u16string want;
    } cases[] = {
        { "RDF_PREDICATE_ASSESSMENTROLE", RDF_PREDICATE_ASSESSMENTROLE, v + u"assessmentrole" },
        { "RDF_PREDICATE_ASSESSMENTTITLE", RDF_PREDICATE_ASSESSMENTTITLE, dc + u"title" },
        { "RDF_PREDICATE_ASSESSMENTTOPIC", RDF_PREDICATE_ASSESSMENTTOPIC, v + u"topic" },
        { "RDF_PREDICATE_ASSESSMENTTYPE", RDF_PREDICATE_ASSESSMENTTYPE, v + u"assessmenttypetitle" },
        { "RDF_PREDICATE_ASSESSMENTTIMELIMIT", RDF_PREDICATE_ASSESSMENTTIMELIMIT, v + u"timelimit" },
        { "RDF_PREDICATE_ASSESSMENTSUBJECT", RDF_PREDICATE_ASSESSMENTSUBJECT, dc + u"subject" },
        { "RDF_PREDICATE_ASSESSMENTREMEMBERNAMES", RDF_PREDICATE_ASSESSMENTREMEMBERNAMES,
            v + u"remembernames" },
        { "RDF_PREDICATE_ASSESSMENTFEEDBACK", RDF_PREDICATE_ASSESSMENTFEEDBACK, v + u"feedback" },
        { "RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE", RDF_PREDICATE_ASSESSMENTDISPLAYAVERAGE,
            v + u"displayaverage" },
        { "RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT", RDF_PREDICATE_ASSESSMENTDISPLAYCORRECT,
            v + u"displaycorrect" },
        { "RDF_PREDICATE_QUESTIONFORMAT", RDF_PREDICATE_QUESTIONFORMAT, v + u"questionformat" },
        { "RDF_PREDICATE_QUESTIONCHOICELABELSTYLE", RDF_PREDICATE_QUESTIONCHOICELABELSTYLE,
            v + u"choicelabelstyle" },
        { "RDF_PREDICATE_QUESTIONCHOICEVALUE", RDF_PREDICATE_QUESTIONCHOICEVALUE, v + u"choicevalue" },
        { "RDF_PREDICATE_QUESTIONANSWER", RDF_PREDICATE_QUESTIONANSWER, v + u"answer" },
        { "RDF_PREDICATE_QUESTIONPOINTS", RDF_PREDICATE_QUESTIONPOINTS, v + u"points" },
        { "RDF_PREDICATE_QUESTIONMINVALUE", RDF_PREDICATE_QUESTIONMINVALUE, v + u"minimumvalue" },
        { "RDF_PREDICATE_QUESTIONMAXVALUE", RDF_PREDICATE_QUESTIONMAXVALUE, v + u"maximumvalue" },
        { "RDF_PREDICATE_QUESTIONEXACTMATCHES", RDF_PREDICATE_QUESTIONEXACTMATCHES, v + u"exactmatches" },
        { "RDF_PREDICATE_QUESTIONEQUATION", RDF_PREDICATE_QUESTIONEQUATION, v + u"equation" },
        { "RDF_PREDICATE_QUESTIONMATHGRADING", RDF_PREDICATE_QUESTIONMATHGRADING, v + u"mathgradingoption" },
        { "RDF_PREDICATE_QUESTIONNOTE", RDF_PREDICATE_QUESTIONNOTE, v + u"note" },
        { "RDF_PREDICATE_QUESTIONTAG", RDF_PREDICATE_QUESTIONTAG, v + u"tag" },
        { "RDF_PREDICATE_QUESTIONCONFIGURATION", RDF_PREDICATE_QUESTIONCONFIGURATION,
            v + u"questionconfiguration" },
        { "SCRIVLET_URN", SCRIVLET_URN, u"urn:com.orvanco.scrivlet:" },
        { "VOXTAL_URN", VOXTAL_URN, u"urn:com.orvanco.voxtal:" },
        { "QF_EMPTY", QF_EMPTY, v + u"questionformat#" },
        { "QF_CHOICE", QF_CHOICE, v + u"questionformat#choice" },
        { "QF_SELECTION", QF_SELECTION, v + u"questionformat#selection" },
        { "QF_FRACTION", QF_FRACTION, v + u"questionformat#fraction" },
        { "QF_DECIMAL", QF_DECIMAL, v + u"questionformat#decimal" },
        { "QF_TEXT", QF_TEXT, v + u"questionformat#short-answer" },
        { "QF_MATH", QF_MATH, v + u"questionformat#math" },
        { "CL_EMPTY", CL_EMPTY, v + u"choicelabelstyle#" },
        { "CL_ALPHA", CL_ALPHA, v + u"choicelabelstyle#upper-alpha" },
        { "CL_YESNO", CL_YESNO, v + u"choicelabelstyle#yes-no" },
        { "CL_TRUEFALSE", CL_TRUEFALSE, v + u"choicelabelstyle#true-false" },
        { "FB_AFTERASSESSMENT", FB_AFTERASSESSMENT, v + u"feedback#show-after-assessment-deactivated" },
        { "FB_NEVER", FB_NEVER, v + u"feedback#never" },
        { "FB_AFTERSTUDENT", FB_AFTERSTUDENT, v + u"feedback#show-after-student-submission" },
        { "FB_AFTERRESPONSE", FB_AFTERRESPONSE, v + u"feedback#show-after-response-submission" },
        { "FB_NEVERANDNOSAVE", FB_NEVERANDNOSAVE, v + u"feedback#never-and-prevent-saving" },
        { "AR_QUESTION", AR_QUESTION, v + u"assessmentrole#question" },
        { "AR_FRONTMATTER", AR_FRONTMATTER, v + u"assessmentrole#frontmatter" },
        { "AR_ASSESSMENT", AR_ASSESSMENT, v + u"assessmentrole#assessment" },
        { "QCONFIG_KQ2", QCONFIG_KQ2, v + u"questionconfiguration#ResponseKQ2" },
        { "QCONFIG_EMPTY", QCONFIG_EMPTY, v + u"questionconfiguration#" },
        { "MGO_EMPTY", MGO_EMPTY, v + u"mathgradingoption#" },
        { "DC_SHOW", DC_SHOW, v + u"correctAnswerFeedback#show" },
        { "DC_NEVER", DC_NEVER, v + u"correctAnswerFeedback#never" },
        { "CAFB_SHOW", CAFB_SHOW, v + u"classAverageFeedback#show" },
        { "CAFB_NEVER", CAFB_NEVER, v + u"classAverageFeedback#never" },
    };
    // Guards the table against a lost row: adding or removing a constant means changing this
    // number too.
    EXPECT_EQ(std::size(cases), 51u);
    for (const auto& c : cases) {
        // Adds the constant's name to a failure message, which would otherwise show only the two
        // differing texts.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(T(c.term), c.want);
        // The same object every time: built once.
        EXPECT_EQ(&c.term.get(), &c.term.get());
    }
}

TEST(AssessmentVocabularyTest, SubjectsFromIdentifiers)
{
    // The page column is expected from getUrn, the assessment column from getVoxtalUrn. An
    // identifier without a colon gets the prefix of the function called, so an empty one gives the
    // bare prefix. One with a colon passes through both unchanged, which is why a scrivlet subject
    // given to getVoxtalUrn stays a scrivlet subject.
    const struct {
        const char16_t* identifier;
        std::u16string page, assessment;
    } cases[] = {
        { u"P1", u"urn:com.orvanco.scrivlet:P1", u"urn:com.orvanco.voxtal:P1" },
        { u"", u"urn:com.orvanco.scrivlet:", u"urn:com.orvanco.voxtal:" },
        { u"urn:com.orvanco.scrivlet:P1", u"urn:com.orvanco.scrivlet:P1", u"urn:com.orvanco.scrivlet:P1" },
        // Any ":" counts, even in something that is no URN.
        { u"a:b", u"a:b", u"a:b" },
        { u"P:", u"P:", u"P:" },
    };
    for (const auto& c : cases) {
        // The rows have no names, so the distance from the start of the array serves as the case
        // number.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(T(DataControllerHelper::getUrn(StringBuffer(c.identifier))), c.page);
        EXPECT_EQ(T(DataControllerHelper::getVoxtalUrn(StringBuffer(c.identifier))), c.assessment);
    }
    // Made once, a subject stays as it is.
    const StringBuffer once = DataControllerHelper::getUrn(StringBuffer(u"P7"));
    // The first call turns P7 into urn:com.orvanco.scrivlet:P7. That text contains colons, so the
    // second call adds no further prefix.
    EXPECT_EQ(T(DataControllerHelper::getUrn(once)), T(once));
}

TEST(AssessmentVocabularyTest, SplittingValueLists)
{
    Voxtal::StringList list;
    // The double space and the trailing space yield empty pieces, which are dropped and not
    // counted. The three that remain come out sorted, not in input order.
    EXPECT_EQ(DataControllerHelper::splitString(u"c  a b ", list, u" "), 3);
    EXPECT_EQ(Items(list), (std::vector<std::u16string> { u"a", u"b", u"c" }));

    // Earlier entries are sorted with the new ones; case is ignored and ties
    // keep their order.
    Voxtal::StringList earlier;
    earlier.Add(u"z");
    earlier.Add(u"b");
    // The return value counts only the pieces added by this call, so it is 1 although the list
    // then holds three entries.
    EXPECT_EQ(DataControllerHelper::splitString(u"a", earlier, u" "), 1);
    EXPECT_EQ(Items(earlier), (std::vector<std::u16string> { u"a", u"b", u"z" }));

    Voxtal::StringList mixed;
    // The text splits into "B", "a" between tabs, a lone space, "A" and "b". Tabs around a piece
    // are trimmed and the blank piece is dropped, which leaves 4. Sorting without regard to case
    // puts a and A before B and b, each pair in the order it had in the text.
    EXPECT_EQ(DataControllerHelper::splitString(u"B,\ta\t, ,A,b", mixed, u","), 4);
    EXPECT_EQ(Items(mixed), (std::vector<std::u16string> { u"a", u"A", u"B", u"b" }));

    Voxtal::StringList none;
    // Text made only of separators and a null pointer are both valid input: they add nothing and
    // return 0.
    EXPECT_EQ(DataControllerHelper::splitString(u"   ", none, u" "), 0);
    EXPECT_EQ(DataControllerHelper::splitString(nullptr, none, u" "), 0);
    EXPECT_EQ(*none.Count, 0);
}
