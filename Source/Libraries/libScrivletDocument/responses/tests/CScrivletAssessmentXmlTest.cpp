// The gradebook keeper: flags, loading, look-ups, presentation documents,
// appending and replacing assessments, upkeep, and the files it writes.

#include "CScrivletAssessmentXml.h"

#include "Assessment/AssessmentManager.h"
#include "Assessment/IAssessmentManager.h"
#include "CScrivletDocument.h"
#include "IDocumentUIState.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "ITempFileManager.h"
#include "MakeTestLesson.h"
#include "PrivateDirectory.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlSchema.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <xercesc/dom/DOMElement.hpp>

namespace {

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;

// Drives a CScrivletAssessmentXml and compares the XML documents, map counts and files it leaves
// with fixed expectations. Most tests load the one-assessment text built by GradebookXmlText into
// the fixture's keeper, act on it, then read the outcome back as a string of ids or as printed
// UTF-8. Tests that need pages make a test lesson and use the keeper that lesson hands out through
// GetXml(). File tests write into the fixture's temporary directory, while the reset test compares
// listings of the private scratch folder before and after. Failing writes are forced by lowering
// the process's file size limit for the length of a scope.
const char16_t* const kGradebookXmlNs = u"http://orvan.example/2008/voxtal/";

// One assessment for the title page "page.title": a supported question, an
// unsupported one and one marked "False", each with its presentation.
std::u16string GradebookXmlText(const std::u16string& titleUrn = u"urn:com.orvanco.scrivlet:page.title")
{
    // The three voxtal:supported values differ on purpose: empty, "false" and "False", of which
    // only the exact lower-case "false" marks a question for removal. The title URN is spliced in
    // as it stands, so an argument must already be fit for an XML attribute value. The ids are
    // fixed because tests look them up, for example "assessment.A" as the map key
    // "submissions.assessment.A".
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           u"<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" xml:id=\"gradebook\">"
           u"<voxtal:assessment xml:id=\"assessment.A\" voxtal:resourceid=\""
        + titleUrn
        + u"\">"
          u"<voxtal:questions>"
          u"<voxtal:question voxtal:resourceid=\"urn:com.orvanco.scrivlet:page.one\" xml:id=\"question.1\" "
          u"voxtal:supported=\"\"/>"
          u"<voxtal:question voxtal:resourceid=\"urn:com.orvanco.scrivlet:page.two\" xml:id=\"question.2\" "
          u"voxtal:supported=\"false\"/>"
          u"<voxtal:question voxtal:resourceid=\"urn:com.orvanco.scrivlet:page.three\" xml:id=\"question.3\" "
          u"voxtal:supported=\"False\"/>"
          u"</voxtal:questions>"
          u"<voxtal:presentations voxtal:mimetype=\"text/plain\">"
          u"<voxtal:presentation voxtal:resourceid=\"urn:com.orvanco.scrivlet:page.one\"/>"
          u"<voxtal:presentation voxtal:resourceid=\"urn:com.orvanco.scrivlet:page.two\"/>"
          u"<voxtal:presentation voxtal:resourceid=\"urn:com.orvanco.scrivlet:page.three\"/>"
          u"</voxtal:presentations>"
          u"<voxtal:submissions xml:id=\"submissions.assessment.A\"/>"
          u"</voxtal:assessment></voxtal:gradebook>";
}

// Builds the string from the buffer's own length instead of looking for a terminator. A buffer
// that tests false gives an empty string, so a document that prints as nothing can still be
// compared.
std::string GradebookXmlPrint(const boost::shared_ptr<Voxtal::XmlDocument>& doc)
{
    const Voxtal::ByteBuffer bytes = XmlSchema::PrintDocUTF8(doc, false);
    return bytes ? std::string(static_cast<const char*>(bytes), *bytes.Length) : std::string();
}

// Null reads as an empty string, which lets failure messages print the null cases and makes an
// expected "" cover both a null and an empty result.
std::string GradebookXmlUtf8(const char16_t* text)
{
    return QString::fromUtf16(text ? text : u"").toStdString();
}

// The "xml:id" of every element with the local name, in document order.
std::string GradebookXmlIds(const boost::shared_ptr<Voxtal::XmlDocument>& doc, const char16_t* name)
{
    // The loop ends at the first null entry, so it relies on the list answering null past its last
    // element. Each id is followed by a space: two assessments read "assessment.A assessment.B ",
    // and an element without an id would still add a lone space.
    std::string ids;
    const Voxtal::XmlElementList found
        = XmlSchema::GetElementsByTagName(XmlSchema::DocumentElement(doc), name, kGradebookXmlNs);
    for (int i = 0; found[i]; ++i)
        ids += GradebookXmlUtf8(XmlSchema::GetAttribute(found[i], u"id", Voxtal::Namespaces::Uri::Xml, u""))
            + " ";
    return ids;
}

// Files named like the gradebook's scratch file in the private folder.
QStringList GradebookXmlScratchFiles()
{
    // QDir lists by name unless told otherwise, so two listings of an unchanged folder are equal
    // and can be compared directly. Only names are compared, not sizes or contents.
    const std::string folder = PrivateTemporaryDirectory();
    // Hidden too: a half-written sibling must not stay behind either.
    return QDir(QString::fromStdString(folder))
        .entryList(QStringList() << "*Gradebook*", QDir::Files | QDir::Hidden | QDir::System);
}

// Writes cut at a few bytes; SIGXFSZ ignored so a cut write fails instead of
// ending the run. Works as root too: the limit binds every user.
class GradebookXmlFileSizeLimit {
public:
    // Both the limit and the signal disposition belong to the whole process, so other threads and
    // any regular file written meanwhile are affected too. Keep the object in a narrow block
    // around the one call that has to fail.
    explicit GradebookXmlFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The signal is ignored before the limit drops. In the other order a write in between
        // could still end the process.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Starting from the saved values keeps the hard limit as it was. Only the soft limit is
        // lowered, and a process without privileges may raise that again up to the hard one.
        rlimit cut = m_old;
        cut.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cut);
    }
    // Undoes the constructor in reverse: the limit goes back up first, so the low limit is not in
    // force while the old signal handling is active.
    ~GradebookXmlFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // Soft and hard limits as found by the constructor; the destructor writes both back.
    rlimit m_old {};
    // The SIGXFSZ handling that was in place before, as returned by std::signal.
    void (*m_handler)(int) = nullptr;
};

