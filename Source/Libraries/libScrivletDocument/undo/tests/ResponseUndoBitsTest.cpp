// Undo and redo of response data on a real lesson: votes through a recording
// session manager, answer values and page statements in the lesson's RDF
// keeper, and cleared results in its gradebook keeper.

#include "AnnotationFactory.h"
#include "Assessment/AssessmentVocabulary.h"
#include "CAtlMap.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletRdf.h"
#include "CStringAProp.h"
#include "CStringProp.h"
#include "CUndoAddRdf.h"
#include "CUndoDeleteRdf.h"
#include "CUndoFinishVote.h"
#include "CUndoOQVClearResults.h"
#include "CUndoSVRdf.h"
#include "CUndoStartVote.h"
#include "CVoxtalPageAttr.h"
#include "GermanProcessLocale.h"
#include "IDocumentUIState.h"
#include "IGroupListController.h"
#include "RecordingSVManager.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "UndoTestLesson.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/RDFNode.h"
#include "Voxtal/RDFTriple.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlSchema.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <xercesc/dom/DOMElement.hpp>

namespace {

using undotest::Text;
using undotest::UndoLesson;
using Lines = std::vector<std::string>;
using mosaiq::test::RecordingSVManager;

// Null reads as the empty text instead of being passed on, so an absent attribute or title URN
// compares as "". The result is UTF-8 in a std::string, which the assertions can compare and print
// directly.
std::string ResponseBitsText(const char16_t* text)
{
    return QString::fromUtf16(text ? text : u"").toStdString();
}

// Keeps the order and any duplicates of the given items, so the list a bit receives is exactly the
// one written in the test.
Voxtal::StringList ResponseBitsList(const Lines& items)
{
    Voxtal::StringList list;
    for (const std::string& item : items)
        list.Add(Voxtal::StringBuffer(item.c_str()));
    return list;
}

// The manager's calls from the given one on, as "operation argument ...".
Lines ResponseBitsCalls(const RecordingSVManager& manager, size_t from = 0)
{
    // Callers pass the number of calls recorded before the step under test. Calls made while the
    // lesson or the bit was built then stay out of the comparison.
    Lines calls;
    for (size_t i = from; i < manager.Calls().size(); ++i) {
        const RecordingSVManager::Call& call = manager.Calls()[i];
        // A blank goes before each argument, even an empty one. SetCurrentVote with an empty id
        // therefore reads "SetCurrentVote " with a trailing blank, and two empty arguments
        // followed by 0 give "StartVoting   0" with three blanks. Trimming these lines, or the
        // expected ones, would hide a missing argument.
        std::string line = call.operation;
        for (const CAtlString& argument : call.arguments)
            line += " " + Text(argument);
        calls.push_back(line);
    }
    return calls;
}

// A lesson of two pages whose host runs votes through a recording manager.
class ResponseBitsLesson : public UndoLesson {
public:
    // There are two sets of pages. The base class makes two, reached by index through pages and
    // Model(), and the answer and statement tests work on those. The two added here are kept in
    // shown and serve the votes. shown[0] is made current, so a bit that shows its vote on
    // shown[1] causes a page change the tests can see.
    ResponseBitsLesson()
        : UndoLesson(2)
    {
        RegisterTextTableQuestionAnnotations();
        // Pages of a group, which the lesson can show, for the votes.
        const tagGROUPID group = document->GetGroupListController()->AddGroup(CAtlString(L"votes"), 0);
        for (int i = 0; i < 2; ++i)
            shown.push_back(document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false));
        document->GetDocUIState()->SetCurrentPage(shown[0], true, false);
        // The recorder is given its document before the document is given the recorder, so it can
        // already answer for its document when the first call arrives.
        sv.SetDocument(document);
        document->SetSVVoxtalManager(&sv);
        rdf = document->GetRdf();
        document->GetNotifier()->ResponseUndoRedoApplied +=
            [this](tagUNDOREDOTYPE type) { replayed.push_back(int(type)); };
    }
    // The document holds a bare pointer to a member of this class. This body runs before members
    // are destroyed, and the base class with its document goes last, so without the reset the
    // document would be left pointing at a destroyed manager.
    ~ResponseBitsLesson() { document->SetSVVoxtalManager(nullptr); }

    // The index counts the base class's pages, not those in shown; the same holds for Put,
    // QuestionPage, TitlePage, Kind and Answer.
    CAtlString Guid(size_t page) { return Model(page)->GetXmlId(); }
    PAGE_ID CurrentPage() { return document->GetDocUIState()->GetCurrentPage(); }

