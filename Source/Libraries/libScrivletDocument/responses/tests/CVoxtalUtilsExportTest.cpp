// The results export of a lesson: its text, values that need escaping read
// back by two XML readers, failed writes, thumbnails and question numbers.

#include "CVoxtalUtils.h"

#include "CQuestionAttributes.h"
#include "CScrivletAssessmentXml.h"
#include "CScrivletDocument.h"
#include "CScrivletRdf.h"
#include "CVoxtalUtilsResultsFixture.h"
#include "GermanProcessLocale.h"
#include "IORVANXMLWriter.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "Voxtal/SuiteFeatures.h"
#include "Voxtal/XmlElementList.h"
#include "XmlReadBack.h"
#include "tagSTUDENT.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

namespace {

// Writes cut at a few bytes; SIGXFSZ ignored so that a cut write fails
// instead of ending the run. Binds root too.
class ExportFileSizeLimit {
public:
    // Both the limit and the signal disposition belong to the whole process, so an object of this
    // type should live only around the call whose writes are to fail. While it lives, a write that
    // would grow a file past the given number of bytes fails with an error.
    explicit ExportFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The signal is ignored before the limit is lowered. By default SIGXFSZ ends the process,
        // so in the opposite order an oversized write in between would kill the run.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Copying the old limits keeps the hard limit as it was and lowers only the soft one. A
        // process may raise its soft limit again up to the hard one, which the destructor relies
        // on.
        rlimit cut = m_old;
        cut.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cut);
    }
    // Undoes the constructor in reverse: first the limit goes back, then the handler, so the low
    // limit is never in force together with the default, fatal handling of the signal.
    ~ExportFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    // The limits as the constructor found them. Like the handler below, they are held only to be
    // put back.
    rlimit m_old {};
    void (*m_handler)(int) = nullptr;
};

// Turns a folder and a file name into a Qt path, since the code under test takes a
// COrvanDirectoryPath while the checks use QFile and QDir. The tests pass an empty name to get the
// folder itself for a listing.
QString ExportTestPath(const COrvanDirectoryPath& folder, const char* name)
{
    const CAtlString path = folder.CreateFilePath(CAtlString(name)).GetFilePathString();
    return QString::fromWCharArray(path.GetString(), path.GetLength());
}

// Reads the raw bytes, with no translation of line ends. A file that cannot be opened gives
// "(none)" rather than an empty string, so a missing export and an empty one show up differently
// in a failed comparison.
std::string ExportTestRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "(none)";
    return file.readAll().toStdString();
}

// Every student of a1 as the gradebook fixture has them, then an empty
// student, as no answers and an empty key in a block without title.
const std::string ExportTestGolden
    = R"(<voxtalexport><resultsblock name="Unit test">)"
      R"(<student id="ann" name="Ann Lee" number="7" assessmentflags="1">)"
      R"(<response number="1" answer="B" rawanswer="2" correct="true"/>)"
      R"(<response number="2" answer="A,C" rawanswer="1 3" correct="false"/>)"
      R"(<response number="3" answer="2.5" rawanswer="2.5" correct="true"/></student>)"
      R"(<student id="anon" name="" number="" assessmentflags="1">)"
      R"(<response number="1" answer="" rawanswer="" correct=""/>)"
      R"(<response number="2" answer="" rawanswer="" correct=""/>)"
      R"(<response number="3" answer="" rawanswer="" correct=""/></student>)"
      R"(<student id="smith" name=" Smith" number="3" assessmentflags="0">)"
      R"(<response number="1" answer="" rawanswer="" correct=""/>)"
      R"(<response number="2" answer="" rawanswer="" correct=""/>)"
      R"(<response number="3" answer="" rawanswer="" correct=""/></student>)"
      R"(<student id="dup" name="Di Up" number="" assessmentflags="0">)"
      R"(<response number="1" answer="A" rawanswer="1" correct=""/>)"
      R"(<response number="1" answer="C" rawanswer="3" correct=""/>)"
      R"(<response number="2" answer="" rawanswer="" correct=""/>)"
      R"(<response number="2" answer="" rawanswer="" correct=""/>)"
      R"(<response number="3" answer="" rawanswer="" correct=""/>)"
      R"(<response number="3" answer="-5" rawanswer="-5" correct=""/></student>)"
      R"(<answerkey>)"
      R"(<answer number="1" format="choice" rawanswer="2" answer="B" points="1.5"><![CDATA[Pick one]]></answer>)"
      R"(<answer number="2" format="selection" rawanswer="1 2" answer="A,B" points=""><![CDATA[]]></answer>)"
      R"(<answer number="3" format="decimal" rawanswer="2.5" answer="2.5" points="2"><![CDATA[]]></answer>)"
      R"(</answerkey></resultsblock>)"
      R"(<resultsblock name="Instant Question"><student id="solo" name="So Lo" number="1" assessmentflags="0"/>)"
      R"(<answerkey/></resultsblock></voxtalexport>)";