// GoogleTest builds a new fixture for every test, so each one starts with a keeper that holds no
// gradebook and with a temporary directory of its own, which Qt removes when the fixture goes.
class CScrivletAssessmentXmlTest : public ::testing::Test {
protected:
    CScrivletAssessmentXmlTest()
        : manager(AssessmentManagerFactory::createAssessmentManager())
        , keeper(manager)
    {
    }
    // Replaces whatever the keeper holds, so tests call it again to return to the known text. The
    // second check is needed because loadXmlFromString also answers true for text that does not
    // parse; only the root element shows that a document is there. A failed ASSERT leaves this
    // helper but not the calling test.
    void Load(const std::u16string& text = GradebookXmlText())
    {
        ASSERT_TRUE(keeper.loadXmlFromString(text.c_str()));
        ASSERT_TRUE(XmlSchema::DocumentElement(keeper.getMultiAssessmentXmlDoc()));
    }
    // Declared before keeper because members are initialised in declaration order and the keeper's
    // constructor is given this pointer.
    boost::shared_ptr<IAssessmentManager> manager;
    CScrivletAssessmentXml keeper;
    QTemporaryDir dir;
};

// Loading leaves the flag alone: it is still false after Load, and then follows setDirty and
// clearDirty.
TEST_F(CScrivletAssessmentXmlTest, DirtyFlagIsOnlyChangedByItsCallers)
{
    EXPECT_FALSE(keeper.isDirty());
    Load();
    EXPECT_FALSE(keeper.isDirty());
    keeper.setDirty();
    EXPECT_TRUE(keeper.isDirty());
    keeper.clearDirty();
    EXPECT_FALSE(keeper.isDirty());
}

