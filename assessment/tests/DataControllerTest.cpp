/*
 * Tests how a data controller loads, holds and saves its two kinds of data, an RDF graph and an
 * XML gradebook. Each test gets a fresh controller and a temporary directory, writes input files
 * there, loads them by path or as text, and compares the files or text the controller gives back.
 * Much of it concerns failure: which calls report it, what stays loaded afterwards, and that an
 * old file survives a write that did not complete. Some tests load a saved file into a second
 * controller to show that nothing was lost.
 */
#include "Assessment/DataController.h"

#include "Assessment/DataControllerFactory.h"
#include "Assessment/QuestionDataController.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XmlSchema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <xercesc/dom/DOMElement.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;

namespace {

// The title "One" is the marker that later tests search for to tell whether a graph's statements
// reached the output.
const char* const Rdf = "<?xml version=\"1.0\"?>"
                        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
                        " xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                        "<rdf:Description rdf:about=\"urn:com.orvanco.scrivlet:P1\"><dc:title>One</dc:title>"
                        "</rdf:Description></rdf:RDF>";

class DataControllerTest : public ::testing::Test {
protected:
    StringBuffer Path(const char* name) const
    {
        return StringBuffer(dir.filePath(name).toUtf8().constData());
    }
    // A fatal assertion returns only from the function it stands in, so if the open fails the
    // calling test is marked failed but goes on. The file is closed when the QFile goes out of
    // scope, so its bytes are on disk before the controller reads the path.
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const char* name) const
    {
        QFile file(dir.filePath(name));
        // The marker text keeps a file that cannot be opened apart from one that exists but is
        // empty, a difference some tests depend on.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    std::u16string Text(const StringBuffer& text) const
    {
        const char16_t* p = text;
        return p ? std::u16string(p) : std::u16string();
    }

    // Members are destroyed in reverse order, so the controller is gone before the directory and
    // its files are removed.
    QTemporaryDir dir;
    DataController controller;
};

TEST_F(DataControllerTest, FreshControllerHasNothingToWrite)
{
    EXPECT_FALSE(controller.getRdfGraph());
    EXPECT_FALSE(controller.getMultiAssessmentXmlDocument());
    EXPECT_TRUE(Text(controller.serializeGraphToString(false, false)).empty());
    // With nothing loaded, both writes report failure and must not leave an empty file behind.
    EXPECT_FALSE(controller.serializeXmlToFile(Path("assessment.xml")));
    EXPECT_FALSE(controller.serializeGraphToFile(Path("metadata.rdf"), false, false));
    EXPECT_FALSE(QFile::exists(dir.filePath("assessment.xml")));
    EXPECT_FALSE(QFile::exists(dir.filePath("metadata.rdf")));
    // A controller from the factory has its question controller at once, before any initialize
    // call.
    EXPECT_TRUE(DataControllerFactory::createDataController()->getQuestionDataController());
}

TEST_F(DataControllerTest, InitializePathCases)
{
    Write("metadata.rdf", Rdf);
    Write("assessment.xml", "<gradebook/>");
    Write("broken.xml", "<gradebook>");

    // Missing RDF file, no gradebook: true, null main graph, fresh side graphs.
    EXPECT_TRUE(controller.initialize(StringBuffer(), Path("missing.rdf")));
    EXPECT_FALSE(controller.getRdfGraph());
    EXPECT_TRUE(controller.getTempRdfGraph());
    EXPECT_TRUE(controller.getClipboardRdfGraph());

    // An empty path means that this kind of data is not to be loaded, so each call here touches
    // only the graph or only the gradebook.
    EXPECT_TRUE(controller.initialize(StringBuffer(), Path("metadata.rdf")));
    ASSERT_TRUE(controller.getRdfGraph());
    const auto question = controller.getQuestionDataController();

    // Unlike a missing RDF file, a missing gradebook is a failure, and so is one whose root
    // element is never closed. Neither leaves a document behind.
    EXPECT_FALSE(controller.initialize(Path("missing.xml"), StringBuffer()));
    EXPECT_FALSE(controller.initialize(Path("broken.xml"), StringBuffer()));
    EXPECT_FALSE(controller.getMultiAssessmentXmlDocument());
    EXPECT_TRUE(controller.initialize(Path("assessment.xml"), StringBuffer()));
    const auto document = controller.getMultiAssessmentXmlDocument();
    ASSERT_TRUE(document);

    // Two empty paths change nothing.
    const auto graph = controller.getRdfGraph();
    EXPECT_TRUE(controller.initialize(StringBuffer(), StringBuffer()));
    EXPECT_EQ(graph, controller.getRdfGraph());
    EXPECT_EQ(document, controller.getMultiAssessmentXmlDocument());

    // Reloading the RDF gives new sub-controllers over the same holders.
    EXPECT_TRUE(controller.initialize(StringBuffer(), Path("metadata.rdf")));
    EXPECT_NE(question, controller.getQuestionDataController());
    EXPECT_EQ(controller.getMultiAssessmentXmlDocument(), document);
}

TEST_F(DataControllerTest, GradebookFromText)
{
    // Puts an entry in the submissions map first, so that the test can see that loading gradebook
    // text clears it, even when that text is empty.
    controller.getSubmissionsMap().SetAt(CAtlString(L"submissions.A"), XmlSchema::NewDoc(u"<s/>"));
    EXPECT_TRUE(controller.initializePreviouslyRunAssessmentDataFromString(StringBuffer(u"")));
    EXPECT_FALSE(controller.getMultiAssessmentXmlDocument());
    EXPECT_TRUE(controller.getSubmissionsMap().IsEmpty());
    // Malformed text also returns true here, whereas initialize returns false for a malformed
    // file. Callers of this method have to look at the document itself to learn whether anything
    // was loaded.
    EXPECT_TRUE(controller.initializePreviouslyRunAssessmentDataFromString(StringBuffer(u"<g")));
    EXPECT_FALSE(controller.getMultiAssessmentXmlDocument());
    EXPECT_TRUE(controller.initializePreviouslyRunAssessmentDataFromString(StringBuffer(u"<g/>")));
    EXPECT_TRUE(XmlSchema::DocumentElement(controller.getMultiAssessmentXmlDocument()));
}

TEST_F(DataControllerTest, GraphChoiceAndPrefixes)
{
    Voxtal::ByteBuffer bytes;
    bytes = Rdf;
    controller.addRdfData(bytes); // no main graph yet: one is made
    ASSERT_TRUE(controller.getRdfGraph());
    controller.setTempRdfGraph(IDataController::GraphPtr(new Voxtal::RDF::Graph));
    controller.initializeSerializeGraph();

    // With both flags false the main graph is written. The input declares the dc prefix but not
    // voxtal, so the voxtal declaration must have been added along the way.
    const std::u16string main = Text(controller.serializeGraphToString(false, false));
    EXPECT_NE(main.find(u"One"), std::u16string::npos);
    EXPECT_NE(main.find(u"xmlns:voxtal="), std::u16string::npos);
    EXPECT_NE(main.find(u"xmlns:dc="), std::u16string::npos);
    // Both flags: the temporary graph, which is empty.
    EXPECT_EQ(Text(controller.serializeGraphToString(true, true)).find(u"One"), std::u16string::npos);

    controller.resetSerializeGraph();
    // With only the second flag set there is nothing to write after the reset: the text is empty,
    // and the file call returns false without creating s.rdf.
    EXPECT_TRUE(Text(controller.serializeGraphToString(false, true)).empty());
    EXPECT_FALSE(controller.serializeGraphToFile(Path("s.rdf"), false, true));
    EXPECT_FALSE(QFile::exists(dir.filePath("s.rdf")));

    ASSERT_TRUE(controller.serializeGraphToFile(Path("metadata.rdf"), false, false));
    DataController other;
    // The title must survive the trip through the file into a controller that has seen none of the
    // data above.
    EXPECT_TRUE(other.initialize(StringBuffer(), Path("metadata.rdf")));
    EXPECT_NE(Text(other.serializeGraphToString(false, false)).find(u"One"), std::u16string::npos);
}

TEST_F(DataControllerTest, RootlessDocumentWritesEmptyFile)
{
    // Null text gives a document object without a root element. That differs from having no
    // document at all: the write succeeds and replaces the old content with an empty file.
    controller.setMultiAssessmentXmlDocument(XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr)));
    Write("assessment.xml", "old");
    EXPECT_TRUE(controller.serializeXmlToFile(Path("assessment.xml")));
    EXPECT_TRUE(Read("assessment.xml").isEmpty());
}