// Gives each test its own lesson and output folder. A test usually calls LoadResults, edits the
// loaded documents if it needs to, and then calls Export, which runs the real export and returns
// the text of the file. Edits have to come before Export, since that text is not refreshed
// afterwards.
class CVoxtalUtilsExportTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests use the lesson
    // without checking it again.
    void SetUp() override
    {
        lesson = mosaiq::test::MakeNewTestLesson();
        ASSERT_TRUE(lesson);
        folder = mosaiq::test::MakeTestLessonFolder();
    }
    // The language is set through a static call and not on the lesson, so it outlives the fixture.
    // The golden test ends on 1036, which would otherwise carry over into the next test in the
    // same process.
    void TearDown() override { Voxtal::SuiteFeatures::UpdateKQ3Language(1033); }

    // The fixture's gradebook, its graph, the submissions of a1 and one
    // student without answers for the assessment without title.
    void LoadResults()
    {
        // An ASSERT in this helper leaves only the helper. The calling test goes on, already
        // marked as failed.
        CScrivletAssessmentXml& keeper = *lesson->GetXml();
        ASSERT_TRUE(keeper.loadXmlFromString(Voxtal::StringBuffer(ResultsFixtureGradebook)));
        const auto* bytes = reinterpret_cast<const unsigned char*>(ResultsFixtureRdf);
        // The length comes from strlen, so the terminating zero is not handed over as part of the
        // RDF.
        ASSERT_TRUE(lesson->GetRdf()->getMasterGraph()->Add(
            Voxtal::ByteBuffer(bytes, 0, int(std::strlen(ResultsFixtureRdf)))));
        // The member and the map entry share one document. A test can therefore change a student
        // through submissions after loading, and the next export sees the change without another
        // SetAt.
        submissions = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(ResultsFixtureSubmissions));
        keeper.GetSubmissionsMap()->SetAt(CAtlString(L"submissions.a1"), submissions);
        // The key is "submissions." followed by the assessment's id, as for a1 above. The one
        // student here has no response elements, which is why the last block of the golden text
        // shows an empty student element.
        keeper.GetSubmissionsMap()->SetAt(CAtlString(L"submissions.quick"),
            Voxtal::XmlSchema::NewDoc(
                u"<voxtal:submissions xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" "
                u"xmlns:vCard=\"http://www.w3.org/2001/vcard-rdf/3.0#\"><voxtal:submission "
                u"voxtal:studentid=\"solo\" "
                u"vCard:Given=\"So\" vCard:Family=\"Lo\" voxtal:number=\"1\"/></voxtal:submissions>"));
    }

    // Writes results.xml into the fixture's folder and reads it back. Calls in one test share that
    // file, so each result has to be compared or kept as the returned string before the next call.
    std::string Export(bool formatNumbers)
    {
        CVoxtalUtils::MakeResultsForExport(folder, lesson, 0, formatNumbers);
        return ExportTestRead(ExportTestPath(folder, "results.xml"));
    }

    // Declared first, so it is constructed before the lesson and the XML documents below and
    // destroyed after them. Keep it at the top.
    Voxtal::Globals globals;
    boost::shared_ptr<CScrivletDocument> lesson;
    COrvanDirectoryPath folder;
    // The submissions of a1, the same object that the keeper's map holds. Null until LoadResults
    // has run.
    boost::shared_ptr<Voxtal::XmlDocument> submissions;
};

