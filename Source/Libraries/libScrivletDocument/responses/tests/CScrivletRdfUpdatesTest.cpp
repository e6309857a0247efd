// Single question attributes in the lesson metadata: the correct answer of
// every format with its points rule and undo event, points, grading option,
// note, tags, format and label style, each followed by the question record
// handed to the page controller; and lesson text that must survive a save.

#include "CScrivletRdf.h"

#include "Assessment/AssessmentVocabulary.h"
#include "CScrivletNotifier.h"
#include "LessonPageRdfFixture.h"
#include "Voxtal/StringList.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using LessonPageRdfFixture::Lesson;
using LessonPageRdfFixture::Question;
using LessonPageRdfFixture::Responder;
using LessonPageRdfFixture::Text;
using UpdatesLines = std::vector<std::string>;

// Builds the list type that updateAnswerChoiceValue takes from plain strings, keeping their order.
Voxtal::StringList UpdatesList(const UpdatesLines& items)
{
    Voxtal::StringList list;
    for (const std::string& item : items)
        list.Add(Voxtal::StringBuffer(item.c_str()));
    return list;
}

// The way back from UpdatesList. It copies the items into standard strings, so that googletest can
// compare and print them and an event remains readable after its handler has returned.
UpdatesLines UpdatesItems(const Voxtal::StringList& list)
{
    UpdatesLines items;
    for (int i = 0; i < *list.Count; ++i)
        items.push_back(Text(static_cast<const char16_t*>(list[i])));
    return items;
}

// One announcement as the handler received it. For choice formats the two lists hold annotation
// ids such as "annotation.a"; for the other formats they hold the answer text itself.
struct UpdatesEvent {
    int kind;
    std::string page;
    UpdatesLines before;
    UpdatesLines now;
};

// A lesson with one question page "page.u" (choices a to d labelled 1 to 4
// for the choice formats), written to the metadata, and the answer events.
class UpdatesLesson : public Lesson {
public:
    // The steps depend on each other: the page must be complete before addPageRdf, the record is
    // copied from what the controller was handed, and only then are the traces of the setup wiped.
    // The handler is attached last, so events holds only what the test itself causes.
    UpdatesLesson(const char* format, const char* correct, const char* points = "2")
    {
        page = Page(L"page.u");
        question = Put(page, Question(format, "upper-alpha", correct, points));
        const wchar_t* ids[] = { L"annotation.a", L"annotation.b", L"annotation.c", L"annotation.d" };
        const char* values[] = { "a", "b", "c", "d" };
        // The choices go in from d to a while the labels run from 1 to 4. The order of insertion
        // is thus the reverse of the labels, and taking a choice's position for its label would
        // give wrong answers.
        for (int i = 3; i >= 0; --i)
            Put(page, Responder(ANNOTATION_QUESTIONCHOICE, ids[i], i + 1, values[i]));
        rdf->addPageRdf(page, Controller(), false, false);
        // A copy, made before the list is emptied. It starts with the answer and points as they
        // were written, and the update calls then change it in place.
        record = boost::make_shared<CQuestionAttributes>(ControllerOf(0).records.back());
        ControllerOf(0).records.clear();
        rdf->clearDirty();
        // The handler captures this, so it writes into the events of this very object; the lesson
        // must stay where it was created for as long as the notifier can call it.
        document->GetNotifier()->SVRdfUpdated +=
            [this](int kind, const char16_t* const& at, const Voxtal::StringList& before,
                const Voxtal::StringList& now) {
                events.push_back({ kind, Text(at), UpdatesItems(before), UpdatesItems(now) });
            };
    }
    // Reads from the question's answer node, where the correct value and the points are kept.
    // Statements about the question itself, such as format, note and tags, are read with Values.
    UpdatesLines Answer(const char16_t* predicate) { return AnswerValues(kUrn, predicate); }
    UpdatesLines Points() { return Answer(RDF_PREDICATE_QUESTIONPOINTS); }
    // The first record handed over after the setup, since the constructor emptied the list. at()
    // throws if the controller received none.
    const CQuestionAttributes& Handed() { return ControllerOf(0).records.at(0); }

    // Must match the id "page.u" given to the page in the constructor.
    static constexpr const char16_t* kUrn = u"urn:com.orvanco.scrivlet:page.u";
    boost::shared_ptr<CScrivPageModel> page;
    ANNOTATION_ID question = 0;
    boost::shared_ptr<CQuestionAttributes> record;
    std::vector<UpdatesEvent> events;
};