    // Shown on the page without a command, as a loaded lesson holds it.
    ANNOTATION_ID Put(size_t page, const CComPtr<IAnnotation4Base>& object)
    {
        // A null object, such as a failed creation passed on by Choice, is reported as a test
        // failure and answered with id 0. The test goes on after that, so an id of 0 in a later
        // message points back to here.
        EXPECT_TRUE(object);
        if (!object)
            return 0;
        // The master list hands out the id that the foreground call needs, so the two calls cannot
        // change places.
        const ANNOTATION_ID id = Model(page)->AddToMasterList(object, true);
        EXPECT_EQ(S_OK, Model(page)->AddToForeground(id, 0xFFFFFFFFu));
        return id;
    }
    // A choice object with its GUID, label and value.
    static CComPtr<IAnnotation4Base> Choice(const wchar_t* guid, int label, const char* value)
    {
        // The GUID is what the answer bits use to name a choice, while the value is what ends up
        // in the graph: an answer that names choice.b reads back as "b". A failed creation is
        // returned as null for Put to report.
        CComPtr<IAnnotation4Base> object = CreateAnnotationObject(ANNOTATION_QUESTIONCHOICE, nullptr);
        if (!object)
            return object;
        object->PutProperty(CStringProp(PROPERTYID(71), CAtlString(guid)));
        const std::string record = "<choicetext label='" + std::to_string(label) + "'/>";
        object->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
        object->PutProperty(CStringAProp(PROPERTYID(106), CAtlStringA(value)));
        return object;
    }
    // Makes the page a choice question (choices a to c, "a" correct) and
    // writes its statements into the master graph; answers the choice ids.
    std::vector<ANNOTATION_ID> QuestionPage(size_t page, const char* points = "2")
    {
        // Kind and objects are set before addPageRdf runs at the end, because the statements are
        // written from what the page holds at that moment. Choices put on the page afterwards
        // would be missing from the graph until it is written again.
        Model(page)->GetVoxtalPageAttr()->m_kind = 2;
        Put(page,
            CQuestionUtilities::CreateQuestionAnnotation(L"1", 60, L"Question", 600, "choice", "upper-alpha",
                "1", points, "maths", "Because", L"", nullptr, nullptr));
        std::vector<ANNOTATION_ID> choices;
        choices.push_back(Put(page, Choice(L"choice.a", 1, "a")));
        choices.push_back(Put(page, Choice(L"choice.b", 2, "b")));
        choices.push_back(Put(page, Choice(L"choice.c", 3, "c")));
        rdf->addPageRdf(
            document->GetPageListModel()->GetPageModel(pages.at(page)), Controller(page), false, false);
        return choices;
    }
    // Counterpart of QuestionPage for a title page, marked by kind 0. The strings and the kind are
    // in place before the statements are written.
    void TitlePage(size_t page)
    {
        Model(page)->GetVoxtalPageAttr()->SetTitlePage(L"Quiz", L"Maths", L"Sums", L"Test", 0);
        Model(page)->GetVoxtalPageAttr()->m_kind = 0;
        rdf->addPageRdf(
            document->GetPageListModel()->GetPageModel(pages.at(page)), Controller(page), false, false);
    }
    // In these tests 0 is a title page, 2 a question page, and 1 is the state a page has after its
    // statements were removed by a bit.
    int Kind(size_t page) { return Model(page)->GetVoxtalPageAttr()->m_kind; }

    // The master graph as sorted N-Triples lines, blank-node labels masked.
    std::string Graph()
    {
        // Two graphs with the same statements must give the same text here, although neither the
        // order of statements nor the labels of blank nodes are fixed. Many tests compare a
        // snapshot taken before a deletion with one taken after the restore.
        const Voxtal::StringBuffer text = rdf->getMasterGraph()->Serialize(
            Voxtal::RDF::Graph::SerializationFormats::NTriples, rdf->getNamespaceBindings());
        QStringList lines
            = QString::fromUtf16(static_cast<const char16_t*>(text)).split('\n', Qt::SkipEmptyParts);
        // Turns a label such as _:n12 into _:b. The price is that two graphs which differ just in
        // how their blank nodes are connected look equal, so Answer follows the link through the
        // blank node when that connection matters.
        static const QRegularExpression blank(QStringLiteral("_:[A-Za-z0-9._-]+"));
        for (QString& line : lines)
            line = line.trimmed().replace(blank, QStringLiteral("_:b"));
        // Sorting has to follow the masking: sorted by their original labels, equal statements
        // could land in different places in two snapshots.
        lines.sort();
        return lines.join('\n').toStdString();
    }
    // The question's correct answer (its choices' values) as the graph holds it.
    std::string Answer(size_t page)
    {
        // The answer hangs on the page by way of a blank node: page URN, question-answer
        // predicate, blank node, choice-value predicate. Several correct choices come back as one
        // text, such as "b c". A page without an answer gives "none", which differs from an answer
        // that is present but empty.
        const CAtlString urn = Model(page)->GetPageUrn();
        const boost::shared_ptr<Voxtal::RDF::Triple> found
            = rdf->getMasterGraph()->FindOneTripleViaIntermediateBlankNode(Voxtal::StringBuffer(urn),
                RDF_PREDICATE_QUESTIONANSWER, RDF_PREDICATE_QUESTIONCHOICEVALUE,
                Voxtal::RDF::Node::Types::Uri);
        return found ? ResponseBitsText(*(*found->ObjectNode)->Text) : std::string("none");
    }
    // Counts from the start of the recording, setup included, so a test has to take the count
    // before a step and compare the difference.
    size_t RdfChangedCalls()
    {
        size_t n = 0;
        for (const auto& call : sv.Calls())
            n += call.operation == "RdfChanged";
        return n;
    }

    // shown[0] is the page the lesson starts on, shown[1] the one the votes belong to in most
    // tests.
    std::vector<PAGE_ID> shown;
    // Both the document and the vote bits are handed the address of this object, which is what
    // lets a bit compare its kept manager with the document's current one.
    RecordingSVManager sv;
    boost::shared_ptr<CScrivletRdf> rdf;
    // Type numbers from ResponseUndoRedoApplied in the order they were raised; a replay that fails
    // is expected to add nothing.
    std::vector<int> replayed;
};

// Votes ------------------------------------------------------------------

struct VoteCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the suite and
    // contain only letters and digits.
    const char* name;
    bool finished; // a finished vote rather than a started one
    bool undo;
    // What the manager answers to StartVoting; 0 means the host refuses. It has no effect on a row
    // whose calls contain no StartVoting.
    long startAnswer;
    bool result;
    Lines calls;
};

class ResponseVoteBitTest : public ::testing::TestWithParam<VoteCase> { };