// Replaces the first occurrence only. A pattern that is not found fails the test, because
// otherwise a change to the golden text could leave the derived text equal to it and the comma
// cases would check nothing.
std::string ExportTestReplace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Derives the expected texts from the one golden text by small replacements, so a change of layout
// needs an edit in one place only. Each of the four cases is exported once plainly and once more
// under a German process locale where there is one.
TEST_F(CVoxtalUtilsExportTest, GoldenWithAndWithoutNumberFormatting)
{
    LoadResults();
    ASSERT_TRUE(Voxtal::SuiteFeatures::SetMode(8));
    // Numeric answers and points take the decimal comma only when asked
    // and the edition uses it; choice and selection answers never do.
    std::string comma = ExportTestReplace(ExportTestGolden,
        R"(<response number="3" answer="2.5" rawanswer="2.5" correct="true"/>)",
        R"(<response number="3" answer="2,5" rawanswer="2,5" correct="true"/>)");
    // Only the 1.5 points of question 1 are affected. The 2 points of question 3 have no decimals,
    // and the empty points of question 2 stay empty.
    comma = ExportTestReplace(comma, R"(points="1.5")", R"(points="1,5")");
    // The key's display answer follows the edition in any case.
    const char* const keyAnswer = R"(rawanswer="2.5" answer="2.5" points="2")";
    // Only the display answer changes here. The key's rawanswer keeps 2.5 even with formatting on,
    // unlike the student's rawanswer above, which becomes 2,5.
    const char* const keyAnswerComma = R"(rawanswer="2.5" answer="2,5" points="2")";
    const std::string commaKeyOnly = ExportTestReplace(ExportTestGolden, keyAnswer, keyAnswerComma);
    comma = ExportTestReplace(comma, keyAnswer, keyAnswerComma);
    // The expected texts are held by reference, so they must be named strings that outlive the
    // loop, not temporaries.
    const struct {
        int language;
        bool format;
        const std::string& expected;
    } cases[] = {
        { 1033, false, ExportTestGolden },
        { 1033, true, ExportTestGolden },
        { 1036, false, commaKeyOnly },
        { 1036, true, comma },
    };
    for (const auto& c : cases) {
        Voxtal::SuiteFeatures::UpdateKQ3Language(c.language);
        EXPECT_EQ(c.expected, Export(c.format)) << c.language << " " << c.format;
        // The process's own locale plays no part.
        GermanProcessLocale german(GermanProcessLocale::CppGlobal);
        // Without a German locale on the machine the second export is skipped and does not fail.
        // With it, a number written through the process locale would turn 2.5 into 2,5 and break
        // the 1033 cases.
        if (german.available()) {
            EXPECT_EQ(c.expected, Export(c.format)) << c.language << " " << c.format << " de_DE";
        }
    }
}