// The written gradebook has each element's attributes in the order of its
// format, not sorted by name; content that looks like a tag is untouched.
TEST_F(DataControllerTest, GradebookAttributesKeepTheirOrder)
{
    // The attributes are deliberately out of order. In the assessment, for example, points comes
    // first here but sixth in the output, and zextra, which has no place in the format, goes last.
    controller.setMultiAssessmentXmlDocument(XmlSchema::NewDoc(
        u"<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\""
        u" xmlns:vCard=\"http://www.w3.org/2001/vcard-rdf/3.0#\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
        u" xml:id=\"gradebook\">"
        u"<voxtal:assessment voxtal:points=\"4\" voxtal:accumulationid=\"\" voxtal:titlepage=\"true\""
        u" voxtal:resourceid=\"urn:t\" voxtal:anonymous=\"false\" xml:id=\"assessment.A\" zextra=\"1\">"
        u"<voxtal:link voxtal:rel=\"r\" xlink:href=\"h\"/>"
        u"<voxtal:questions><voxtal:question xml:id=\"question.1\" voxtal:supported=\"\""
        u" voxtal:questionnumber=\"1\" voxtal:points=\"2\" voxtal:resourceid=\"urn:p\">"
        u"<voxtal:choice xml:id=\"choice.1\" "
        u"voxtal:resourceid=\"urn:c\"/></voxtal:question></voxtal:questions>"
        u"<voxtal:presentations voxtal:mimetype=\"text/plain\"><voxtal:presentation "
        u"voxtal:resourceid=\"urn:p\">"
        u"<voxtal:content><![CDATA[<voxtal:question xml:id=\"x\" voxtal:points=\"1\">]]></voxtal:content>"
        u"</voxtal:presentation></voxtal:presentations>"
        u"<voxtal:submissions voxtal:score=\"1\" voxtal:averagemarks=\"4\" voxtal:importedresults=\"true\""
        u" voxtal:stopped=\"\" voxtal:started=\"\" xml:id=\"submissions.assessment.A\">"
        u"<voxtal:submission vCard:Given=\"Jane\" vCard:Family=\"Doe\" voxtal:absent=\"false\""
        u" voxtal:bonusmarks=\"0\" voxtal:marked=\"\" voxtal:started=\"\" voxtal:submitted=\"\" marked=\"\""
        u" voxtal:number=\"1\" voxtal:studentid=\"S1\" voxtal:marks=\"4\">"
        u"<voxtal:response voxtal:duration=\"\" voxtal:correct=\"correct\" voxtal:teachermarks=\"+0\""
        u" voxtal:computermarks=\"2\" voxtal:submitted=\"\" "
        u"voxtal:questionid=\"question.1\">B</voxtal:response>"
        u"</voxtal:submission></voxtal:submissions></voxtal:assessment></voxtal:gradebook>"));
    ASSERT_TRUE(controller.serializeXmlToFile(Path("assessment.xml")));
    const std::string text = Read("assessment.xml").toStdString();
    // The attribute names of the first start tag of an element, in order.
    const auto names = [&text](const std::string& element) {
        // The space after the name keeps voxtal:question from matching voxtal:questions. It also
        // means that the element must have at least one attribute to be found.
        const size_t open = text.find("<" + element + " ");
        std::string out;
        if (open == std::string::npos)
            return out;
        // Takes the first closing bracket as the end of the tag, which holds only while no
        // attribute value contains that character.
        const size_t close = text.find('>', open);
        // Each pass starts at the space before a name and copies the text up to the equals sign.
        // The two nested searches then find the opening and the closing quote, so spaces inside a
        // value are not taken for new attributes. A link tag with href "h" and rel "r" gives
        // "xlink:href voxtal:rel ". The loop ends when the next space lies beyond the tag or there
        // is none.
        for (size_t at = open; (at = text.find(' ', at)) < close;) {
            const size_t equals = text.find('=', at);
            out += text.substr(at + 1, equals - at - 1) + " ";
            at = text.find('"', text.find('"', equals) + 1);
        }
        return out;
    };
    EXPECT_EQ(names("voxtal:gradebook"), "xmlns:voxtal xmlns:vCard xmlns:xlink xml:id ");
    EXPECT_EQ(names("voxtal:assessment"),
        "xml:id voxtal:anonymous voxtal:resourceid voxtal:titlepage voxtal:accumulationid voxtal:points "
        "zextra ");
    EXPECT_EQ(names("voxtal:link"), "xlink:href voxtal:rel ");
    EXPECT_EQ(names("voxtal:question"),
        "voxtal:resourceid voxtal:points voxtal:questionnumber voxtal:supported xml:id ");
    EXPECT_EQ(names("voxtal:choice"), "voxtal:resourceid xml:id ");
    EXPECT_EQ(names("voxtal:submissions"),
        "xml:id voxtal:started voxtal:stopped voxtal:importedresults voxtal:averagemarks voxtal:score ");
    EXPECT_EQ(names("voxtal:submission"),
        "voxtal:studentid voxtal:number marked voxtal:submitted voxtal:started voxtal:marked "
        "voxtal:bonusmarks "
        "voxtal:absent vCard:Family vCard:Given voxtal:marks ");
    EXPECT_EQ(names("voxtal:response"),
        "voxtal:questionid voxtal:submitted voxtal:computermarks voxtal:teachermarks voxtal:correct "
        "voxtal:duration ");
    // Inside the CDATA section xml:id still comes before points, the reverse of the order for real
    // question tags, which shows that the text was not rewritten.
    EXPECT_NE(text.find("<![CDATA[<voxtal:question xml:id=\"x\" voxtal:points=\"1\">]]>"), std::string::npos);

    // It reads back to the same document.
    DataController other;
    ASSERT_TRUE(other.initialize(Path("assessment.xml"), StringBuffer()));
    EXPECT_EQ(Text(XmlSchema::PrintDoc(other.getMultiAssessmentXmlDocument(), false)),
        Text(XmlSchema::PrintDoc(controller.getMultiAssessmentXmlDocument(), false)));
}