// One body covers both bit classes in both directions. The vote page is expected to be shown in
// all six rows, so a refused start answers false but still leaves the user on the vote's page.
TEST_P(ResponseVoteBitTest, DrivesTheManagerInOrderAndShowsTheVotePage)
{
    const VoteCase& c = GetParam();
    ResponseBitsLesson lesson;
    lesson.sv.SetAnswer("StartVoting", c.startAnswer);
    std::unique_ptr<CUndoBit> bit;
    if (c.finished)
        bit = std::make_unique<CUndoFinishVote>(
            &lesson.sv, CAtlStringA("vote.7"), lesson.shown[1], lesson.document.get());
    else
        bit = std::make_unique<CUndoStartVote>(
            &lesson.sv, CAtlStringA("vote.7"), lesson.shown[1], lesson.document.get());
    // Taken after the bit is made, so whatever its construction asks of the manager is not
    // mistaken for part of the replay.
    const size_t made = lesson.sv.Calls().size();
    // Without this the later check of the current page could pass although the bit never switched
    // pages.
    ASSERT_NE(Text(lesson.shown[1]), Text(lesson.CurrentPage()));

    EXPECT_EQ(c.result, c.undo ? bit->Undo() : bit->Redo());
    EXPECT_EQ(c.calls, ResponseBitsCalls(lesson.sv, made));
    EXPECT_EQ(Text(lesson.shown[1]), Text(lesson.CurrentPage()));
    CAtlArray<PAGE_ID> changed;
    bit->GetChangedPages(changed);
    // The bit shows its page itself but does not list it as changed.
    EXPECT_EQ(0u, changed.GetCount());
}

// Undoing a started vote: voting stops first, then the results are cleared, and at the end the
// current vote becomes the empty id. Clearing ahead of the stop would let answers arrive into
// results already cleared.
const Lines kVoteStop = { "StopVoting 0 1", "ClearResults vote.7 0", "GetDocument", "SetCurrentVote " };
// Redoing a started vote: the vote is made current before voting starts, and there is nothing to
// clear because the undo has done that.
const Lines kVoteRestart = { "GetDocument", "SetCurrentVote vote.7", "StartVoting   0" };
// Undoing a finished vote opens it again from zero, so unlike a redone start it clears the results
// first.
const Lines kVoteClearAndRestart
    = { "ClearResults vote.7 0", "GetDocument", "SetCurrentVote vote.7", "StartVoting   0" };
// Redoing the finish stops voting but, unlike undoing the start, has no ClearResults: the results
// of a finished vote are kept.
const Lines kVoteFinishAgain = { "StopVoting 0 1", "GetDocument", "SetCurrentVote " };

// StartedUndone and FinishedRedone answer true although startAnswer is 0, since neither path
// starts voting. Each Refused row expects the same calls as its accepted twin, so the refusal
// changes the result and not the sequence.
INSTANTIATE_TEST_SUITE_P(Votes, ResponseVoteBitTest,
    ::testing::Values(VoteCase { "StartedUndone", false, true, 0, true, kVoteStop },
        VoteCase { "StartedRedone", false, false, 1, true, kVoteRestart },
        VoteCase { "StartedRedoneRefused", false, false, 0, false, kVoteRestart },
        VoteCase { "FinishedUndone", true, true, 1, true, kVoteClearAndRestart },
        VoteCase { "FinishedUndoneRefused", true, true, 0, false, kVoteClearAndRestart },
        VoteCase { "FinishedRedone", true, false, 0, true, kVoteFinishAgain }),
    [](const auto& info) { return std::string(info.param.name); });

// The id is handed over as the UTF-8 bytes C3 BC and has to arrive as the single character U+00FC.
// Widening byte by byte would give two characters, U+00C3 and U+00BC, and the manager would be
// asked to clear a vote it does not know.
TEST(ResponseVoteBitsTest, TheVoteIdReachesClearResultsAsWideText)
{
    ResponseBitsLesson lesson;
    CUndoStartVote bit(&lesson.sv, CAtlStringA("vote.\xC3\xBC"), lesson.shown[1], lesson.document.get());
    const size_t made = lesson.sv.Calls().size();
    EXPECT_TRUE(bit.Undo());
    // StopVoting is the first call of this undo and ClearResults the second, hence made + 1. The
    // assertion stops the test before a shorter recording is indexed past its end.
    ASSERT_GE(lesson.sv.Calls().size(), made + 2);
    EXPECT_EQ("ClearResults", lesson.sv.Calls()[made + 1].operation);
    EXPECT_EQ(CAtlString(L"vote.\u00FC"), lesson.sv.Calls()[made + 1].arguments.at(0));
}

// The host dropped or replaced its manager, or the event carried none: the
// bit answers false and calls nobody, never the kept pointer.
TEST(ResponseVoteBitsTest, AVoteBitActsOnlyThroughTheDocumentsCurrentManager)
{
    struct Row {
        const char* name;
        bool keptNull;
        bool replaced; // the document's manager becomes another one
        bool dropped; // the document has no manager any more
    } const rows[] = {
        { "Replaced", false, true, false },
        { "Dropped", false, false, true },
        { "NullKept", true, false, false },
    };
    for (const Row& row : rows) {
        // The number encodes class and direction: 0 is start undone, 1 start redone, 2 finish
        // undone, 3 finish redone. Values below 2 choose the class, odd values choose Redo.
        for (int kind = 0; kind < 4; ++kind) {
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(kind));
            ResponseBitsLesson lesson;
            RecordingSVManager other;
            IVoxtalSVManager* kept = row.keptNull ? nullptr : &lesson.sv;
            std::unique_ptr<CUndoBit> bit;
            if (kind < 2)
                bit = std::make_unique<CUndoStartVote>(
                    kept, CAtlStringA("v"), lesson.shown[1], lesson.document.get());
            else
                bit = std::make_unique<CUndoFinishVote>(
                    kept, CAtlStringA("v"), lesson.shown[1], lesson.document.get());
            if (row.replaced)
                lesson.document->SetSVVoxtalManager(&other);
            if (row.dropped)
                lesson.document->SetSVVoxtalManager(nullptr);
            // Counted after the manager was exchanged, so calls caused by building the bit or by
            // the exchange do not matter, only those of the replay.
            const size_t made = lesson.sv.Calls().size();
            const PAGE_ID shown = lesson.CurrentPage();
            EXPECT_FALSE(kind % 2 ? bit->Redo() : bit->Undo());
            EXPECT_EQ(made, lesson.sv.Calls().size());
            EXPECT_TRUE(other.Calls().empty());
            EXPECT_EQ(Text(shown), Text(lesson.CurrentPage()));
            std::set<CAtlString> guids;
            bit->GetPageGuids(guids);
            // The condition groups as (manager kept and start vote) ? 1 : 0. A started vote goes
            // on naming its page when the manager was replaced or dropped, so its record can still
            // be pruned with the page; a start without a manager and any finished vote name none.
            EXPECT_EQ(!row.keptNull && kind < 2 ? 1u : 0u, guids.size());
        }
    }
}