// Puts one difficult text into three places that need different escaping: the student's name and
// an answer, which become attributes, and the question's content, which becomes CDATA. The file is
// then read by two independent parsers, so a mistake that one of them tolerates can still be
// caught by the other.
TEST_F(CVoxtalUtilsExportTest, AwkwardValuesReadBackWhole)
{
    LoadResults();
    // Quotes, markup, the end of a CDATA section and a control character
    // in a name, an answer and the question's content, beside a character
    // outside the BMP.
    const char16_t awkward[] = u"x\"'&<]]>\u0001y\U0001F600";
    xercesc::DOMElement* ann
        = Voxtal::XmlSchema::FirstChildElement(Voxtal::XmlSchema::DocumentElement(submissions));
    // Only the given name is replaced. The family name stays, so the exported name is the awkward
    // text followed by " Lee".
    Voxtal::XmlSchema::SetAttribute(ann, u"vCard:Given", Voxtal::Namespaces::Uri::vCard, awkward);
    const Voxtal::XmlElementList responses
        = Voxtal::XmlSchema::GetElementsByTagName(ann, u"voxtal:response", Voxtal::Namespaces::Defaults);
    // The third response belongs to question 3, whose answer was 2.5. It is found again below as
    // answers[2], because ann is the first student in the export.
    Voxtal::XmlSchema::SetTextContent(responses[2], awkward);
    const Voxtal::XmlElementList contents = Voxtal::XmlSchema::GetElementsByTagName(
        Voxtal::XmlSchema::DocumentElement(lesson->GetXml()->getMultiAssessmentXmlDoc()), u"voxtal:content",
        Voxtal::Namespaces::Defaults);
    // The old content has to go first. Otherwise "Pick one" would stay in front of the new section
    // and be read back with it.
    Voxtal::XmlSchema::RemoveAllChildrenAndAttributes(contents[0]);
    // The text contains "]]>", which cannot stand inside a single CDATA section, so the export has
    // to break it up for the content to read back whole.
    Voxtal::XmlSchema::SetCDATA(contents[0], Voxtal::StringBuffer(awkward));

    const std::string text = Export(false);
    // The expected text in UTF-8. EF BF BD is U+FFFD in place of the control character U+0001, and
    // F0 9F 98 80 is U+1F600, a surrogate pair in the UTF-16 input.
    const std::string expected = "x\"'&<]]>\xEF\xBF\xBDy\xF0\x9F\x98\x80";

    // Xerces.
    const QByteArray bytes = QByteArray::fromStdString(text);
    const auto read = Voxtal::XmlSchema::NewDoc(
        Voxtal::ByteBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()), 0, bytes.size()));
    ASSERT_TRUE(read) << text;
    xercesc::DOMElement* root = Voxtal::XmlSchema::DocumentElement(read);
    const Voxtal::XmlElementList students
        = Voxtal::XmlSchema::GetElementsByTagName(root, u"student", nullptr);
    const Voxtal::XmlElementList answers
        = Voxtal::XmlSchema::GetElementsByTagName(root, u"response", nullptr);
    // Elements named answer occur only in the answer key; on a response, answer is an attribute.
    // The first one is therefore the key entry of question 1, whose content was replaced above.
    const Voxtal::XmlElementList key = Voxtal::XmlSchema::GetElementsByTagName(root, u"answer", nullptr);
    // Goes through a wide string to a narrow one. The comparisons need that last conversion to
    // give UTF-8, the encoding of the expected text.
    auto utf8 = [](const char16_t* value) {
        return std::string(CAtlStringA(CAtlString(Voxtal::StringBuffer(value)).GetString()).GetString());
    };
    EXPECT_EQ(expected + " Lee", utf8(Voxtal::XmlSchema::GetAttribute(students[0], u"name", nullptr, u"")));
    EXPECT_EQ(expected, utf8(Voxtal::XmlSchema::GetAttribute(answers[2], u"answer", nullptr, u"")));
    // The text content joins neighbouring CDATA sections, so it does not matter at which point the
    // export split the "]]>".
    EXPECT_EQ(expected, utf8(reinterpret_cast<const char16_t*>(key[0]->getTextContent())));

    // Python's expat, which refuses any character XML cannot carry.
    const QString path = ExportTestPath(folder, "results.xml");
    QProcess python;
    // The script collects ann's name, then each non-empty answer to question 3, then the character
    // data of the whole document, joined by "|". Expat may deliver text in several pieces, hence
    // the join. Taking all character data is enough because the other two CDATA sections in the
    // key are empty.
    python.start("python3",
        { "-c",
            "import sys, xml.parsers.expat as e\n"
            "p = e.ParserCreate(); out = []; data = []\n"
            "def start(n, a):\n"
            "    if n == 'student' and a['id'] == 'ann': out.append(a['name'])\n"
            "    if n == 'response' and a['number'] == '3' and a['answer']: out.append(a['answer'])\n"
            "p.StartElementHandler = start\n"
            "p.CharacterDataHandler = data.append\n"
            "p.ParseFile(open(sys.argv[1], 'rb'))\n"
            "out.append(''.join(data))\n"
            "sys.stdout.buffer.write('|'.join(out).encode('utf-8'))\n",
            path });
    // Also false when python3 cannot be started, so a missing interpreter fails the test instead
    // of skipping it.
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(0, python.exitCode()) << python.readAllStandardError().toStdString();
    // The -5 is the second answer of student dup to question 3. It passes the script's filter
    // because that checks only the question's number, not the student.
    EXPECT_EQ(
        expected + " Lee|" + expected + "|-5|" + expected, python.readAllStandardOutput().toStdString());
}

