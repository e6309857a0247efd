/*
 * Drives an assessment manager through its interface: it loads metadata and gradebook files,
 * builds a lesson in the graph, saves both parts and reads them back. A manager fresh from the
 * factory has no graph, so a test either loads one with initialize or attaches graphs before
 * adding content. Results are judged by what the manager and its handles return and by the bytes
 * they write. Files go into a temporary directory that belongs to the fixture.
 */
#include "Assessment/AssessmentManager.h"

#include "Assessment/IAssessment.h"
#include "Assessment/IQuestion.h"
#include "Assessment/ITitle.h"
#include "Assessment/Student.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;
using GraphPtr = boost::shared_ptr<Voxtal::RDF::Graph>;

namespace {

// Copies the text out so that comparisons go by content. A null pointer becomes an empty string,
// since building a std::u16string from null is undefined; null and empty text therefore look the
// same to these tests.
std::u16string T(const StringBuffer& text)
{
    const char16_t* p = text;
    return p ? std::u16string(p) : std::u16string();
}

class AssessmentManagerTest : public ::testing::Test {
protected:
    StringBuffer Path(const char* name) const
    {
        return StringBuffer(dir.filePath(name).toUtf8().constData());
    }
    // Replaces any file of the same name, which the loop over cases relies on. The QFile closes
    // when it goes out of scope, so the bytes are written out before the caller loads them. A
    // failed ASSERT leaves only this function: the failure is recorded, but the calling test
    // carries on.
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Attaches three separate empty graphs, for tests that build content instead of loading it.
    // Without a main graph, addAssessment returns a null handle, as AddAssessmentWithoutGraphFails
    // shows.
    static boost::shared_ptr<IAssessmentManager> WithGraphs()
    {
        auto manager = AssessmentManagerFactory::createAssessmentManager();
        manager->SetRdfGraph(GraphPtr(new Voxtal::RDF::Graph));
        manager->SetTempRdfGraph(GraphPtr(new Voxtal::RDF::Graph));
        manager->SetClipboardRdfGraph(GraphPtr(new Voxtal::RDF::Graph));
        return manager;
    }
    // Google Test makes a new fixture object for each test, so file names can repeat between
    // tests. The directory and its files are removed when the object is destroyed.
    QTemporaryDir dir;
};

TEST_F(AssessmentManagerTest, LoadingEdgeCases)
{
    auto manager = AssessmentManagerFactory::createAssessmentManager();
    EXPECT_FALSE(manager->GetRdfGraph());
    // With nothing loaded, the graph serializes to empty text, while saving the gradebook fails
    // and must not leave an empty file behind.
    EXPECT_TRUE(T(manager->serializeGraphToString(false, false)).empty());
    EXPECT_FALSE(manager->serializeXmlToFile(Path("assessment.xml")));
    EXPECT_FALSE(QFile::exists(dir.filePath("assessment.xml")));

    // The two loaders treat a missing file differently. For metadata it counts as success: the
    // main graph stays null, but the temporary and clipboard graphs are created. For the gradebook
    // it is a failure.
    EXPECT_TRUE(manager->initialize(Path("missing.rdf")));
    EXPECT_FALSE(manager->GetRdfGraph());
    EXPECT_TRUE(manager->GetTempRdfGraph());
    EXPECT_TRUE(manager->GetClipboardRdfGraph());
    EXPECT_FALSE(manager->initializePreviouslyRunAssessmentData(Path("missing.xml")));

    Write("assessment.xml", "<gradebook/>");
    EXPECT_TRUE(manager->initializePreviouslyRunAssessmentData(Path("assessment.xml")));
    const auto document = manager->GetMultiAssessmentXmlDocument();
    ASSERT_TRUE(document);
    // An empty path succeeds in both loaders and changes nothing. Comparing pointers shows that
    // the loaded gradebook is the very same document, not an equal copy.
    EXPECT_TRUE(manager->initialize(StringBuffer()));
    EXPECT_TRUE(manager->initializePreviouslyRunAssessmentData(StringBuffer()));
    EXPECT_EQ(document, manager->GetMultiAssessmentXmlDocument());
}

TEST_F(AssessmentManagerTest, HostileFiles)
{
    Write("secret.txt", "TOPSECRET");
    // Declares an entity whose content is the text file written above. That text could reach a
    // document only if the parser expanded the reference to x.
    const QByteArray entity
        = "<!DOCTYPE g [<!ENTITY x SYSTEM \"file://" + dir.filePath("secret.txt").toUtf8() + "\">]>";
    Write("assessment.xml", "<?xml version=\"1.0\"?>" + entity + "<g>&x;</g>");
    // Ends in the middle of a start tag, so it is not well-formed and loading must return false.
    Write("short.xml", "<?xml version=\"1.0\"?><g><q");
    Write("metadata.rdf",
        "<?xml version=\"1.0\"?>" + entity
            + "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
              " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><rdf:Description rdf:about=\"urn:x\">"
              "<dc:title>&x;</dc:title></rdf:Description></rdf:RDF>");
    auto manager = AssessmentManagerFactory::createAssessmentManager();
    EXPECT_FALSE(manager->initializePreviouslyRunAssessmentData(Path("assessment.xml")));
    EXPECT_FALSE(manager->initializePreviouslyRunAssessmentData(Path("short.xml")));
    // The return value is left unchecked because only the content matters: whether the load
    // succeeds or not, the file's text must not be in the graph.
    manager->initialize(Path("metadata.rdf"));
    EXPECT_EQ(T(manager->serializeGraphToString(false, false)).find(u"TOPSECRET"), std::u16string::npos);
}

TEST_F(AssessmentManagerTest, LessonReadsBackAfterSaveAndLoad)
{
    auto manager = WithGraphs();
    {
        // The pages are added through a handle obtained before addAssessment is called for the
        // same identifier. The braces release that handle first.
        auto build = manager->getAssessment(u"assessment.A");
        ASSERT_TRUE(build->addTitlePage(
            u"title.1", u"Quiz", u"Maths", u"Sums", u"quiz", u"", u"", u"", u"", false, false, false));
        // The second argument holds the points and the fourth the note. After loading, page.1 must
        // give back the note "first", and page.2 and page.3 the points "2" and "3".
        ASSERT_TRUE(build->addQuestion(u"page.1", u"1", u"", u"first", u"choice", u"", u"", false, false));
        ASSERT_TRUE(build->addQuestion(u"page.2", u"2", u"", u"", u"decimal", u"", u"", false, false));
        ASSERT_TRUE(build->addQuestion(u"page.3", u"3", u"", u"", u"text", u"", u"", false, false));
    }
    auto assessment = manager->addAssessment(u"assessment.A", u"title.1");
    ASSERT_TRUE(assessment);
    // Asking again for the same identifier gives a different handle, so comparing handles does not
    // tell whether two stand for the same assessment.
    EXPECT_NE(assessment, manager->getAssessment(u"assessment.A"));
    EXPECT_TRUE(manager->isTitlePage(u"title.1", false));
    EXPECT_TRUE(manager->isQuestionPage(u"page.2", false));
    // The gradebook arrives after the handle was made, yet addStudent below writes into it through
    // that handle.
    ASSERT_TRUE(manager->initializePreviouslyRunAssessmentDataFromString(
        u"<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">"
        u"<voxtal:assessment xml:id=\"assessment.A\"><voxtal:questions/><voxtal:submissions/>"
        u"</voxtal:assessment></voxtal:gradebook>"));
    EXPECT_TRUE(assessment->addStudent(u"S1", u"1", u"Doe", u"Jane", false));
    EXPECT_TRUE(assessment->addStudent(u"S2", u"2", u"Roe", u"Rich", true));

    ASSERT_TRUE(manager->serializeGraphToFile(Path("metadata.rdf"), false, false));
    ASSERT_TRUE(manager->serializeXmlToFile(Path("assessment.xml")));

    // A second manager shares no state with the first, so whatever it returns must have come from
    // the two files.
    auto loaded = AssessmentManagerFactory::createAssessmentManager();
    EXPECT_TRUE(loaded->initialize(Path("metadata.rdf")));
    EXPECT_TRUE(loaded->initializePreviouslyRunAssessmentData(Path("assessment.xml")));
    auto again = loaded->getAssessment(u"assessment.A");
    EXPECT_EQ(T(again->getTitle(u"title.1")->getAssessmentTitle(u"", false)), u"Quiz");
    EXPECT_EQ(T(again->getQuestion(u"page.1")->getNote()), u"first");
    EXPECT_EQ(T(again->getQuestion(u"page.3")->getPoints(u"")), u"3");
    EXPECT_EQ(T(XmlSchema::PrintDoc(loaded->GetMultiAssessmentXmlDocument(), false)),
        T(XmlSchema::PrintDoc(manager->GetMultiAssessmentXmlDocument(), false)));
    // Blank node names change on reading; the statements must not.
    EXPECT_EQ(T(again->getQuestion(u"page.2")->getPoints(u"")), u"2");
    EXPECT_TRUE(again->getQuestion(u"page.2")->isNumericQuestion());
    EXPECT_EQ(T(loaded->getAssessmentRole(u"title.1")), T(manager->getAssessmentRole(u"title.1")));
    // Guards the comparison of the two printouts above, which would also pass if both gradebooks
    // had lost their students.
    EXPECT_NE(T(XmlSchema::PrintDoc(loaded->GetMultiAssessmentXmlDocument(), false)).find(u"Roe"),
        std::u16string::npos);
}

// A lesson's two files loaded give the graph and gradebook reading them
// the long way gives, and save to the same bytes: the metadata as its
// statements added to an empty graph write, the gradebook the same
// before its DOM is built, after, and as the DOM parser's tree of the file.
TEST_F(AssessmentManagerTest, LoadedFilesSaveAsTheLongWayReadsThem)
{
    const QByteArray rdfHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                               "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                               "xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">";
    const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
                               "<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\">";
    // A template in which %1 is the family name, %2 the given name and %3 the response text. The
    // three-argument form of arg fills them in one pass, so a percent sign inside a value is not
    // taken for another placeholder.
    const QByteArray submission
        = "<voxtal:assessment xml:id=\"assessment.A\"><voxtal:questions/><voxtal:submissions>"
          "<voxtal:submission xmlns:vCard=\"http://www.w3.org/2001/vcard-rdf/3.0#\" "
          "voxtal:studentid=\"S1\" voxtal:number=\"1\" vCard:Family=\"%1\" vCard:Given=\"%2\">"
          "<voxtal:response voxtal:questionid=\"page.1\" voxtal:computermarks=\"1\">%3</voxtal:response>"
          "</voxtal:submission></voxtal:submissions></voxtal:assessment>";
    QByteArray many;
    QByteArray responses;
    // Each round adds two statements, points and title, so 5000 rounds give 10,000 statements,
    // along with 5000 responses. For i = 8 the page has points 8 % 7 = 1 and the title "Page 8",
    // and its response has computermarks 8 % 2 = 0.
    for (int i = 0; i < 5000; ++i) {
        many += "<rdf:Description rdf:about=\"urn:page:" + QByteArray::number(i) + "\"><voxtal:points>"
            + QByteArray::number(i % 7) + "</voxtal:points><dc:title>Page " + QByteArray::number(i)
            + "</dc:title></rdf:Description>";
        responses += "<voxtal:response voxtal:questionid=\"page." + QByteArray::number(i)
            + "\" voxtal:computermarks=\"" + QByteArray::number(i % 2) + "\" voxtal:correct=\"c\">"
            + QByteArray::number(i) + "</voxtal:response>";
    }
    struct Case {
        const char* name;
        QByteArray rdf;
        QByteArray xml;
    };
    // Each case pairs a metadata file with a gradebook. The unicode case includes a character
    // outside the basic plane, which takes two char16_t units in memory. The escapes case mixes
    // characters that must be escaped on output with ones that need it only in some places, such
    // as quotes, tabs and line breaks in attributes. The blank node case has one unnamed node and
    // one, n1, that is referred to before it is described.
    const Case cases[] = {
        { "empty", rdfHead + "</rdf:RDF>", xmlHead + "</voxtal:gradebook>" },
        { "unicode names",
            rdfHead
                + "<rdf:Description rdf:about=\"urn:page:\xc3\xa9\xe6\x97\xa5\"><dc:title>Zo\xc3\xab "
                  "\xf0\x9f\x98\x80</dc:title></rdf:Description></rdf:RDF>",
            xmlHead
                + QString::fromLatin1(submission)
                      .arg(QString::fromUtf8("Br\xc3\xb6nt\xc3\xab"),
                          QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"),
                          QString::fromUtf8("\xf0\x9f\x98\x80"))
                      .toUtf8()
                + "</voxtal:gradebook>" },
        { "text that needs escapes",
            rdfHead
                + "<rdf:Description rdf:about=\"urn:page:e\"><dc:title xml:lang=\"en\">a &lt;b&gt; &amp; "
                  "\"q\" 'a' ]]&gt; &#9;&#10;&#13; &#x7f;</dc:title></rdf:Description></rdf:RDF>",
            xmlHead
                + QString::fromLatin1(submission)
                      .arg("O&apos;Neil &amp; Co", "&lt;J&gt; &quot;x&quot;&#10;&#9;",
                          "a &lt; b &amp;&amp; c ]]&gt;")
                      .toUtf8()
                + "</voxtal:gradebook>" },
        { "blank nodes",
            rdfHead
                + "<rdf:Description rdf:about=\"urn:q\"><voxtal:answer rdf:parseType=\"Resource\">"
                  "<voxtal:value>Paris</voxtal:value><voxtal:part rdf:nodeID=\"n1\"/></voxtal:answer>"
                  "</rdf:Description><rdf:Description rdf:nodeID=\"n1\"><voxtal:points>2</voxtal:points>"
                  "</rdf:Description></rdf:RDF>",
            xmlHead + "</voxtal:gradebook>" },
        { "10,000 statements and responses", rdfHead + many + "</rdf:RDF>",
            xmlHead + "<voxtal:assessment xml:id=\"assessment.A\"><voxtal:submissions><voxtal:submission>"
                + responses
                + "</voxtal:submission></voxtal:submissions></voxtal:assessment></voxtal:gradebook>" },
    };
    // A file that cannot be opened yields marker text instead of empty bytes, so a missing file
    // does not pass for an empty one.
    const auto read = [this](const char* name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unread)");
    };
    for (const Case& c : cases) {
        // Adds the case name to any failure in this round. A failed ASSERT ends the whole test, so
        // later cases do not run after it.
        SCOPED_TRACE(c.name);
        Write("metadata.rdf", c.rdf);
        Write("assessment.xml", c.xml);
        auto loaded = AssessmentManagerFactory::createAssessmentManager();
        ASSERT_TRUE(loaded->initialize(Path("metadata.rdf")));
        ASSERT_TRUE(loaded->initializePreviouslyRunAssessmentData(Path("assessment.xml")));

        ASSERT_TRUE(loaded->serializeGraphToFile(Path("loaded.rdf"), false, false));
        auto longWay = AssessmentManagerFactory::createAssessmentManager();
        longWay->SetRdfGraph(GraphPtr(new Voxtal::RDF::Graph));
        Voxtal::ByteBuffer rdf;
        // A bare char pointer carries no length, so the terminating zero that constData guarantees
        // marks the end.
        rdf = c.rdf.constData();
        // Adds the same bytes directly to an empty graph, bypassing initialize, to get the result
        // the loaded file is measured against.
        ASSERT_TRUE(longWay->GetRdfGraph()->Add(rdf));
        ASSERT_TRUE(longWay->serializeGraphToFile(Path("added.rdf"), false, false));
        // Compares raw bytes, so the order of statements and the names written for blank nodes
        // have to agree as well.
        EXPECT_EQ(read("loaded.rdf"), read("added.rdf"));

        // This save has to come before GetMultiAssessmentXmlDocument, the call that gets the DOM
        // built. In the other order, both saves would start from a built DOM and the first path
        // would go untested.
        ASSERT_TRUE(loaded->serializeXmlToFile(Path("unbuilt.xml")));
        ASSERT_TRUE(loaded->GetMultiAssessmentXmlDocument());
        ASSERT_TRUE(loaded->serializeXmlToFile(Path("built.xml")));
        // Parses the original input, not one of the saved copies, so an error made in saving
        // cannot carry over into the expected result.
        longWay->SetMultiAssessmentXmlDocument(XmlSchema::DocFromFile(Path("assessment.xml")));
        ASSERT_TRUE(longWay->serializeXmlToFile(Path("parsed.xml")));
        EXPECT_EQ(read("unbuilt.xml"), read("parsed.xml"));
        EXPECT_EQ(read("built.xml"), read("parsed.xml"));
    }
}

TEST_F(AssessmentManagerTest, AddAssessmentWithoutGraphFails)
{
    auto manager = AssessmentManagerFactory::createAssessmentManager();
    EXPECT_EQ(manager->addAssessment(u"assessment.A", u"title.1"), NULL_IASSESSMENTPTR);
}

TEST_F(AssessmentManagerTest, HandleOutlivesManager)
{
    auto manager = WithGraphs();
    auto assessment = manager->getAssessment(u"assessment.A");
    ASSERT_TRUE(assessment->addQuestion(u"page.1", u"4", u"", u"", u"choice", u"", u"", false, false));
    // The test keeps no pointer of its own to the graph. Reading back "4" afterwards works only if
    // the handle itself keeps alive what it needs.
    manager.reset();
    EXPECT_EQ(T(assessment->getQuestion(u"page.1")->getPoints(u"")), u"4");
}

} // namespace