// One change of a correct answer, described in the three forms it takes: the ids or text passed
// in, the value stored in the graph, and the text in the question record. For choices b and d
// these are the annotation ids, "b d" and "2 4".
struct AnswerCase {
    const char* name;
    const char* format;
    const char* correct; // before
    const char16_t* pageArgument;
    UpdatesLines answers;
    const char16_t* predicate; // where the answer value is read back
    const char* value;
    const char* recordCorrect;
    const char* points;
    // Given separately because the stored name can differ from the one in the question object:
    // "numeric" is stored as "#decimal".
    const char* formatStatement;
    UpdatesLines before; // the event's old answers
};

class AnswerTest : public ::testing::TestWithParam<AnswerCase> { };

// Follows one answer to all the places it must reach: the graph, the caller's record, the page
// controller and the notifier. Leaving one of them out would let the displayed question and the
// saved metadata drift apart.
TEST_P(AnswerTest, RewritesTheAnswerAndItsPointsAndAnnouncesIt)
{
    const AnswerCase& c = GetParam();
    UpdatesLesson lesson(c.format, c.correct);
    EXPECT_EQ(1,
        lesson.rdf->updateAnswerChoiceValue(c.pageArgument, lesson.page, lesson.Controller(), lesson.record,
            lesson.question, UpdatesList(c.answers), false));
    EXPECT_EQ(UpdatesLines { c.value }, lesson.Answer(c.predicate));
    EXPECT_EQ(UpdatesLines { c.points }, lesson.Points());
    EXPECT_EQ(
        UpdatesLines { c.formatStatement }, lesson.Values(UpdatesLesson::kUrn, RDF_PREDICATE_QUESTIONFORMAT));
    EXPECT_EQ(c.recordCorrect, Text(lesson.record->m_strCorrect));
    EXPECT_EQ(c.points, Text(lesson.record->m_strPoints));
    // Fatal, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(lesson.ControllerOf(0).records.empty());
    EXPECT_EQ(lesson.question, lesson.ControllerOf(0).ids.back());
    EXPECT_EQ(c.recordCorrect, Text(lesson.ControllerOf(0).records.back().m_strCorrect));
    EXPECT_TRUE(lesson.rdf->isDirty());
    ASSERT_EQ(1u, lesson.events.size());
    EXPECT_EQ(1, lesson.events[0].kind);
    // The event repeats the page argument exactly as passed, so a caller using the bare id
    // "page.u" gets that back and not the URN.
    EXPECT_EQ(Text(c.pageArgument), lesson.events[0].page);
    // The old answer is reported in the same form as the new one. For a choice question whose
    // record said "1", that is "annotation.a", the choice with that label.
    EXPECT_EQ(c.before, lesson.events[0].before);
    // The new answers are announced unfiltered: in the unknown choice row "annotation.none" is
    // still in the event, though only "b" reaches the graph.
    EXPECT_EQ(c.answers, lesson.events[0].now);
}

const char16_t* const kAnswerUrn = UpdatesLesson::kUrn;
const char* const kAnswerChoiceFormat = "http://orvan.example/2008/voxtal/questionformat#choice";