// Each text in a student's name, an answer and the question's content reads
// back through Xerces and xmllint as it was: line breaks, tabs and carriage
// returns exactly, what XML cannot carry as U+FFFD.
TEST_F(CVoxtalUtilsExportTest, EveryTextReadsBackThroughXercesAndXmllint)
{
    // Kept as a separate string because a hex escape takes as many hex digits as follow. In
    // "\xBDb" the b would be read as part of the escape.
    const std::string r = "\xEF\xBF\xBD";
    // Each text is paired with what a reader should return. U+FFFE, U+FFFF and a lone surrogate
    // such as 0xD800 are not XML characters, so each becomes one U+FFFD: a, FFFE, b, FFFF reads
    // back as a, U+FFFD, b, U+FFFD. A complete surrogate pair, as in the smile, must survive.
    const struct {
        std::u16string text;
        std::string read;
        // A conforming reader turns a carriage return inside CDATA into a
        // line feed; the lesson's own readers keep it.
        std::string content;
    } cases[] = {
        { u"Ann\nLee", "Ann\nLee", "" },
        { u"Tab\tBed", "Tab\tBed", "" },
        { u"Car\rRiage", "Car\rRiage", "Car\nRiage" },
        { u"two\nline short answer", "two\nline short answer", "" },
        { u"a\u0001b", "a" + r + "b", "" },
        { { u'a', char16_t(0xFFFE), u'b', char16_t(0xFFFF) }, "a" + r + "b" + r, "" },
        { { u'a', char16_t(0xD800), u'b' }, "a" + r + "b", "" },
        { u"smile \U0001F600", "smile \xF0\x9F\x98\x80", "" },
        { u"]]> <b>&amp;</b> \"'", "]]> <b>&amp;</b> \"'", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        // A new lesson for each case, so that the gradebook is loaded into an empty one and no
        // edit from the case before is left. The folder is shared, and each export replaces the
        // last.
        lesson = mosaiq::test::MakeNewTestLesson();
        ASSERT_TRUE(lesson);
        LoadResults();
        xercesc::DOMElement* ann
            = Voxtal::XmlSchema::FirstChildElement(Voxtal::XmlSchema::DocumentElement(submissions));
        Voxtal::XmlSchema::SetAttribute(ann, u"vCard:Given", Voxtal::Namespaces::Uri::vCard, c.text.c_str());
        const Voxtal::XmlElementList responses
            = Voxtal::XmlSchema::GetElementsByTagName(ann, u"voxtal:response", Voxtal::Namespaces::Defaults);
        Voxtal::XmlSchema::SetTextContent(responses[2], c.text.c_str());
        const Voxtal::XmlElementList contents = Voxtal::XmlSchema::GetElementsByTagName(
            Voxtal::XmlSchema::DocumentElement(lesson->GetXml()->getMultiAssessmentXmlDoc()),
            u"voxtal:content", Voxtal::Namespaces::Defaults);
        Voxtal::XmlSchema::RemoveAllChildrenAndAttributes(contents[0]);
        Voxtal::XmlSchema::SetCDATA(contents[0], Voxtal::StringBuffer(c.text.c_str()));
        // An empty content entry means that the content reads back like the attributes. Only the
        // carriage return differs, giving "Car\nRiage" here and "Car\rRiage" in the name.
        const std::string content = c.content.empty() ? c.read : c.content;

        const std::string text = Export(false);
        const auto read = mosaiq::test::XercesRead(text);
        ASSERT_TRUE(read) << text;
        xercesc::DOMElement* root = Voxtal::XmlSchema::DocumentElement(read);
        const Voxtal::XmlElementList students
            = Voxtal::XmlSchema::GetElementsByTagName(root, u"student", nullptr);
        const Voxtal::XmlElementList answers
            = Voxtal::XmlSchema::GetElementsByTagName(root, u"response", nullptr);
        const Voxtal::XmlElementList key = Voxtal::XmlSchema::GetElementsByTagName(root, u"answer", nullptr);
        // A parser turns a literal tab or line break in an attribute into a space. These two
        // checks therefore pass only if the export writes such characters as character references.
        EXPECT_EQ(c.read + " Lee",
            mosaiq::test::XercesUtf8(Voxtal::XmlSchema::GetAttribute(students[0], u"name", nullptr, u"")));
        EXPECT_EQ(c.read,
            mosaiq::test::XercesUtf8(Voxtal::XmlSchema::GetAttribute(answers[2], u"answer", nullptr, u"")));
        EXPECT_EQ(
            content, mosaiq::test::XercesUtf8(reinterpret_cast<const char16_t*>(key[0]->getTextContent())));

        // Without an XPath expression the call is used for its exit code and error text, to check
        // that the document is well formed. The calls below query single values.
        const mosaiq::test::XmllintAnswer wellFormed = mosaiq::test::Xmllint(text);
        ASSERT_TRUE(wellFormed.ran) << "xmllint (libxml2-utils) did not run";
        EXPECT_EQ(0, wellFormed.exitCode) << wellFormed.errors << text;
        EXPECT_EQ(c.read + " Lee", mosaiq::test::Xmllint(text, "//student[@id='ann']/@name").output);
        // XPath counts from one, so response[3] is the same response as answers[2] above.
        EXPECT_EQ(c.read, mosaiq::test::Xmllint(text, "//student[@id='ann']/response[3]/@answer").output);
        EXPECT_EQ(content, mosaiq::test::Xmllint(text, "//answerkey/answer[1]").output);
    }
}

// Two gradebooks holding one assessment id, the second appended to the
// first: each block lists its own students, every one of them once.
TEST_F(CVoxtalUtilsExportTest, MergedGradebooksOfOneIdKeepEveryStudentInItsOwnBlock)
{
    // Leaves the assessment element open, so that a submissions element can be put between head
    // and tail. The first gradebook is built without one and the second with one.
    const std::u16string head
        = u"<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" "
          u"xmlns:vCard=\"http://www.w3.org/2001/vcard-rdf/3.0#\">"
          u"<voxtal:assessment xml:id=\"assessment.A\" voxtal:resourceid=\"urn:com.orvanco.voxtal:A\">";
    const std::u16string tail = u"</voxtal:assessment></voxtal:gradebook>";
    // Builds a submissions document for one student whose id doubles as the given name. The xml:id
    // is the same for both students, which is the clash under test. Within this test the name
    // hides the fixture's member.
    auto submissions = [](const char16_t* student) {
        return u"<voxtal:submissions xml:id=\"submissions.assessment.A\" "
               u"xmlns:voxtal=\"http://orvan.example/2008/voxtal/\" "
               u"xmlns:vCard=\"http://www.w3.org/2001/vcard-rdf/3.0#\"><voxtal:submission voxtal:studentid=\""
            + std::u16string(student) + u"\" vCard:Given=\"" + student + u"\"/></voxtal:submissions>";
    };
    CScrivletAssessmentXml& keeper = *lesson->GetXml();
    ASSERT_TRUE(keeper.loadXmlFromString(Voxtal::StringBuffer((head + tail).c_str())));
    // The first gradebook gets its student through the map, while the second carries bob inside
    // its assessment. Both go by submissions.assessment.A, so a lookup by that id alone could not
    // tell them apart.
    keeper.GetSubmissionsMap()->SetAt(CAtlString(L"submissions.assessment.A"),
        Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer(submissions(u"ann").c_str())));
    boost::shared_ptr<Voxtal::XmlDocument> other
        = Voxtal::XmlSchema::NewDoc(Voxtal::StringBuffer((head + submissions(u"bob") + tail).c_str()));
    ASSERT_TRUE(other);
    keeper.appendAssessment(lesson, other, true, false);

    const std::string text = Export(false);
    const auto read = mosaiq::test::XercesRead(text);
    ASSERT_TRUE(read) << text;
    const Voxtal::XmlElementList blocks = Voxtal::XmlSchema::GetElementsByTagName(
        Voxtal::XmlSchema::DocumentElement(read), u"resultsblock", nullptr);
    // Two blocks are expected although the ids are equal: appending must neither merge the
    // assessments nor replace the first.
    ASSERT_EQ(2, *blocks.Count) << text;
    std::vector<std::vector<std::string>> listed;
    for (int i = 0; i < *blocks.Count; ++i) {
        // Searches below the block and not from the root, so a student listed in the wrong block
        // or listed twice changes the result.
        const Voxtal::XmlElementList students
            = Voxtal::XmlSchema::GetElementsByTagName(blocks[i], u"student", nullptr);
        listed.emplace_back();
        for (int j = 0; j < *students.Count; ++j)
            listed.back().push_back(
                mosaiq::test::XercesUtf8(Voxtal::XmlSchema::GetAttribute(students[j], u"id", nullptr, u"")));
    }
    EXPECT_EQ((std::vector<std::vector<std::string>> { { "ann" }, { "bob" } }), listed) << text;
}

