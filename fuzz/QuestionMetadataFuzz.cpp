// A lesson's metadata (RDF/XML) and gradebook from outside, with a page
// identifier and choice values: every question read, then edits and
// deletions of that page. Reads give known answers, a deleted page has no
// statements left, and the edited gradebook prints and parses back.

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentXml.h"
#include "Assessment/DataControllerHelper.h"
#include "Assessment/QuestionDataController.h"
#include "FuzzSupport.h"
#include "Voxtal/Globals.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XmlSchema.h"

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;

namespace {

// The text is passed as a C string with no length of its own, so it ends at its first NUL. The
// page and values parts were cut at NULs and lose nothing by that.
StringBuffer Text(const std::string& utf8)
{
    return Voxtal::UTF8to16(utf8.c_str(), 0, -1);
}

// The size is passed explicitly, so NULs inside the data are kept, unlike in Text. This matters
// for the last part, the gradebook.
Voxtal::ByteBuffer Bytes(const std::string& data)
{
    Voxtal::ByteBuffer bytes(static_cast<int>(data.size()));
    bytes.Write(
        0, reinterpret_cast<const unsigned char*>(data.data()), 0, static_cast<int>(data.size()), true);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Voxtal::Globals globals;
    // In order: the lesson's RDF, a page identifier, choice values and a gradebook. All four are
    // indexed below without a size check, so SplitAtNul has to return four entries even when the
    // input has fewer NULs.
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 4);
    boost::shared_ptr<Voxtal::RDF::Graph> graph(new Voxtal::RDF::Graph);
    if (!graph->Add(Bytes(parts[0])))
        return 0;
    const StringBuffer page = Text(parts[1]);
    const StringBuffer values = Text(parts[2]);

    boost::shared_ptr<AssessmentXml> xml(new AssessmentXml);
    boost::shared_ptr<AssessmentRdf> rdf(new AssessmentRdf);
    rdf->setGraph(graph);
    // A second Graph object, constructed from the parsed one before the edits further down begin.
    rdf->setKeepACopyGraph(boost::shared_ptr<Voxtal::RDF::Graph>(new Voxtal::RDF::Graph(*graph)));
    QuestionDataController q(xml, rdf);

    const StringBuffer format = q.getQuestionFormat(page);
    // The empty string stands among the answers accepted here, so a page without a format passes,
    // as does one reported as unsupported.
    static const char16_t* const known[] = { u"", u"choice", u"yes-no", u"true-false", u"selection",
        u"fraction", u"decimal", u"short-answer", u"math", u"unsupported" };
    bool isKnown = false;
    for (const char16_t* kind : known)
        isKnown = isKnown || format == kind;
    FUZZ_CHECK(isKnown);
    // An empty points text is accepted only when the page has a blank node.
    FUZZ_CHECK(q.getPoints(page, StringBuffer()).length() > 0 || q.GetBlankNode(page, false, false));
    // The answers of these reads are dropped; the calls just have to get through whatever the
    // graph holds.
    q.getAnswerValue(page, StringBuffer(u"d"));
    q.isOpinionQuestion(page);
    q.isQuestionPage(page, true);
    q.getMathGradingOption(page);
    q.getKQ2Configuration(page, false);
    q.getNote(page);
    q.getExplanation(page);
    q.getLabelStyle(page);
    const Voxtal::StringList tags = q.getTag(page);
    bool notFound = false;
    q.getChoiceValue(page, &notFound, false);
    const Voxtal::StringList objects = q.fromChoiceValueToAnnotationList(values, false);
    for (int i = 0; i < *objects.Count; ++i)
        FUZZ_CHECK(StringBuffer(objects[i]).startsWith(StringBuffer(u"annotation.")));

    bool wasEmpty = false;
    // The deletion comes after the four edits, so it also has to remove what they wrote about the
    // page.
    q.updateTag(page, values);
    q.updateNumericOrFractionAnswer(page, values, values, wasEmpty);
    q.updateMathGradingOption(page, values);
    q.updateChoiceValue(page, values);
    q.deleteQuestionOrTitle(page);
    Voxtal::RDF::Graph::TripleList left;
    // A page identifier that gives no URN has no subject to search for, so both checks after the
    // deletion are skipped.
    const StringBuffer subject = DataControllerHelper::getUrn(page);
    if (subject.length() > 0) {
        // Predicate and object are left null, so the search is by the page's URN alone and one
        // statement found fails the check.
        graph->FindTriples(left, subject, Voxtal::RDF::Node::Types::Uri, nullptr, nullptr,
            Voxtal::RDF::Node::Types::Literal, nullptr, Voxtal::RDF::LockWorldFlag::Take);
        FUZZ_CHECK(left.empty());
        FUZZ_CHECK(!q.isQuestionPage(page, false));
    }

    XmlSchema::Doc gradebook = XmlSchema::NewDoc(Bytes(parts[3]));
    if (gradebook && XmlSchema::DocumentElement(gradebook)) {
        xml->setMultiAssessmentXmlDocument(gradebook);
        // Adding, deleting and adding again makes the second add work on a gradebook that has
        // already been through a deletion. The third part serves twice, as text for the values and
        // as raw bytes for the annotation's XML.
        q.addAnnotationXml(values, page, values, Bytes(parts[2]));
        q.deleteAnnotationXml(values, page, values);
        q.addAnnotationXml(values, page, values, Bytes(parts[2]));
        const XmlSchema::Doc again = XmlSchema::NewDoc(XmlSchema::PrintDocUTF8(gradebook, true));
        FUZZ_CHECK(again && XmlSchema::DocumentElement(again));
    }
    return 0;
}