// Two lessons open at once, each with its host's manager: a vote bit calls
// and shows only its own lesson.
TEST(ResponseVoteBitsTest, TwoLessonsEachReplayTheirOwnVote)
{
    // Both lessons stay open through the whole test, so anything a bit took from shared state
    // instead of from its own document would show up in the second lesson's calls or current page.
    ResponseBitsLesson first;
    ResponseBitsLesson second;
    CUndoStartVote bit(&first.sv, CAtlStringA("v"), first.shown[1], first.document.get());
    const size_t secondCalls = second.sv.Calls().size();
    const PAGE_ID secondShown = second.CurrentPage();
    EXPECT_TRUE(bit.Undo());
    EXPECT_EQ(Text(first.shown[1]), Text(first.CurrentPage()));
    EXPECT_EQ(secondCalls, second.sv.Calls().size());
    EXPECT_EQ(Text(secondShown), Text(second.CurrentPage()));
    // The other lesson's document does not run this vote.
    CUndoStartVote foreign(&first.sv, CAtlStringA("v"), first.shown[1], second.document.get());
    // The bit kept the first lesson's manager, but its document currently uses the second one's.
    // That mismatch alone makes Redo answer false, although both objects are alive.
    const size_t firstCalls = first.sv.Calls().size();
    EXPECT_FALSE(foreign.Redo());
    EXPECT_EQ(firstCalls, first.sv.Calls().size());
}

// A started vote names its page, a finished one nothing: deleting the page
// drops the started vote's redo record and keeps the finished one's.
TEST(ResponseVoteBitsTest, DeletingTheVotePagePrunesOnlyTheStartedVote)
{
    ResponseBitsLesson lesson;
    CUndoRedoManager& manager = lesson.Manager();
    // Wraps one bit in a record with a name of its own, since the name is how the test later tells
    // which records survived.
    const auto record = [&](const wchar_t* name, boost::shared_ptr<CUndoBit> bit) {
        auto made = boost::make_shared<CUndoRedoRecord>(
            UNDOREDO_NOUNDOREDONAME, nullptr, lesson.document.get(), CAtlString());
        made->SetCustomUndoRedoString(CAtlString(name));
        made->AddUndoBit(bit);
        return made;
    };
    CUndoRedoManager::RecordStack stack;
    stack.Add(record(L"started",
        boost::make_shared<CUndoStartVote>(
            &lesson.sv, CAtlStringA("v"), lesson.shown[1], lesson.document.get())));
    stack.Add(record(L"finished",
        boost::make_shared<CUndoFinishVote>(
            &lesson.sv, CAtlStringA("v"), lesson.shown[1], lesson.document.get())));
    // A started vote on another page. It shows that records are dropped for the page they name and
    // not for the kind of bit they hold.
    stack.Add(record(L"elsewhere",
        boost::make_shared<CUndoStartVote>(
            &lesson.sv, CAtlStringA("v"), lesson.shown[0], lesson.document.get())));
    // The pruning gets GUIDs and not page ids, and compares them with what GetPageGuids of the
    // bits reports. The page itself is not deleted in this test.
    CAtlArray<CAtlString> deleted;
    deleted.Add(
        Voxtal::StringBuffer(lesson.document->GetPageListModel()->GetPageModel(lesson.shown[1])->GetXmlId()));
    // Works on the local stack passed in, so the lesson's own undo and redo queues play no part
    // here.
    manager.EmptyUndoRedoQueue(stack, deleted, false);
    Lines left;
    for (size_t i = 0; i < stack.GetCount(); ++i)
        left.push_back(Text(stack[i]->GetCustomUndoRedoString()));
    EXPECT_EQ((Lines { "finished", "elsewhere" }), left);
}

// The same through the hub: votes recorded in commands of all users, then
// the vote page deleted in a command of its own.
TEST(ResponseVoteBitsTest, DeletingTheVotePageDropsTheStartedVoteFromRedo)
{
    ResponseBitsLesson lesson;
    // Undoing the finished vote starts voting again, which the host allows.
    lesson.sv.SetAnswer("StartVoting", 1);
    CUndoRedoManager& manager = lesson.Manager();
    const POINTER_ID everyone(-1);
    // The edit runs between start and finish, so the bits its notifications create are collected
    // in the named command. StartCommand's answer has to be given back to FinishCommand. A failed
    // assertion leaves just this lambda: the edit is skipped and the test goes on.
    const auto command = [&](const wchar_t* name, const std::function<void()>& edit) {
        const int status = manager.StartCommand(UNDOREDO_STARTTEST, everyone, 0, CAtlString());
        ASSERT_EQ(5, status);
        manager.RenameCommand(CAtlString(name), everyone);
        edit();
        manager.FinishCommand(status, everyone);
    };
    CScrivletNotifier& hub = *lesson.document->GetNotifier();
    command(L"started", [&] { hub.AddCurrentVote(&lesson.sv, CAtlStringA("v"), lesson.shown[1]); });
    command(L"finished", [&] { hub.FinishVoting(&lesson.sv, CAtlStringA("v"), lesson.shown[1]); });
    // The later command is undone first, so the finished vote goes and then the started one. That
    // puts "started" on top of the redo queue with "finished" beneath it, which the next line
    // verifies before the page is deleted.
    manager.Undo();
    manager.Undo();
    ASSERT_EQ("started", Text(manager.GetCustomRedoString()));

    command(L"deleted", [&] { lesson.document->GetPageListController()->DeletePage(lesson.shown[1]); });
    // The name is read before Redo takes the record off the queue. Emptying the queue also proves
    // that the record left over can be reached and that no "started" lies beneath it.
    Lines redo;
    while (manager.CanRedo()) {
        redo.push_back(Text(manager.GetCustomRedoString()));
        manager.Redo(false);
    }
    EXPECT_EQ((Lines { "finished" }), redo);
}