TEST_F(CVoxtalUtilsExportTest, FailedWriteKeepsTheEarlierFile)
{
    LoadResults();
    const QString path = ExportTestPath(folder, "results.xml");
    const std::string earlier = "<voxtalexport>earlier</voxtalexport>";
    {
        // The inner scope closes the file, and so flushes it, before the export starts.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier.c_str(), qint64(earlier.size()));
    }
    {
        // 256 bytes are more than the earlier file holds but far fewer than this export needs, so
        // the write is sure to be cut. The scope ends before the checks, so the limit does not
        // touch them.
        ExportFileSizeLimit limit(256);
        CVoxtalUtils::MakeResultsForExport(folder, lesson, 0, false);
    }
    EXPECT_EQ(earlier, ExportTestRead(path));
    // Hidden and system entries are listed too, so that a temporary or partly written file left
    // behind by the failed export would be noticed.
    EXPECT_EQ(QStringList { "results.xml" },
        QDir(ExportTestPath(folder, "")).entryList(QDir::Files | QDir::Hidden | QDir::System));
}

TEST_F(CVoxtalUtilsExportTest, LessonsWithoutResultsAndMissingFolders)
{
    // No gradebook and no graph: the empty root.
    EXPECT_EQ("<voxtalexport/>", Export(false));
    EXPECT_EQ("<voxtalexport/>", Export(true));
    LoadResults();
    // A second lesson open beside one with results has none of them.
    const boost::shared_ptr<CScrivletDocument> other = mosaiq::test::MakeNewTestLesson();
    // A folder of its own, so that the file read back can only come from the second lesson.
    COrvanDirectoryPath otherFolder = mosaiq::test::MakeTestLessonFolder();
    CVoxtalUtils::MakeResultsForExport(otherFolder, other, 0, false);
    EXPECT_EQ("<voxtalexport/>", ExportTestRead(ExportTestPath(otherFolder, "results.xml")));
    // The path is only put together here, and no folder is created for it. The export has to
    // return without making one.
    COrvanDirectoryPath missing(CAtlString(ExportTestPath(folder, "missing").toStdWString().c_str()));
    CVoxtalUtils::MakeResultsForExport(missing, lesson, 0, false);
    EXPECT_FALSE(QDir(ExportTestPath(folder, "missing")).exists());
    CVoxtalUtils::MakeResultsForExport(folder, boost::shared_ptr<IScrivletDocument>(), 0, false);
    EXPECT_EQ("<voxtalexport/>", ExportTestRead(ExportTestPath(folder, "results.xml")));
}