// The rows show the points rule. Each question is made with 2 points; a first answer ends with 1,
// a changed answer keeps its 2, and a cleared one drops to 0. The answer's predicate depends on
// the format: the decimal is read from the minimum value and the fraction from the maximum value.
INSTANTIATE_TEST_SUITE_P(Formats, AnswerTest,
    ::testing::Values(AnswerCase { "FirstAnswer", "selection", "", kAnswerUrn,
                          { "annotation.b", "annotation.d" }, RDF_PREDICATE_QUESTIONCHOICEVALUE, "b d", "2 4",
                          "1", "http://orvan.example/2008/voxtal/questionformat#selection", {} },
        AnswerCase { "ChangedAnswerKeepsPoints", "choice", "1", kAnswerUrn, { "annotation.c" },
            RDF_PREDICATE_QUESTIONCHOICEVALUE, "c", "3", "2", kAnswerChoiceFormat, { "annotation.a" } },
        AnswerCase { "Cleared", "choice", "1", kAnswerUrn, {}, RDF_PREDICATE_QUESTIONCHOICEVALUE, "", "", "0",
            kAnswerChoiceFormat, { "annotation.a" } },
        // Unknown choices contribute nothing.
        AnswerCase { "UnknownChoice", "choice", "1", kAnswerUrn, { "annotation.none", "annotation.b" },
            RDF_PREDICATE_QUESTIONCHOICEVALUE, "b", "2", "2", kAnswerChoiceFormat, { "annotation.a" } },
        // A short argument is a bare page id, and the event carries it as given.
        AnswerCase { "BarePageId", "choice", "1", u"page.u", { "annotation.d" },
            RDF_PREDICATE_QUESTIONCHOICEVALUE, "d", "4", "2", kAnswerChoiceFormat, { "annotation.a" } },
        AnswerCase { "Decimal", "numeric", "5", kAnswerUrn, { "7.5" }, RDF_PREDICATE_QUESTIONMINVALUE, "7.5",
            "7.5", "2", "http://orvan.example/2008/voxtal/questionformat#decimal", { "5" } },
        AnswerCase { "Fraction", "fraction", "1/2", kAnswerUrn, { "3/4" }, RDF_PREDICATE_QUESTIONMAXVALUE,
            "3/4", "3/4", "2", "http://orvan.example/2008/voxtal/questionformat#fraction", { "1/2" } },
        AnswerCase { "ShortAnswer", "short-answer", "Paris", u"page.u", { "Rome" },
            RDF_PREDICATE_QUESTIONEXACTMATCHES, "Rome", "Rome", "2",
            "http://orvan.example/2008/voxtal/questionformat#short-answer", { "Paris" } },
        AnswerCase { "ShortAnswerCleared", "short-answer", "Paris", kAnswerUrn, {},
            RDF_PREDICATE_QUESTIONEXACTMATCHES, "", "", "0",
            "http://orvan.example/2008/voxtal/questionformat#short-answer", { "Paris" } },
        AnswerCase { "Math", "math", "x+1", kAnswerUrn, { "2x" }, RDF_PREDICATE_QUESTIONEQUATION, "2x", "2x",
            "2", "http://orvan.example/2008/voxtal/questionformat#math", { "x+1" } }),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// A question whose answer node is gone writes nothing; the record still
// follows, the controller gets it and the change is announced, but the flag
// does not claim a change.
TEST(CScrivletRdfUpdatesTest, WithoutAnswerNodeOnlyTheRecordFollows)
{
    UpdatesLesson lesson("choice", "1");
    lesson.rdf->RemoveAnswers();
    // Makes the flag independent of what removing the answers did to it, so the check at the end
    // concerns the update alone.
    lesson.rdf->clearDirty();
    EXPECT_EQ(1,
        lesson.rdf->updateAnswerChoiceValue(UpdatesLesson::kUrn, lesson.page, lesson.Controller(),
            lesson.record, lesson.question, UpdatesList({ "annotation.b" }), false));
    EXPECT_TRUE(lesson.Answer(RDF_PREDICATE_QUESTIONCHOICEVALUE).empty());
    // Label 2 belongs to "annotation.b", so the record is worked out from the page's choices and
    // needs no stored answer.
    EXPECT_EQ("2", Text(lesson.record->m_strCorrect));
    EXPECT_EQ("2", Text(lesson.Handed().m_strCorrect));
    EXPECT_FALSE(lesson.rdf->isDirty());
    EXPECT_EQ(1u, lesson.events.size());
}

// Points live on the answer node, so a page without one is refused. Unlike notes and tags, a
// refusal here also leaves the record alone and hands nothing to the controller.
TEST(CScrivletRdfUpdatesTest, PointsAreWrittenOnlyWhereThereIsAnAnswer)
{
    struct {
        const char16_t* page;
        bool written;
    } const rows[] = {
        { UpdatesLesson::kUrn, true },
        { u"page.u", true },
        { u"page.none", false },
        { u"urn:com.orvanco.scrivlet:page.none", false },
        { u"", false },
        { nullptr, false },
    };
    for (const auto& row : rows) {
        // A new lesson for each row, since an accepted update would otherwise leave 5 points and a
        // set flag for the next one.
        UpdatesLesson lesson("choice", "1");
        EXPECT_EQ(row.written,
            lesson.rdf->updatePoints(row.page, lesson.Controller(), lesson.record, lesson.question, u"5"))
            << Text(row.page);
        EXPECT_EQ(row.written, lesson.rdf->isDirty());
        EXPECT_EQ(row.written ? "5" : "2", Text(lesson.record->m_strPoints));
        // Read from "page.u" even when the row names another page, which shows that a refused call
        // does not touch the existing question's 2 points.
        EXPECT_EQ(UpdatesLines { row.written ? "5" : "2" }, lesson.Points());
        EXPECT_EQ(row.written ? 1u : 0u, lesson.ControllerOf(0).records.size());
    }
}

// The option must match exactly: "Exact" with a capital is refused just like "loose" and the empty
// text. A refusal changes neither graph nor record and hands nothing to the controller.
TEST(CScrivletRdfUpdatesTest, OnlyKnownGradingOptionsAreTaken)
{
    for (const char16_t* option : { u"formal", u"exact", u"content", u"loose", u"", u"Exact" }) {
        UpdatesLesson lesson("math", "x");
        const bool known = std::u16string(option) == u"formal" || std::u16string(option) == u"exact"
            || std::u16string(option) == u"content";
        boost::shared_ptr<IScrivPageController> controller = lesson.Controller();
        EXPECT_EQ(known,
            lesson.rdf->updateMathGradingOption(
                UpdatesLesson::kUrn, controller, lesson.record, lesson.question, option))
            << Text(option);
        EXPECT_EQ(known, lesson.rdf->isDirty());
        EXPECT_EQ(known ? Text(option) : "", Text(lesson.record->m_strMathGradingOption));
        // A question without an option already has a grading statement that ends at the "#". After
        // a refusal that statement must still be there unchanged, so the expected name is empty.
        EXPECT_EQ(UpdatesLines { "http://orvan.example/2008/voxtal/mathgradingoption#"
                      + (known ? Text(option) : "") },
            lesson.Values(UpdatesLesson::kUrn, RDF_PREDICATE_QUESTIONMATHGRADING));
        EXPECT_EQ(known ? 1u : 0u, lesson.ControllerOf(0).records.size());
    }
}

TEST(CScrivletRdfUpdatesTest, NotesAndTagsFollowTheRecordEvenWhenTheGraphCannot)
{
    for (bool withGraph : { true, false }) {
        UpdatesLesson lesson("choice", "1");
        // A write that fails must not hide an earlier unsaved change.
        if (!withGraph) {
            // Removed only after the lesson is built, because the constructor needs the graph to
            // write the page and obtain the record.
            lesson.manager->SetRdfGraph(boost::shared_ptr<Voxtal::RDF::Graph>());
            lesson.rdf->setDirty();
        }
        boost::shared_ptr<IScrivPageController> controller = lesson.Controller();
        // Returns true in both passes, so the result does not tell whether the note reached the
        // graph.
        EXPECT_TRUE(lesson.rdf->updateNote(u"page.u", controller, lesson.record, lesson.question, u"Think"));
        EXPECT_TRUE(
            lesson.rdf->updateTag(UpdatesLesson::kUrn, controller, lesson.record, lesson.question, u"x;y"));
        EXPECT_TRUE(lesson.rdf->isDirty());
        EXPECT_EQ("Think", Text(lesson.record->m_strExplanation));
        EXPECT_EQ("x;y", Text(lesson.record->m_strTags));
        // One record for each of the two calls, in call order, so the first is the one with the
        // note. The check is fatal because the next line indexes the list.
        ASSERT_EQ(2u, lesson.ControllerOf(0).records.size());
        EXPECT_EQ("Think", Text(lesson.ControllerOf(0).records[0].m_strExplanation));
        if (withGraph) {
            EXPECT_EQ(
                UpdatesLines { "Think" }, lesson.Values(UpdatesLesson::kUrn, RDF_PREDICATE_QUESTIONNOTE));
            // The tag text is split at the semicolon into two statements, while the record keeps
            // "x;y" whole. The extra parentheses keep the macro from reading the comma between the
            // braces as a new argument.
            EXPECT_EQ(
                (UpdatesLines { "x", "y" }), lesson.Values(UpdatesLesson::kUrn, RDF_PREDICATE_QUESTIONTAG));
        }
    }
}

TEST(CScrivletRdfUpdatesTest, FormatAndLabelStyleComeFromTheQuestionObject)
{
    UpdatesLesson lesson("choice", "1");
    // The same page with an object that changed since the page was written.
    boost::shared_ptr<CScrivPageModel> changed = lesson.Page(L"page.u");
    // The new object differs in format and label style from what the graph holds, so both
    // statements have to change; only a refresh from this object can produce the values expected
    // below.
    Lesson::Put(changed, Question("selection", "lower-roman", "1"));
    EXPECT_EQ(1, lesson.rdf->updateQuestionFromMasterGraph(changed));
    EXPECT_TRUE(lesson.rdf->isDirty());
    const UpdatesLines format { "http://orvan.example/2008/voxtal/questionformat#selection" };
    const UpdatesLines style { "http://orvan.example/2008/voxtal/choicelabelstyle#lower-roman" };
    EXPECT_EQ(format, lesson.Values(UpdatesLesson::kUrn, RDF_PREDICATE_QUESTIONFORMAT));
    EXPECT_EQ(style, lesson.Values(UpdatesLesson::kUrn, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE));

    lesson.rdf->clearDirty();
    // This page has the same id but no question object. The call still returns 1, but it must keep
    // the stored format and style and leave the flag clear, not blank them.
    boost::shared_ptr<CScrivPageModel> plain = lesson.Page(L"page.u", 1);
    EXPECT_EQ(1, lesson.rdf->updateQuestionFromMasterGraph(plain));
    EXPECT_FALSE(lesson.rdf->isDirty());
    EXPECT_EQ(format, lesson.Values(UpdatesLesson::kUrn, RDF_PREDICATE_QUESTIONFORMAT));
    EXPECT_EQ(style, lesson.Values(UpdatesLesson::kUrn, RDF_PREDICATE_QUESTIONCHOICELABELSTYLE));
}

// Lesson text is node values, never markup or query text.
TEST(CScrivletRdfUpdatesTest, AwkwardTextSurvivesASaveAndALoad)
{
    // Holds the characters that would break text pasted into XML or a query: both kinds of quotes,
    // a backslash, a line break, "<", "&" and "}". It must contain no semicolon, which would split
    // the tag, and exactly one line break, which the tag check replaces.
    const char* awkward = "say \"hi\" 'there' back\\slash\nline <b> & }";
    Lesson lesson;
    boost::shared_ptr<CScrivPageModel> page = lesson.Page(L"page.w");
    const ANNOTATION_ID question = Lesson::Put(page, Question("choice", "upper-alpha", "1"));
    // The choice has label 1, the question's correct answer, so the same text is also stored as
    // the answer value and gets checked there as well.
    Lesson::Put(page, Responder(ANNOTATION_QUESTIONCHOICE, L"choice.w", 1, awkward));
    lesson.rdf->addPageRdf(page, lesson.Controller(), false, false);
    boost::shared_ptr<IScrivPageController> controller = lesson.Controller();
    auto record = boost::make_shared<CQuestionAttributes>();
    const Voxtal::StringBuffer text(awkward);
    lesson.rdf->updateNote(u"page.w", controller, record, question, text);
    lesson.rdf->updateTag(u"page.w", controller, record, question, text);

    const QString path = lesson.folder.filePath(QStringLiteral("metadata.rdf"));
    // Saving and loading go through a real file, so the text is escaped on the way out and parsed
    // on the way in. A failed save ends the test here, as the reads below would prove nothing.
    ASSERT_EQ(1, lesson.rdf->serializeRdfToFile(CAtlString(path.toStdWString().c_str())));
    lesson.rdf->loadGraphFromFile(CAtlString(path.toStdWString().c_str()));
    const char16_t* urn = u"urn:com.orvanco.scrivlet:page.w";
    EXPECT_EQ(UpdatesLines { awkward }, lesson.Values(urn, RDF_PREDICATE_QUESTIONNOTE));
    // Tags are whitespace-normalised when split, so the line break is a blank
    // from the start; the rest comes back as written.
    std::string tag(awkward);
    // Only valid because the sample contains a line break; without one, find would return npos and
    // the index would be out of range.
    tag[tag.find('\n')] = ' ';
    EXPECT_EQ(UpdatesLines { tag }, lesson.Values(urn, RDF_PREDICATE_QUESTIONTAG));
    EXPECT_EQ(UpdatesLines { awkward },
        lesson.Values(u"urn:com.orvanco.scrivlet:choice.w", RDF_PREDICATE_QUESTIONCHOICEVALUE));
    // The same text read through the page's answer node, as opposed to the choice's own statement
    // above; both copies have to survive.
    EXPECT_EQ(UpdatesLines { awkward }, lesson.AnswerValues(urn, RDF_PREDICATE_QUESTIONCHOICEVALUE));
}

} // namespace