// Answer values --------------------------------------------------------------

class ResponseAnswerBitTest : public ::testing::Test {
protected:
    // Leaves page 1 as a question whose answer is "a", the state the bits below treat as the old
    // one. The handler is attached after the page was written, so updates holds just what the bits
    // announce.
    void SetUp() override
    {
        choices = lesson.QuestionPage(1);
        guid = Voxtal::StringBuffer(lesson.Guid(1));
        ASSERT_EQ("a", lesson.Answer(1));
        lesson.document->GetNotifier()->SVRdfUpdated +=
            [this](int kind, const char16_t* const&, const Voxtal::StringList&, const Voxtal::StringList&) {
                updates.push_back(kind);
            };
    }
    // The first list is the answer Undo writes, the second the one Redo writes. They hold object
    // GUIDs, and choice.none belongs to no object, so each use also covers a choice that has
    // disappeared.
    boost::shared_ptr<CUndoSVRdf> Bit(int kind, const char16_t* subject)
    {
        return boost::make_shared<CUndoSVRdf>(kind, lesson.document.get(), subject,
            ResponseBitsList({ "choice.a" }), ResponseBitsList({ "choice.b", "choice.c", "choice.none" }));
    }
    ResponseBitsLesson lesson;
    std::vector<ANNOTATION_ID> choices;
    Voxtal::StringBuffer guid;
    std::vector<int> updates;
};

TEST_F(ResponseAnswerBitTest, UndoAndRedoRewriteTheAnswerThroughTheKeeper)
{
    const boost::shared_ptr<CUndoSVRdf> bit = Bit(1, guid);
    // Redo comes first because the graph still holds the old answer. The second turn shows that a
    // replay leaves nothing behind that the next one trips over.
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_TRUE(bit->Redo());
        // choice.b and choice.c give their values in list order, joined by a blank; choice.none
        // has no object and adds nothing, so the answer is "b c".
        EXPECT_EQ("b c", lesson.Answer(1));
        EXPECT_TRUE(bit->Undo());
        EXPECT_EQ("a", lesson.Answer(1));
    }
    // Two turns of two replays give four announcements, each with the kind the bit was made with.
    EXPECT_EQ((std::vector<int> { 1, 1, 1, 1 }), updates);
    CAtlArray<PAGE_ID> changed;
    bit->GetChangedPages(changed);
    EXPECT_EQ(0u, changed.GetCount());
}

TEST_F(ResponseAnswerBitTest, NamesThePageAndTheObjectsOfTheNewValues)
{
    const boost::shared_ptr<CUndoSVRdf> bit = Bit(1, guid);
    std::set<CAtlString> guids;
    bit->GetPageGuids(guids);
    EXPECT_EQ(std::set<CAtlString> { lesson.Guid(1) }, guids);
    std::set<unsigned> ids;
    bit->GetAnnIds(ids);
    // Ids come from the new values: choice.b and choice.c are found on the page, choice.none has
    // no object, and choice.a from the old values is left out.
    EXPECT_EQ((std::set<unsigned> { choices[1], choices[2] }), ids);

    // A subject that is no page of the lesson names only itself.
    const boost::shared_ptr<CUndoSVRdf> stranger = Bit(1, u"page.stranger");
    // The getters receive sets that still hold the first bit's entries; emptying them keeps those
    // from being read as results of the stranger.
    guids.clear();
    ids.clear();
    stranger->GetPageGuids(guids);
    stranger->GetAnnIds(ids);
    EXPECT_EQ(std::set<CAtlString> { CAtlString(L"page.stranger") }, guids);
    EXPECT_TRUE(ids.empty());
}