// Calls the row writer directly, since the uneven lists are easier to build by hand than through a
// gradebook.
TEST_F(CVoxtalUtilsExportTest, RowsLongerThanTheQuestionList)
{
    // Three entries for one question: all belong to it; a row with fewer
    // lists than entries reads no further than they go.
    CAtlArray<boost::shared_ptr<tagSTUDENT>> students;
    auto row = boost::make_shared<tagSTUDENT>();
    row->csStudentID = L"s";
    for (const wchar_t* answer : { L"1", L"2", L"3" })
        row->aAnswers.Add(CAtlString(answer));
    // One raw answer against three answers, and nothing at all for correctness. In the expected
    // text the first response has rawanswer "r", the other two have an empty one, and correct is
    // empty in all three.
    row->aRawAnswers.Add(CAtlString(L"r"));
    students.Add(row);
    CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
    questions.Add(boost::make_shared<CQuestionAttributes>());
    CAtlArray<CAtlString> numbers;
    // One number for the one question. The three responses all carry number 1, much as student dup
    // has two responses for each question in the golden text.
    numbers.Add(CAtlString(L"1"));
    CComPtr<IORVANXMLWriter> writer;
    // The writer collects its output in a string, so this test needs neither a folder nor a
    // lesson's data.
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    EXPECT_TRUE(WriteStudentReponses(writer, students, numbers, questions, true));
    EXPECT_EQ(R"(<student id="s" name="" number="" assessmentflags="0">)"
              R"(<response number="1" answer="1" rawanswer="r" correct=""/>)"
              R"(<response number="1" answer="2" rawanswer="" correct=""/>)"
              R"(<response number="1" answer="3" rawanswer="" correct=""/></student>)",
        std::string(writer->get_output().GetString()));
}