// A failed load does not keep the former gradebook: afterwards there is no root element. An empty
// path is the exception and leaves the loaded document in place.
TEST_F(CScrivletAssessmentXmlTest, UnreadableOrMalformedGradebooksLeaveNoDocument)
{
    const QString malformed = dir.filePath("malformed.xml");
    QFile file(malformed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\"><unclosed>");
    file.close();
    // Three ways to fail: a file whose elements are not closed, a path where nothing exists, and a
    // directory in place of a file.
    const CAtlString paths[] = { CAtlString(malformed.toStdWString().c_str()),
        CAtlString(dir.filePath("missing.xml").toStdWString().c_str()),
        CAtlString(dir.path().toStdWString().c_str()) };
    for (const CAtlString& path : paths) {
        // Reloaded on every turn, since the path before has just emptied the keeper. Without it a
        // later path would pass even if its load did nothing.
        Load();
        EXPECT_NO_THROW(keeper.loadXmlFromFile(path));
        EXPECT_FALSE(XmlSchema::DocumentElement(keeper.getMultiAssessmentXmlDoc()));
    }
    Load();
    // The return value is true even for this unfinished tag, so it cannot be used to tell whether
    // the text parsed.
    EXPECT_TRUE(keeper.loadXmlFromString(u"<voxtal:gradebook"));
    EXPECT_FALSE(XmlSchema::DocumentElement(keeper.getMultiAssessmentXmlDoc()));

    // An empty path is no lesson file: the gradebook stays.
    Load();
    keeper.loadXmlFromFile(CAtlString());
    EXPECT_TRUE(XmlSchema::DocumentElement(keeper.getMultiAssessmentXmlDoc()));
}