// A false result and an unchanged graph are separate things here. Kind 2 is accepted with true and
// does nothing, while a missing page or a page without a question answers false. None of the rows
// may announce an update, so updates is never emptied between them.
TEST_F(ResponseAnswerBitTest, OtherKindsAndMissingQuestionsChangeNothing)
{
    struct Row {
        const char* name;
        int kind;
        std::function<Voxtal::StringBuffer()> subject;
        bool answer;
    } const rows[] = {
        { "KindTwo", 2, [&] { return guid; }, true },
        { "PageGone", 1, [] { return Voxtal::StringBuffer(u"page.gone"); }, false },
        { "NoQuestion", 1, [&] { return Voxtal::StringBuffer(lesson.Guid(0)); }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Held in a variable for as long as the bit lives, because Bit receives a bare pointer to
        // the text.
        const Voxtal::StringBuffer subject = row.subject();
        const boost::shared_ptr<CUndoSVRdf> bit = Bit(row.kind, subject);
        const std::string graph = lesson.Graph();
        EXPECT_EQ(row.answer, bit->Undo());
        EXPECT_EQ(row.answer, bit->Redo());
        EXPECT_EQ(graph, lesson.Graph());
        EXPECT_TRUE(updates.empty());
    }
}

// Page statements --------------------------------------------------------

class ResponsePageRdfBitTest : public ::testing::Test {
protected:
    std::string Taken() { return lesson.Graph(); }
    // Takes the page's statements out of the graph and leaves the page in the lesson, which is why
    // Model() still works afterwards. A delete bit has to be made before this call, while the
    // graph still holds the statements it must keep.
    void Delete(size_t page)
    {
        lesson.document->DeletePageRdf(
            lesson.document->GetPageListModel()->GetPageModel(lesson.pages.at(page)));
    }
    ResponseBitsLesson lesson;
};

TEST_F(ResponsePageRdfBitTest, DeletedStatementsComeBackAndGoAgain)
{
    lesson.QuestionPage(1);
    const std::string with = lesson.Graph();
    ASSERT_NE(std::string::npos, with.find(Text(lesson.Guid(1))));
    // A marker value: it belongs to no page here, so a restore that set the title page by mistake
    // would overwrite it.
    lesson.rdf->m_titlePageUrn = u"urn:com.orvanco.scrivlet:page.kept";
    // The page list announces the deletion before it takes the statements.
    CUndoDeleteRdf bit(lesson.document.get(), lesson.pages[1]);
    Delete(1);
    // Moves the kind away from 2, so the 2 expected after Undo can come from the bit alone. It
    // also makes the page match what Redo is expected to leave.
    lesson.Model(1)->GetVoxtalPageAttr()->m_kind = 1;
    const std::string without = lesson.Graph();
    ASSERT_EQ(std::string::npos, without.find(Text(lesson.Guid(1))));

    for (int turn = 0; turn < 2; ++turn) {
        // Undo and Redo are each expected to tell the manager once, hence two more calls per turn.
        const size_t changes = lesson.RdfChangedCalls();
        EXPECT_TRUE(bit.Undo());
        EXPECT_EQ(with, lesson.Graph());
        EXPECT_EQ(2, lesson.Kind(1));
        EXPECT_TRUE(bit.Redo());
        EXPECT_EQ(without, lesson.Graph());
        EXPECT_EQ(1, lesson.Kind(1));
        EXPECT_EQ(changes + 2, lesson.RdfChangedCalls());
    }
    // A question page leaves the keeper's title page alone.
    EXPECT_EQ("urn:com.orvanco.scrivlet:page.kept", ResponseBitsText(lesson.rdf->m_titlePageUrn));
    std::set<CAtlString> guids;
    bit.GetPageGuids(guids);
    EXPECT_EQ(std::set<CAtlString> { lesson.Guid(1) }, guids);
    CAtlArray<PAGE_ID> changed;
    bit.GetChangedPages(changed);
    EXPECT_EQ(0u, changed.GetCount());
}

// Points of 2.5 must not become 2,5 when statements are kept and read back under a locale with a
// decimal comma.
TEST(ResponsePageRdfBitsTest, RestoredStatementsReadTheSameUnderADecimalCommaLocale)
{
    // The locale can reach number formatting by two routes, the C++ global locale and the LC_ALL
    // variable, and each gets a fresh lesson.
    for (GermanProcessLocale::Way way :
        { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable }) {
        ResponseBitsLesson lesson;
        lesson.QuestionPage(1, "2.5");
        const std::string with = lesson.Graph();
        ASSERT_NE(std::string::npos, with.find("2.5"));
        {
            // The bit is made, the statements are deleted and then restored while this object
            // lives. Both graph snapshots are taken outside the block, so a difference has to come
            // from the bit's work and not from serializing for the comparison.
            GermanProcessLocale german(way);
            // The skip returns from the whole test, so the second route is not tried either.
            if (!german.available())
                GTEST_SKIP() << "de_DE.UTF-8 is not installed";
            CUndoDeleteRdf bit(lesson.document.get(), lesson.pages[1]);
            lesson.document->DeletePageRdf(
                lesson.document->GetPageListModel()->GetPageModel(lesson.pages[1]));
            EXPECT_TRUE(bit.Undo());
        }
        EXPECT_EQ(with, lesson.Graph());
    }
}

TEST_F(ResponsePageRdfBitTest, AddedStatementsGoOnUndoAndComeBackOnRedo)
{
    lesson.QuestionPage(1);
    const std::string with = lesson.Graph();
    // Mirror image of the delete bit, made while the statements are present: Undo removes them and
    // sets kind 1, Redo puts them back and sets kind 2.
    CUndoAddRdf bit(lesson.document.get(), lesson.pages[1]);
    EXPECT_TRUE(bit.Undo());
    EXPECT_EQ(std::string::npos, lesson.Graph().find(Text(lesson.Guid(1))));
    EXPECT_EQ(1, lesson.Kind(1));
    EXPECT_TRUE(bit.Redo());
    EXPECT_EQ(with, lesson.Graph());
    EXPECT_EQ(2, lesson.Kind(1));
}

TEST_F(ResponsePageRdfBitTest, RestoredStatementsFollowANewPageGuidOnce)
{
    lesson.QuestionPage(1);
    // Copied before the page is renamed, since the old GUID cannot be read from the page
    // afterwards.
    const std::string old = Text(lesson.Guid(1));
    const std::string with = lesson.Graph();
    CUndoDeleteRdf bit(lesson.document.get(), lesson.pages[1]);
    Delete(1);
    // The bit has already kept its text with the old GUID, so the restore has to rewrite the
    // statements to name the page as it is called now.
    lesson.Model(1)->setNewPageGuid(L"page.renewed");

    EXPECT_TRUE(bit.Undo());
    const std::string renewed = lesson.Graph();
    EXPECT_EQ(std::string::npos, renewed.find(old));
    // The expected graph is the first snapshot with the GUID exchanged wherever it occurs. It is
    // not sorted again, so the renamed lines have to keep their places in the order.
    const std::string expected = QString::fromStdString(with)
                                     .replace(QString::fromStdString(old), QStringLiteral("page.renewed"))
                                     .toStdString();
    EXPECT_EQ(expected, renewed);
    // The kept text now holds the new GUID: a second restore adds it as is.
    EXPECT_TRUE(bit.Redo());
    EXPECT_EQ(std::string::npos, lesson.Graph().find("page.renewed"));
    EXPECT_TRUE(bit.Undo());
    EXPECT_EQ(renewed, lesson.Graph());
}

// A page without a GUID gives the kept statements nothing to follow:
// replacing the old GUID by the empty text would strip every subject.
TEST_F(ResponsePageRdfBitTest, RestoredStatementsKeepTheirGuidWhenThePageHasNone)
{
    lesson.QuestionPage(1);
    const std::string with = lesson.Graph();
    CUndoDeleteRdf bit(lesson.document.get(), lesson.pages[1]);
    Delete(1);
    lesson.Model(1)->setNewPageGuid(L"");
    // Makes sure the page really is without a GUID. Had it received a fresh one, this would just
    // repeat the renaming case.
    ASSERT_EQ(0, CAtlString(lesson.Model(1)->GetXmlId()).GetLength());

    EXPECT_TRUE(bit.Undo());
    EXPECT_EQ(with, lesson.Graph());
}

TEST_F(ResponsePageRdfBitTest, RestoringATitlePageMakesItTheKeepersTitlePage)
{
    lesson.TitlePage(0);
    lesson.QuestionPage(1);
    CUndoDeleteRdf bit(lesson.document.get(), lesson.pages[0]);
    Delete(0);
    // Another page has taken over as title page in the meantime; the restore at the end must
    // replace it with this page's URN.
    lesson.rdf->m_titlePageUrn = u"urn:com.orvanco.scrivlet:page.other";
    // The statements are already gone when Redo runs. It still answers true and sets the kind to
    // 1, so removing twice is not an error.
    EXPECT_TRUE(bit.Redo());
    EXPECT_EQ(1, lesson.Kind(0));
    EXPECT_TRUE(bit.Undo());
    EXPECT_EQ(0, lesson.Kind(0));
    EXPECT_EQ(Text(lesson.Model(0)->GetPageUrn()), ResponseBitsText(lesson.rdf->m_titlePageUrn));
}

TEST_F(ResponsePageRdfBitTest, RemovalMarksTheQuestionRemovedWhateverThePageWas)
{
    for (int kind : { 0, 1, 2 }) {
        SCOPED_TRACE(kind);
        lesson.Model(0)->GetVoxtalPageAttr()->m_kind = kind;
        CUndoDeleteRdf deleted(lesson.document.get(), lesson.pages[0]);
        CUndoAddRdf added(lesson.document.get(), lesson.pages[0]);
        EXPECT_TRUE(deleted.Redo());
        EXPECT_EQ(1, lesson.Kind(0));
        // The first bit has just set the kind to 1. Without putting the row's kind back, the
        // second check would pass even if Undo did nothing.
        lesson.Model(0)->GetVoxtalPageAttr()->m_kind = kind;
        EXPECT_TRUE(added.Undo());
        EXPECT_EQ(1, lesson.Kind(0));
    }
}

TEST_F(ResponsePageRdfBitTest, ABitMadeWithoutAPageChangesNothing)
{
    lesson.QuestionPage(1);
    const std::string with = lesson.Graph();
    // The id names no page of the lesson, so the bits find neither a GUID nor statements when they
    // are made. Both directions must then answer false, leave the graph alone and not notify the
    // manager.
    CUndoDeleteRdf deleted(lesson.document.get(), PAGE_ID(L"missing.svg"));
    CUndoAddRdf added(lesson.document.get(), PAGE_ID(L"missing.svg"));
    const size_t made = lesson.sv.Calls().size();
    for (CUndoBit* bit : std::initializer_list<CUndoBit*> { &deleted, &added }) {
        EXPECT_FALSE(bit->Undo());
        EXPECT_FALSE(bit->Redo());
        std::set<CAtlString> guids;
        bit->GetPageGuids(guids);
        EXPECT_TRUE(guids.empty());
    }
    EXPECT_EQ(with, lesson.Graph());
    EXPECT_EQ(made, lesson.sv.Calls().size());
}

// Cleared results --------------------------------------------------------------

const char16_t* const kClearedGradebook
    = u"<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" xml:id=\"gradebook\">"
      u"<voxtal:assessment xml:id=\"assessment.A\">"
      u"<voxtal:questions><voxtal:question xml:id=\"question.1\"/></voxtal:questions>"
      u"<voxtal:submissions xml:id=\"submissions.assessment.A\">"
      u"<voxtal:submission voxtal:student=\"s1\" voxtal:answer=\"b\"/>"
      u"</voxtal:submissions>"
      u"</voxtal:assessment>"
      u"<voxtal:assessment xml:id=\"assessment.B\"><voxtal:questions/></voxtal:assessment>"
      u"</voxtal:gradebook>";

class ResponseClearedResultsBitTest : public ::testing::Test {
protected:
    // Builds the state after a clearing from scratch. It is also called directly for each row of
    // the last test, so it has to give the same result on a lesson that was already used.
    void SetUp() override
    {
        xml = lesson.document->GetXml();
        ASSERT_TRUE(xml->loadXmlFromString(kClearedGradebook));
        auto* map = xml->GetSubmissionsMap();
        ASSERT_TRUE(map);
        // Drops whatever earlier use or the loading put into the map, so the entries set next are
        // the complete content.
        map->RemoveAll();
        // The A entry is the one the clearing takes away. The C entry belongs to no assessment in
        // the gradebook and must come through each replay unchanged, which State checks by
        // printing it.
        map->SetAt(CAtlString(L"submissions.assessment.A"), Voxtal::XmlSchema::NewDoc(u"<held/>"));
        map->SetAt(CAtlString(L"submissions.assessment.C"), Voxtal::XmlSchema::NewDoc(u"<other/>"));
        // Clearing, as the response system does it: the element's text is
        // what the event carries.
        xercesc::DOMElement* submissions = Voxtal::XmlSchema::FindElement(
            Assessment(u"assessment.A"), u"voxtal:submissions", Voxtal::Namespaces::Defaults);
        ASSERT_TRUE(submissions);
        // The text has to be printed while the element is still in the gradebook; after the
        // removal there is nothing left to read it from.
        cleared = Voxtal::StringBuffer(Voxtal::XmlSchema::PrintElement(submissions, true));
        Voxtal::XmlSchema::RemoveChild(submissions);
        // Submissions live in two places, the gradebook element and the map entry under the same
        // id. Both go, so an undo has to bring back both.
        map->RemoveKey(CAtlString(L"submissions.assessment.A"));
        afterClearing = State();
    }
    // Answers null when no assessment has the id. The element belongs to the gradebook loaded at
    // the moment, so look it up again after a reload instead of keeping the pointer.
    xercesc::DOMElement* Assessment(const char16_t* id)
    {
        const Voxtal::XmlElementList all = Voxtal::XmlSchema::GetElementsByTagName(
            Voxtal::XmlSchema::DocumentElement(xml->getMultiAssessmentXmlDoc()), u"voxtal:assessment",
            Voxtal::Namespaces::Defaults);
        for (int i = 0; i < *all.Count; ++i) {
            if (ResponseBitsText(
                    Voxtal::XmlSchema::GetAttribute(all[i], u"xml:id", Voxtal::Namespaces::Defaults, u""))
                == ResponseBitsText(id))
                return all[i];
        }
        return nullptr;
    }
    // The printed gradebook, then each map entry as "key: printed document".
    Lines State()
    {
        // The gradebook always comes first and stays out of the sort below, so a failed comparison
        // shows at once whether the gradebook or the map differs.
        Lines state { ResponseBitsText(Voxtal::XmlSchema::PrintDoc(xml->getMultiAssessmentXmlDoc(), false)) };
        auto* map = xml->GetSubmissionsMap();
        Lines entries;
        for (POSITION at = map->GetStartPosition(); at;) {
            const auto* pair = map->GetNext(at);
            entries.push_back(Text(pair->m_key) + ": "
                + ResponseBitsText(Voxtal::XmlSchema::PrintDoc(pair->m_value, false)));
        }
        // The map gives its entries in no dependable order; sorting makes two states with the same
        // content compare equal.
        std::sort(entries.begin(), entries.end());
        state.insert(state.end(), entries.begin(), entries.end());
        return state;
    }
    ResponseBitsLesson lesson;
    boost::shared_ptr<CScrivletAssessmentXml> xml;
    CAtlString cleared;
    Lines afterClearing;
};

TEST_F(ResponseClearedResultsBitTest, PutBackAndTakenOutLeavesTheStateAfterClearing)
{
    CUndoOQVClearResults bit(lesson.document.get(), CAtlString(L"assessment.A"), cleared);
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_TRUE(bit.Undo());
        // Looked up anew in each turn because the preceding Redo took the element out. The
        // restored submissions are expected as the last child, behind the questions.
        xercesc::DOMElement* last = Voxtal::XmlSchema::LastChildElement(Assessment(u"assessment.A"));
        ASSERT_TRUE(last);
        EXPECT_EQ("submissions.assessment.A",
            ResponseBitsText(
                Voxtal::XmlSchema::GetAttribute(last, u"xml:id", Voxtal::Namespaces::Defaults, u"")));
        // The submission inside shows that the cleared content came back and not just an empty
        // element.
        EXPECT_TRUE(Voxtal::XmlSchema::FindElement(last, u"voxtal:submission", Voxtal::Namespaces::Defaults));
        boost::shared_ptr<Voxtal::XmlDocument> held;
        // The map entry must hold the submissions as well, and not the <held/> placeholder it had
        // before the clearing.
        ASSERT_TRUE(xml->GetSubmissionsMap()->Lookup(CAtlString(L"submissions.assessment.A"), held));
        EXPECT_TRUE(Voxtal::XmlSchema::FindElement(
            Voxtal::XmlSchema::DocumentElement(held), u"voxtal:submission", Voxtal::Namespaces::Defaults));
        EXPECT_TRUE(bit.Redo());
        EXPECT_EQ(afterClearing, State());
    }
    // Two turns of two successful replays raise the event four times, with the same type number
    // for both directions.
    EXPECT_EQ((std::vector<int> { 79, 79, 79, 79 }), lesson.replayed);
    std::set<CAtlString> guids;
    bit.GetPageGuids(guids);
    EXPECT_TRUE(guids.empty());
}