// A gradebook read from its file is kept without a DOM until a controller
// needs one: saved untouched it gives the bytes the DOM gives; an edit made
// through the DOM it then builds is saved; a malformed file loads nothing.
TEST_F(DataControllerTest, GradebookBuiltOnFirstUse)
{
    // The input mixes a non-ASCII letter, escaped characters, a comment, a CDATA section, line
    // breaks and attributes out of order, all places where saving without a DOM could differ from
    // saving through one.
    Write("assessment.xml",
        "<?xml version=\"1.0\"?>\n<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\""
        " xmlns:vCard=\"http://www.w3.org/2001/vcard-rdf/3.0#\">\n"
        "<voxtal:assessment voxtal:points=\"4\" xml:id=\"assessment.A\"><voxtal:submissions>\n"
        "  <voxtal:submission vCard:Given=\"J\xc3\xa9 &amp; &lt;K&gt;\" voxtal:studentid=\"S1\">"
        "<voxtal:response voxtal:correct=\"correct\" voxtal:questionid=\"q.1\">one &amp; "
        "half</voxtal:response>"
        "<!-- note --><voxtal:content><![CDATA[<b>]]></voxtal:content></voxtal:submission>\n"
        "</voxtal:submissions></voxtal:assessment></voxtal:gradebook>\n");
    ASSERT_TRUE(controller.initialize(Path("assessment.xml"), StringBuffer()));
    // This save has to come before the first request for the document, because that request builds
    // the DOM. The second controller asks for it first, so the two files come from the two
    // different ways of saving.
    ASSERT_TRUE(controller.serializeXmlToFile(Path("unbuilt.xml")));
    DataController built;
    ASSERT_TRUE(built.initialize(Path("assessment.xml"), StringBuffer()));
    ASSERT_TRUE(built.getMultiAssessmentXmlDocument());
    ASSERT_TRUE(built.serializeXmlToFile(Path("built.xml")));
    EXPECT_EQ(Read("unbuilt.xml"), Read("built.xml"));
    // The input has correct before questionid, so this shows that attributes are put in order even
    // when no DOM was built.
    EXPECT_NE(
        Read("unbuilt.xml").indexOf("<voxtal:response voxtal:questionid=\"q.1\" voxtal:correct=\"correct\">"),
        -1)
        << Read("unbuilt.xml").constData();

    // Asking for the document builds the DOM in this controller. From here on a save has to use it
    // and not the text first read, or the edit would be lost.
    xercesc::DOMElement* root = XmlSchema::DocumentElement(controller.getMultiAssessmentXmlDocument());
    ASSERT_TRUE(root);
    root->setAttribute(u"edited", u"yes");
    ASSERT_TRUE(controller.serializeXmlToFile(Path("edited.xml")));
    EXPECT_NE(Read("edited.xml").indexOf("edited=\"yes\""), -1);

    Write("broken.xml",
        "<voxtal:gradebook xmlns:voxtal=\"http://orvan.example/2008/voxtal/\"><a></voxtal:gradebook>");
    // The failed load also drops the gradebook that was loaded before, so there is no document and
    // the later save creates no file.
    EXPECT_FALSE(controller.initialize(Path("broken.xml"), StringBuffer()));
    EXPECT_FALSE(controller.getMultiAssessmentXmlDocument());
    EXPECT_FALSE(controller.serializeXmlToFile(Path("broken-saved.xml")));
    EXPECT_EQ(Read("broken-saved.xml"), QByteArray("<missing>"));
}