// Uses names that would lead out of the target folder if they were simply put into a path, and
// then lists both the target and its parent to see where pictures ended up.
TEST_F(CVoxtalUtilsExportTest, ThumbnailsStayInTheirFolder)
{
    const boost::shared_ptr<IPageListModel> pages = lesson->GetPageListModel();
    const PAGE_ID page = pages->GetIDFromIndex(0u);
    COrvanDirectoryPath inner(folder);
    // The target is one level below the fixture's folder, so a picture that climbs out by one
    // level lands where the first listing sees it.
    inner.AddDirectoryToPath(CAtlString(L"inner"));
    // A folder named like a thumbnail, and a thumbnail's name taken by a
    // link to a file outside: either would lead a picture out.
    ASSERT_TRUE(QDir().mkpath(ExportTestPath(inner, "thumbnail")));
    // The link's target does not exist. Writing through the link would create outside.png in the
    // parent, which the listing there would show.
    ASSERT_TRUE(
        QFile::link(ExportTestPath(folder, "outside.png"), ExportTestPath(inner, "thumbnaillinked.png")));
    CAtlArray<PAGE_ID> ids;
    CAtlArray<CAtlString> names;
    // A picture is named "thumbnail", the name and ".png". With the folder made above, "/../../x"
    // would give thumbnail/../../x.png, which is x.png in the parent. Only "ok" is expected to
    // produce a picture.
    for (const wchar_t* name : { L"../x", L"a/b", L"..", L".", L"/../../x", L"linked", L"ok" }) {
        // The same page serves for each name, so the names alone decide which pictures are
        // written. Ids and names are matched by index and must stay equally long.
        ids.Add(page);
        names.Add(CAtlString(name));
    }
    CreateThumbnails(inner, pages, ids, names, 200);
    EXPECT_EQ(QStringList { "inner" },
        QDir(ExportTestPath(folder, "")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The System filter is needed because Qt leaves out links whose target is missing unless it is
    // set. The link must still be there, and only thumbnailok.png may be new.
    EXPECT_EQ((QStringList { "thumbnail", "thumbnaillinked.png", "thumbnailok.png" }),
        QDir(ExportTestPath(inner, ""))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_TRUE(QDir(ExportTestPath(inner, "thumbnail")).isEmpty());
    const QImage image(ExportTestPath(inner, "thumbnailok.png"));
    // The 200 passed above comes back as the width, with a height of 150.
    EXPECT_EQ(QSize(200, 150), image.size());

    CAtlArray<CAtlString> questionNumbers;
    GetQuestionNumbers(pages, ids, questionNumbers);
    // One entry for each id is expected, even though the seven ids are all the same page; repeated
    // pages are not folded together.
    ASSERT_EQ(ids.GetCount(), questionNumbers.GetCount());
    EXPECT_EQ(pages->GetPageModel(page)->GetQuestionDisplayName(), questionNumbers[0]);
}

} // namespace