TEST_F(ResponseClearedResultsBitTest, MissingAssessmentOrSubmissionsChangesNothing)
{
    struct Row {
        const char* name;
        const wchar_t* assessment;
        const char16_t* text; // null: the cleared submissions
        // False means just that Undo is not tried in that row; true means it must fail and change
        // nothing.
        bool undoFails;
    } const rows[] = {
        // Redo finds no submissions element left after the clearing.
        { "AlreadyCleared", L"assessment.A", nullptr, false },
        { "NoSubmissions", L"assessment.B", nullptr, false },
        { "NoAssessment", L"assessment.none", nullptr, true },
        { "TextNotXml", L"assessment.A", u"<voxtal:submissions", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Restores the cleared state for this row, in addition to the call the test framework has
        // already made for the test.
        SetUp();
        CUndoOQVClearResults bit(lesson.document.get(), CAtlString(row.assessment),
            row.text ? CAtlString(Voxtal::StringBuffer(row.text)) : cleared);
        // The lesson is shared by the rows, so announcements are counted from here for each of
        // them.
        lesson.replayed.clear();
        // Fails in all four rows: assessment.A has lost its submissions, assessment.B never had
        // any, and assessment.none does not exist. The unfinished tag in TextNotXml matters for
        // Undo, which has to parse the text before it can put it back.
        EXPECT_FALSE(bit.Redo());
        EXPECT_EQ(afterClearing, State());
        if (row.undoFails) {
            EXPECT_FALSE(bit.Undo());
            EXPECT_EQ(afterClearing, State());
        }
        EXPECT_TRUE(lesson.replayed.empty());
    }
}

} // namespace