TEST_F(DataControllerTest, KeepACopyIsIsolated)
{
    const auto given = XmlSchema::NewDoc(u"<a><b/></a>");
    controller.keepACopyOfThisAssessment(given);
    // Changing the original after the call shows that the controller kept a deep enough copy: the
    // new attribute must not appear in it.
    XmlSchema::DocumentElement(given)->setAttribute(u"x", u"1");
    const auto copy = controller.getKeepACopyOfThisXmlDocument();
    ASSERT_TRUE(XmlSchema::DocumentElement(copy));
    EXPECT_NE(copy, given);
    EXPECT_EQ(Text(XmlSchema::PrintDoc(copy, false)).find(u"x="), std::u16string::npos);

    // A document without a root replaces the earlier copy with one that is not null but has no
    // root either, so a null check alone does not prove that there is content.
    controller.keepACopyOfThisAssessment(XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr)));
    ASSERT_TRUE(controller.getKeepACopyOfThisXmlDocument());
    EXPECT_FALSE(XmlSchema::DocumentElement(controller.getKeepACopyOfThisXmlDocument()));
}

// A write cut short by the file-size limit leaves both old files whole and no stray file.
TEST_F(DataControllerTest, FailedWritesKeepOldFiles)
{
    Voxtal::ByteBuffer bytes;
    bytes = Rdf;
    controller.addRdfData(bytes);
    std::u16string big = u"<g>";
    // Each element is 18 characters, so the document comes to about 360,000, far beyond the 100
    // bytes allowed below.
    for (int i = 0; i < 20000; ++i)
        big += u"<q id=\"question\"/>";
    big += u"</g>";
    controller.setMultiAssessmentXmlDocument(XmlSchema::NewDoc(big.c_str()));
    Write("assessment.xml", "old xml");
    Write("metadata.rdf", "old rdf");

    struct rlimit old { };
    getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error that the controller can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    limit.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &limit);
    // The results are stored and checked only after the limit and the signal handler are restored,
    // so that the test's own output is not subject to the limit.
    const bool xml = controller.serializeXmlToFile(Path("assessment.xml"));
    const bool rdf = controller.serializeGraphToFile(Path("metadata.rdf"), false, false);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(xml);
    EXPECT_FALSE(rdf);
    EXPECT_EQ(Read("assessment.xml"), QByteArray("old xml"));
    EXPECT_EQ(Read("metadata.rdf"), QByteArray("old rdf"));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would raise the
    // count above the two old files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    EXPECT_FALSE(controller.serializeXmlToFile(Path("nowhere/assessment.xml")));
    EXPECT_FALSE(controller.serializeGraphToFile(Path("nowhere/metadata.rdf"), false, false));
}

// A character the printer refuses fails the write instead of emptying the file.
TEST_F(DataControllerTest, PrintingFailureKeepsOldFile)
{
    const auto document = XmlSchema::NewDoc(u"<g/>");
    // XML 1.0 does not allow the control character U+0002 even in escaped form. The DOM accepts it
    // as an attribute value, so the failure appears only when the document is printed. The final 0
    // ends the string.
    const char16_t bad[] = { u'a', 0x0002, 0 };
    XmlSchema::DocumentElement(document)->setAttribute(u"v", bad);
    controller.setMultiAssessmentXmlDocument(document);
    Write("assessment.xml", "old xml");
    EXPECT_FALSE(controller.serializeXmlToFile(Path("assessment.xml")));
    EXPECT_EQ(Read("assessment.xml"), QByteArray("old xml"));
}

} // namespace