TEST_F(CScrivletAssessmentXmlTest, LoadingFromAFileEmptiesTheSubmissionsMap)
{
    Load();
    const QString path = dir.filePath("assessment.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written as UTF-8 to agree with the encoding named in the text's own XML declaration.
    file.write(QString::fromStdU16String(GradebookXmlText()).toUtf8());
    file.close();
    // The entry is added after Load and directly before the file is read, so the zero count below
    // can only come from loadXmlFromFile.
    keeper.GetSubmissionsMap()->SetAt(CAtlString(L"submissions.assessment.A"), XmlSchema::NewDoc(u"<a/>"));
    keeper.loadXmlFromFile(CAtlString(path.toStdWString().c_str()));
    EXPECT_EQ("assessment.A ", GradebookXmlIds(keeper.getMultiAssessmentXmlDoc(), u"assessment"));
    EXPECT_EQ(0u, keeper.GetSubmissionsMap()->GetCount());
}

// The second argument is a list of answers parted by spaces, and the first has to equal one item
// of it, case included. With "a b", the answer "b" matches, while "B", "ab" and the whole "a b" do
// not. An empty answer, an empty list and a null list all give false.
TEST_F(CScrivletAssessmentXmlTest, IsCorrectMatchesOneWholeAnswerExactly)
{
    const struct {
        const char16_t* answer;
        const char16_t* correct;
        bool expected;
    } cases[] = {
        { u"b", u"a b", true },
        { u"a", u"a", true },
        { u"B", u"a b", false },
        { u"b", u"", false },
        { u"b", nullptr, false },
        { u"", u"a b", false },
        { u"a b", u"a b", false },
        { u"ab", u"a b", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CScrivletAssessmentXml::isCorrect(c.answer, c.correct))
            << GradebookXmlUtf8(c.answer) << " in " << GradebookXmlUtf8(c.correct);
}

// The map key is "submissions." followed by the assessment id, so asking for "assessment.A" finds
// the entry stored under "submissions.assessment.A".
TEST_F(CScrivletAssessmentXmlTest, SubmissionsAreLookedUpByTheirElementId)
{
    const boost::shared_ptr<Voxtal::XmlDocument> held = XmlSchema::NewDoc(u"<held/>");
    keeper.GetSubmissionsMap()->SetAt(CAtlString(L"submissions.assessment.A"), held);
    // Comparing the pointers shows that the stored document itself comes back and not a copy, so a
    // change made through the result would show in the map.
    EXPECT_EQ(held, keeper.getSubmissions(u"assessment.A"));
    // An empty, unknown or null id gives a document that exists but has no root element. Callers
    // therefore have to test the root, not the pointer. The cast gives the null the same type as
    // the literals, which the braced list needs.
    for (const char16_t* id : { u"", u"assessment.B", static_cast<const char16_t*>(nullptr) }) {
        const boost::shared_ptr<Voxtal::XmlDocument> found = keeper.getSubmissions(id);
        ASSERT_TRUE(found) << GradebookXmlUtf8(id);
        EXPECT_FALSE(XmlSchema::DocumentElement(found));
    }
    keeper.clearSubmissionsMap();
    EXPECT_EQ(0u, keeper.GetSubmissionsMap()->GetCount());
}

// The page is named without its URN prefix: "page.one" finds the question whose resourceid ends in
// it after "urn:com.orvanco.scrivlet:". Both look-ups stay within the named assessment, so
// "question.2" is not found under "assessment.B" although the gradebook holds it.
TEST_F(CScrivletAssessmentXmlTest, QuestionLookUpsSearchTheNamedAssessment)
{
    Load();
    EXPECT_EQ("question.1", GradebookXmlUtf8(keeper.getQuestionId(u"page.one", u"assessment.A")));
    EXPECT_EQ("", GradebookXmlUtf8(keeper.getQuestionId(u"page.none", u"assessment.A")));
    EXPECT_EQ("", GradebookXmlUtf8(keeper.getQuestionId(u"page.one", u"assessment.B")));
    EXPECT_TRUE(keeper.isQuestionXmlIdFound(u"assessment.A", u"question.2"));
    EXPECT_FALSE(keeper.isQuestionXmlIdFound(u"assessment.A", u"question.9"));
    EXPECT_FALSE(keeper.isQuestionXmlIdFound(u"assessment.B", u"question.2"));
}

// No gradebook is loaded first: the node does not depend on one. It is a submissions element with
// a fixed id and no children.
TEST_F(CScrivletAssessmentXmlTest, DummySubmissionNodeNamesThePlaceholder)
{
    const boost::shared_ptr<Voxtal::XmlDocument> node = keeper.getDummySubmissionNode();
    xercesc::DOMElement* root = XmlSchema::DocumentElement(node);
    ASSERT_TRUE(root);
    EXPECT_EQ("submissions", GradebookXmlUtf8(root->getLocalName()));
    EXPECT_EQ("submissions.assessment.543",
        GradebookXmlUtf8(XmlSchema::GetAttribute(root, u"id", Voxtal::Namespaces::Uri::Xml, u"")));
    EXPECT_FALSE(XmlSchema::FirstChildElement(root));
}

// The call answers S_OK with a gradebook loaded and yet creates no file, so S_OK is no sign here
// that anything reached the disk.
TEST_F(CScrivletAssessmentXmlTest, SerializingTheGradebookWritesNothing)
{
    Load();
    const QString path = dir.filePath("assessment.xml");
    EXPECT_EQ(S_OK, keeper.serializeXmlToFile(CAtlString(path.toStdWString().c_str())));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(CScrivletAssessmentXmlTest, UnsupportedQuestionsGoWithTheirPresentations)
{
    Load();
    // The pointer refers to the keeper's own document and the removal works on it in place; the
    // checks below read the same document again.
    boost::shared_ptr<Voxtal::XmlDocument> target = keeper.getMultiAssessmentXmlDoc();
    EXPECT_TRUE(keeper.RemoveUnsupportedQuestionsFromXml(target));
    EXPECT_EQ("question.1 question.3 ", GradebookXmlIds(target, u"question"));
    const std::string printed = GradebookXmlPrint(target);
    // The question's presentation carries only the page URN and no id, so the printed text is
    // searched. No "page.two" at all means that both entries went; "page.three" stays because
    // "False" is not the exact value.
    EXPECT_EQ(std::string::npos, printed.find("page.two")) << printed;
    EXPECT_NE(std::string::npos, printed.find("page.three")) << printed;
}

// The count is the number of empty entries to add, each as a question and as a presentation: 2
// turns 3 and 3 into 5 and 5. Zero and negative counts add nothing. The work is done on the
// document passed in, so the keeper needs no gradebook.
TEST_F(CScrivletAssessmentXmlTest, MergeAppendsEmptyEntriesToTheFirstAssessment)
{
    const struct {
        int count;
        int questions;
        int presentations;
    } cases[] = { { 0, 3, 3 }, { -1, 3, 3 }, { 2, 5, 5 } };
    for (const auto& c : cases) {
        const boost::shared_ptr<Voxtal::XmlDocument> target = XmlSchema::NewDoc(GradebookXmlText().c_str());
        keeper.mergeAssessmentXmls(target, c.count);
        xercesc::DOMElement* root = XmlSchema::DocumentElement(target);
        int questions = 0;
        int presentations = 0;
        // The counter is also the index: the loop steps until the list answers null, which leaves
        // the number of elements in it.
        for (Voxtal::XmlElementList list
             = XmlSchema::GetElementsByTagName(root, u"question", kGradebookXmlNs);
             list[questions];)
            ++questions;
        for (Voxtal::XmlElementList list
             = XmlSchema::GetElementsByTagName(root, u"presentation", kGradebookXmlNs);
             list[presentations];)
            ++presentations;
        EXPECT_EQ(c.questions, questions) << c.count;
        EXPECT_EQ(c.presentations, presentations) << c.count;
    }
    // This assessment has neither a questions nor a presentations element, so there is nowhere to
    // add entries, and the document has to print exactly as before.
    const boost::shared_ptr<Voxtal::XmlDocument> bare = XmlSchema::NewDoc(
        u"<voxtal:gradebook "
        u"xmlns:voxtal=\"http://orvan.example/2008/voxtal/\"><voxtal:assessment/></voxtal:gradebook>");
    const std::string before = GradebookXmlPrint(bare);
    keeper.mergeAssessmentXmls(bare, 2);
    EXPECT_EQ(before, GradebookXmlPrint(bare));
}

// In appendAssessment the last flag skips the call altogether, and the one before it chooses plain
// appending when true. No lesson is needed for either, hence the empty pointer. The test goes
// through skipping, starting a gradebook, appending to one, and falling back on the kept copy.
TEST_F(CScrivletAssessmentXmlTest, AppendingSkipsAppendsOrStartsTheGradebook)
{
    const boost::shared_ptr<Voxtal::XmlDocument> second
        = XmlSchema::NewDoc(GradebookXmlText(u"urn:com.orvanco.scrivlet:page.other").c_str());
    // Both texts come from the same builder, so the second assessment gets another id; otherwise
    // the id lists below could not tell the two apart.
    XmlSchema::SetAttribute(XmlSchema::FirstChildElement(XmlSchema::DocumentElement(second)), u"xml:id",
        Voxtal::Namespaces::Uri::Xml, u"assessment.B");
    boost::shared_ptr<Voxtal::XmlDocument> source = second;

    // Skipping changes nothing, whatever the other arguments.
    keeper.appendAssessment({}, source, true, true);
    // The source is valid here, so the missing gradebook is due to the skip flag alone.
    EXPECT_FALSE(keeper.getMultiAssessmentXmlDoc());

    // No gradebook yet: a copy of the whole source becomes it.
    keeper.appendAssessment({}, source, true, false);
    EXPECT_EQ("assessment.B ", GradebookXmlIds(keeper.getMultiAssessmentXmlDoc(), u"assessment"));
    // A different pointer shows that the gradebook is a copy, so later changes to it do not reach
    // the caller's source.
    EXPECT_NE(second, keeper.getMultiAssessmentXmlDoc());

    Load();
    keeper.appendAssessment({}, source, true, false);
    EXPECT_EQ(
        "assessment.A assessment.B ", GradebookXmlIds(keeper.getMultiAssessmentXmlDoc(), u"assessment"));

    // Without a source the kept copy is appended.
    Load();
    boost::shared_ptr<Voxtal::XmlDocument> kept = second;
    // A null source makes appendAssessment use the document handed over here; the result is the
    // same as passing that document directly.
    keeper.keepACopyOfThisAssessment(kept);
    boost::shared_ptr<Voxtal::XmlDocument> none;
    keeper.appendAssessment({}, none, true, false);
    EXPECT_EQ(
        "assessment.A assessment.B ", GradebookXmlIds(keeper.getMultiAssessmentXmlDoc(), u"assessment"));
}

// With the append flag false, an assessment whose resourceid is the title page's URN is removed
// together with its submissions entry before the new one is added. Here the new lesson's first
// page takes the role of the title page.
TEST_F(CScrivletAssessmentXmlTest, ReplacingDropsTheTitlePagesAssessmentAndItsSubmissions)
{
    const boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeNewTestLesson();
    ASSERT_TRUE(lesson);
    CScrivletAssessmentXml& own = *lesson->GetXml();
    const boost::shared_ptr<IScrivPageModel> page = lesson->GetPageListModel()->GetPageModel(0u);
    ASSERT_TRUE(page);
    // Without a title page in front, the current page names the assessment.
    lesson->GetDocUIState()->SetCurrentPage(page->GetUniquePageID(), false, false);
    // Copied into a string of its own because the StringBuffer is a temporary that is gone at the
    // end of this statement.
    const std::u16string urn = static_cast<const char16_t*>(StringBuffer(page->GetPageUrn()));

    const boost::shared_ptr<Voxtal::XmlDocument> replacement
        = XmlSchema::NewDoc(GradebookXmlText(urn).c_str());
    XmlSchema::SetAttribute(XmlSchema::FirstChildElement(XmlSchema::DocumentElement(replacement)), u"xml:id",
        Voxtal::Namespaces::Uri::Xml, u"assessment.B");

    // When the loaded assessment carries the page's URN, A is dropped, only B remains and the map
    // is empty. When it belongs to another page, A stays in front of B and its submissions entry
    // survives, so the count is 1.
    const struct {
        std::u16string titleUrn;
        std::string after;
        size_t submissionsLeft;
    } cases[] = {
        { urn, "assessment.B ", 0u },
        { u"urn:com.orvanco.scrivlet:page.elsewhere", "assessment.A assessment.B ", 1u },
    };
    for (const auto& c : cases) {
        // Gradebook and map are set up anew for each case, as the case before has already put
        // assessment B into the gradebook.
        ASSERT_TRUE(own.loadXmlFromString(GradebookXmlText(c.titleUrn).c_str()));
        own.GetSubmissionsMap()->SetAt(CAtlString(L"submissions.assessment.A"), XmlSchema::NewDoc(u"<s/>"));
        boost::shared_ptr<Voxtal::XmlDocument> source = replacement;
        own.appendAssessment(lesson, source, false, false);
        EXPECT_EQ(c.after, GradebookXmlIds(own.getMultiAssessmentXmlDoc(), u"assessment"));
        EXPECT_EQ(c.submissionsLeft, own.GetSubmissionsMap()->GetCount());
    }
}

TEST_F(CScrivletAssessmentXmlTest, PageLookUpsAnswerEmptyForMissingPagesAndObjects)
{
    const boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeNewTestLesson();
    ASSERT_TRUE(lesson);
    CScrivletAssessmentXml& own = *lesson->GetXml();
    const boost::shared_ptr<IScrivPageModel> page = lesson->GetPageListModel()->GetPageModel(0u);
    ASSERT_TRUE(page);
    const PAGE_ID id = page->GetUniquePageID();
    const StringBuffer urn(page->GetPageUrn());

    // An index past the page's objects is answered, not thrown.
    for (int index : { -1, 0, 7 }) {
        // Starts as "x" so that the empty string checked below must have been assigned by the
        // call.
        StringBuffer points(u"x");
        EXPECT_NO_THROW(points = own.getQuestionPoints(page, index)) << index;
        EXPECT_EQ("", GradebookXmlUtf8(points)) << index;
    }

    // With an empty list the answer depends on the URN alone: true when it is the page's own,
    // false for another.
    Voxtal::XmlElementList none;
    EXPECT_TRUE(own.hasQuestionBeenRun(lesson, none, id, urn));
    EXPECT_FALSE(own.hasQuestionBeenRun(lesson, none, id, u"urn:com.orvanco.scrivlet:other"));
    const boost::shared_ptr<Voxtal::XmlDocument> run = XmlSchema::NewDoc(
        (u"<voxtal:q xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" voxtal:resourceid=\""
            + std::u16string(static_cast<const char16_t*>(urn)) + u"\"/>")
            .c_str());
    Voxtal::XmlElementList elements;
    // The list is given an element that belongs to run, so run stays in scope while the list is
    // used. Its resourceid is the page's URN, which is enough for true although the URN passed in
    // is a different one.
    elements.Add(XmlSchema::DocumentElement(run));
    EXPECT_TRUE(own.hasQuestionBeenRun(lesson, elements, id, u"urn:com.orvanco.scrivlet:other"));
    // An id that names no page gives false even though both the list and the URN would match the
    // real page.
    EXPECT_FALSE(own.hasQuestionBeenRun(lesson, elements, PAGE_ID(CAtlString(L"no.such.page")), urn));

    // Without an assessment id of the page there is nothing to copy: the
    // page-to-assessment map holds another page only.
    lesson->updateMapAssessmentId(u"another.page", u"another.assessment");
    // The result is still a usable document: a gradebook root with its id and no assessment
    // inside. A caller has to look for a child element, not for a null document.
    const boost::shared_ptr<Voxtal::XmlDocument> copy = own.getAssessmentXml(lesson, id);
    xercesc::DOMElement* root = XmlSchema::DocumentElement(copy);
    ASSERT_TRUE(root);
    EXPECT_EQ("gradebook",
        GradebookXmlUtf8(XmlSchema::GetAttribute(root, u"id", Voxtal::Namespaces::Uri::Xml, u"")));
    EXPECT_FALSE(XmlSchema::FirstChildElement(root));
}

// Covers the ways in which there is nothing to update: no gradebook, an empty annotation id, no
// lesson and no page. None may throw or alter the gradebook, and deleting may not create one.
TEST_F(CScrivletAssessmentXmlTest, ChoiceUpkeepWithoutGradebookOrAssessmentChangesNothing)
{
    const boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeNewTestLesson();
    ASSERT_TRUE(lesson);
    CScrivletAssessmentXml& own = *lesson->GetXml();
    const boost::shared_ptr<IScrivPageModel> page = lesson->GetPageListModel()->GetPageModel(0u);
    ASSERT_TRUE(page);
    EXPECT_NO_THROW(own.deleteAnnotation(ANNOTATION_ID(), page, lesson.get()));
    EXPECT_FALSE(own.getMultiAssessmentXmlDoc());
    ASSERT_TRUE(own.loadXmlFromString(GradebookXmlText().c_str()));
    // Printed once before the four calls; equal text afterwards shows that together they left no
    // trace.
    const std::string before = GradebookXmlPrint(own.getMultiAssessmentXmlDoc());
    own.addAnnotation(ANNOTATION_ID(), page->GetUniquePageID(), lesson);
    own.addAnnotation(ANNOTATION_ID(), page->GetUniquePageID(), {});
    own.deleteAnnotation(ANNOTATION_ID(), page, lesson.get());
    own.deleteAnnotation(ANNOTATION_ID(), {}, lesson.get());
    EXPECT_EQ(before, GradebookXmlPrint(own.getMultiAssessmentXmlDoc()));
}

TEST_F(CScrivletAssessmentXmlTest, PagePresentationDocuments)
{
    // Starts with other content to show that the header call puts a new root in its place: the
    // element returned is the root of out afterwards.
    boost::shared_ptr<Voxtal::XmlDocument> out = XmlSchema::NewDoc(u"<old/>");
    xercesc::DOMElement* root = keeper.CreatePageXmlHeader(out);
    ASSERT_TRUE(root);
    EXPECT_EQ(root, XmlSchema::DocumentElement(out));
    EXPECT_EQ("application/x-scrivlet-galleryitem",
        GradebookXmlUtf8(XmlSchema::GetAttribute(root, u"mimetype", kGradebookXmlNs, u"")));
    EXPECT_FALSE(XmlSchema::HasAttribute(root, u"targetfilesize", kGradebookXmlNs));
    // The first name is the file and the second the page; the call itself puts the URN prefix in
    // front of "page.one".
    keeper.AppendPageXmlBody(root, CAtlString(L"page1.galleryitem"), CAtlString(L"page.one"));
    const std::string printed = GradebookXmlPrint(out);
    EXPECT_NE(std::string::npos, printed.find("urn:com.orvanco.scrivlet:page.one")) << printed;
    EXPECT_NE(std::string::npos, printed.find("page1.galleryitem")) << printed;

    const boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeNewTestLesson();
    ASSERT_TRUE(lesson);
    // The overload that takes a lesson also accepts an empty pointer and creates the document. It
    // adds targetfilesize, which the overload without a lesson leaves out.
    boost::shared_ptr<Voxtal::XmlDocument> sized;
    root = lesson->GetXml()->CreatePageXmlHeader(lesson, sized);
    ASSERT_TRUE(root);
    // The fallback "-" keeps a missing attribute from being taken for a size.
    const std::string size
        = GradebookXmlUtf8(XmlSchema::GetAttribute(root, u"targetfilesize", kGradebookXmlNs, u"-"));
    EXPECT_EQ(std::to_string(lesson->GetTempFileManager()->GetSizeOfWorkingSet()), size);
}

TEST_F(CScrivletAssessmentXmlTest, ResetReadsTheGradebookBackThroughAPrivateFile)
{
    const QStringList before = GradebookXmlScratchFiles();
    // Without a gradebook a reset neither creates a document nor leaves a scratch file.
    keeper.resetGradebookXML();
    EXPECT_FALSE(keeper.getMultiAssessmentXmlDoc());
    EXPECT_EQ(before, GradebookXmlScratchFiles());

    Load();
    // Holding the old document keeps its address in use, so the pointer comparison after the reset
    // cannot be fooled by a new document at the same place.
    const boost::shared_ptr<Voxtal::XmlDocument> old = keeper.getMultiAssessmentXmlDoc();
    const std::string printed = GradebookXmlPrint(old);
    keeper.resetGradebookXML();
    EXPECT_NE(old, keeper.getMultiAssessmentXmlDoc());
    EXPECT_EQ(printed, GradebookXmlPrint(keeper.getMultiAssessmentXmlDoc()));
    EXPECT_EQ(before, GradebookXmlScratchFiles());

    // A write cut short keeps the lesson's gradebook.
    const boost::shared_ptr<Voxtal::XmlDocument> kept = keeper.getMultiAssessmentXmlDoc();
    {
        // The printed gradebook is far longer than 64 bytes, so the write has to fail part way.
        // The block restores the limit before the checks run.
        GradebookXmlFileSizeLimit limit(64);
        keeper.resetGradebookXML();
    }
    // The same pointer, not merely equal text: after a failed write the keeper still holds the
    // very document it had.
    EXPECT_EQ(kept, keeper.getMultiAssessmentXmlDoc());
    EXPECT_EQ(printed, GradebookXmlPrint(keeper.getMultiAssessmentXmlDoc()));
    EXPECT_EQ(before, GradebookXmlScratchFiles());
}

// Both keepers write their scratch files to the same private folder, so a shared file name would
// let one read the other's gradebook. Twenty resets on each side make an overlap likely. Each
// keeper is touched by one thread only until both are joined.
TEST_F(CScrivletAssessmentXmlTest, TwoLessonsResettingAtOnceKeepTheirOwnGradebooks)
{
    boost::shared_ptr<IAssessmentManager> otherManager = AssessmentManagerFactory::createAssessmentManager();
    CScrivletAssessmentXml other(otherManager);
    Load();
    ASSERT_TRUE(other.loadXmlFromString(GradebookXmlText(u"urn:com.orvanco.scrivlet:page.other").c_str()));
    const std::string mine = GradebookXmlPrint(keeper.getMultiAssessmentXmlDoc());
    const std::string theirs = GradebookXmlPrint(other.getMultiAssessmentXmlDoc());
    // The comparison at the end means something only if the two gradebooks differ to begin with.
    ASSERT_NE(mine, theirs);
    std::thread first([this] {
        for (int i = 0; i < 20; ++i)
            keeper.resetGradebookXML();
    });
    std::thread second([&other] {
        for (int i = 0; i < 20; ++i)
            other.resetGradebookXML();
    });
    first.join();
    second.join();
    EXPECT_EQ(mine, GradebookXmlPrint(keeper.getMultiAssessmentXmlDoc()));
    EXPECT_EQ(theirs, GradebookXmlPrint(other.getMultiAssessmentXmlDoc()));
}

TEST_F(CScrivletAssessmentXmlTest, SerializingAnElementReplacesTheFileOnlyWhenComplete)
{
    Load();
    // The pointer leads into the keeper's document, so the gradebook must not be reloaded or reset
    // while it is in use.
    xercesc::DOMElement* assessment
        = XmlSchema::FirstChildElement(XmlSchema::DocumentElement(keeper.getMultiAssessmentXmlDoc()));
    const QString path = dir.filePath("element.xml");
    const CAtlString target(path.toStdWString().c_str());

    ASSERT_TRUE(keeper.serializeXmlElement(assessment, target));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    EXPECT_FALSE(written.startsWith("<?xml"));
    // The element is parsed again on its own, and the questions are found by namespace, so the
    // written text has to carry the namespace declaration that stood on the gradebook root.
    const boost::shared_ptr<Voxtal::XmlDocument> back
        = XmlSchema::NewDoc(QString::fromUtf8(written).toStdU16String().c_str());
    EXPECT_EQ("assessment.A",
        GradebookXmlUtf8(XmlSchema::GetAttribute(
            XmlSchema::DocumentElement(back), u"id", Voxtal::Namespaces::Uri::Xml, u"")));
    EXPECT_EQ("question.1 question.2 question.3 ", GradebookXmlIds(back, u"question"));

    {
        // Sixteen bytes are too few for the element. The call reports false, and the file from the
        // first write must still be there byte for byte.
        GradebookXmlFileSizeLimit limit(16);
        EXPECT_FALSE(keeper.serializeXmlElement(assessment, target));
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(written, file.readAll());
    file.close();

    // An element that prints as nothing leaves an empty file.
    EXPECT_TRUE(keeper.serializeXmlElement(nullptr, target));
    EXPECT_EQ(0, QFile(path).size());
}

} // namespace
