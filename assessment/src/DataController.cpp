/*
 * Loads, hands out and saves the RDF graphs and XML documents behind the assessments. Everything
 * is kept in two stores, m_rdf and m_xml, which the six sub-controllers share, so data set through
 * this class reaches them too. A gradebook file may stay in a compact form until someone asks for
 * its DOM, and saving picks the printer that fits the form at hand. Loading RDF from a path
 * replaces the sub-controllers, so fetch them again afterwards.
 */
#include "Assessment/DataController.h"

#include "Assessment/AssessmentDataController.h"
#include "Assessment/AssessmentRdf.h"
#include "Assessment/DataControllerFactory.h"
#include "Assessment/QuestionDataController.h"
#include "Assessment/QuestionResponseDataController.h"
#include "Assessment/ResultsDataController.h"
#include "Assessment/StudentDataController.h"
#include "Assessment/TitlePageDataController.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlCompactDocument.h"
#include "Voxtal/XmlSchema.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <xercesc/dom/DOM.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;
namespace NS = Voxtal::Namespaces;

namespace {

// Pairs each prefix with its namespace for the RDF serializer; both ways of writing a graph use
// it, so they name things alike.
Voxtal::XPathVariables Bindings()
{
    return Voxtal::XPathVariables(NS::Prefix::Voxtal, NS::Uri::Voxtal, NS::Prefix::DC, NS::Uri::DC);
}

// The gradebook's attributes in the order its format gives them, per
// element of the response namespace, by names; the others follow by name.
int DataControllerGradebookRank(
    const char16_t* elementSpace, const char16_t* elementLocal, const char16_t* space, const char16_t* local)
{
    // The values index the spaces array further down, so both must keep the same order.
    enum Space { V, None, Xml, XLink, VCard };
    struct Name {
        Space space;
        const char16_t* local;
    };
    // Must stay a plain aggregate. The list does not own its elements; they live as long as the
    // table only because the table initializes this member directly.
    struct Order {
        const char16_t* element;
        std::initializer_list<Name> attributes;
    };
    // The position in a list is the rank, so moving an entry changes the saved order. A submission
    // has "marked" twice, without a namespace at rank 2 and in the Voxtal namespace at rank 5.
    static const Order orders[] = {
        { u"gradebook", { { Xml, u"id" } } },
        { u"assessment",
            { { Xml, u"id" }, { V, u"anonymous" }, { V, u"resourceid" }, { V, u"titlepage" },
                { V, u"accumulationid" }, { V, u"points" } } },
        { u"link", { { XLink, u"href" }, { V, u"rel" } } },
        { u"question",
            { { V, u"resourceid" }, { V, u"points" }, { V, u"questionnumber" }, { V, u"supported" },
                { Xml, u"id" } } },
        { u"input", { { V, u"resourceid" }, { Xml, u"id" } } },
        { u"choice", { { V, u"resourceid" }, { Xml, u"id" } } },
        { u"presentations", { { V, u"mimetype" }, { V, u"targetfilesize" } } },
        { u"presentation", { { V, u"resourceid" } } },
        { u"content", { { XLink, u"href" } } },
        { u"submissions",
            { { Xml, u"id" }, { V, u"started" }, { V, u"stopped" }, { V, u"importedresults" },
                { V, u"averagemarks" }, { V, u"score" } } },
        { u"submission",
            { { V, u"studentid" }, { V, u"number" }, { None, u"marked" }, { V, u"submitted" },
                { V, u"started" }, { V, u"marked" }, { V, u"bonusmarks" }, { V, u"absent" },
                { VCard, u"Family" }, { VCard, u"Given" }, { V, u"marks" } } },
        { u"response",
            { { V, u"questionid" }, { V, u"submitted" }, { V, u"computermarks" }, { V, u"teachermarks" },
                { V, u"correct" }, { V, u"duration" } } },
    };
    // Compares the text, not the pointers. Null counts as empty, since a missing namespace may
    // come as null and a string_view must not be built from null.
    const auto same = [](const char16_t* a, const char16_t* b) {
        return std::u16string_view(a ? a : u"") == std::u16string_view(b ? b : u"");
    };
    if (!same(elementSpace, NS::Uri::Voxtal))
        return -1;
    // One URI for each Space value, in the order of the enum; the empty text stands for attributes
    // without a namespace.
    const char16_t* spaces[] = { NS::Uri::Voxtal, u"", NS::Uri::Xml, NS::Uri::XLink, NS::Uri::vCard };
    for (const Order& order : orders) {
        if (!same(elementLocal, order.element))
            continue;
        // Counts the entries passed before the match: on a question, "resourceid" gets 0 and the
        // xml "id" gets 4.
        int rank = 0;
        for (const Name& name : order.attributes) {
            if (same(space, spaces[name.space]) && same(local, name.local))
                return rank;
            ++rank;
        }
        // Each element is in the table once, so there is no use in searching on.
        return -1;
    }
    return -1;
}

} // namespace

boost::shared_ptr<IDataController> DataControllerFactory::createDataController()
{
    return boost::shared_ptr<IDataController>(new DataController);
}

DataController::DataController()
    : m_rdf(new AssessmentRdf)
    , m_xml(new AssessmentXml)
{
    // The stores are made in the initializer list, before this call hands them to the
    // sub-controllers.
    makeSubControllers();
}

DataController::~DataController() = default;

// Gives all six the same two stores. On a repeated call the old sub-controllers live on only where
// someone still holds a pointer to them.
void DataController::makeSubControllers()
{
    m_assessment.reset(new AssessmentDataController(m_xml, m_rdf));
    m_question.reset(new QuestionDataController(m_xml, m_rdf));
    m_results.reset(new ResultsDataController(m_xml, m_rdf));
    m_student.reset(new StudentDataController(m_xml, m_rdf));
    m_titlePage.reset(new TitlePageDataController(m_xml, m_rdf));
    m_questionResponse.reset(new QuestionResponseDataController(m_xml, m_rdf));
}

// Either path may be empty, and its part is then skipped. RDF comes first, and the result speaks
// for the gradebook only.
bool DataController::initialize(const StringBuffer& gradebookPath, const StringBuffer& rdfPath)
{
    if (!Voxtal::IsEmptyString(rdfPath)) {
        m_rdf->setGraph(
            Voxtal::RDF::Graph::FromFile(rdfPath, Voxtal::RDF::Graph::SerializationFormats::RdfXml));
        // Temporary and clipboard content belongs to the previous graph, so both start empty
        // again. The keep-a-copy and serialize graphs are not touched.
        m_rdf->setTempGraph(GraphPtr(new Voxtal::RDF::Graph));
        m_rdf->setClipboardGraph(GraphPtr(new Voxtal::RDF::Graph));
        makeSubControllers();
    }
    // Without a gradebook path the earlier gradebook and its submissions map stay.
    if (Voxtal::IsEmptyString(gradebookPath))
        return true;
    // Read without a DOM where the reader can: the controllers build it
    // when they first need the gradebook, a save without edits never does.
    const Voxtal::XmlCompactDocument::Read read = Voxtal::XmlCompactDocument::FromFile(gradebookPath);
    // Each setter drops the other form, so the store never holds a compact gradebook and a DOM
    // side by side.
    if (read.compact)
        m_xml->setUnbuiltMultiAssessmentDocument(read.compact);
    else
        m_xml->setMultiAssessmentXmlDocument(read.dom);
    // Entries made for the previous gradebook must not be found together with the new one.
    m_xml->GetSubmissionsMap().RemoveAll();
    return bool(read);
}

// Builds the DOM at once instead of keeping a compact form, so a later save goes through the DOM
// printer.
bool DataController::initializePreviouslyRunAssessmentDataFromString(const StringBuffer& gradebook)
{
    m_xml->GetSubmissionsMap().RemoveAll();
    // The empty text would give an empty document; it stands for no gradebook.
    if (Voxtal::IsEmptyString(gradebook))
        m_xml->setMultiAssessmentXmlDocument(DocumentPtr());
    else
        m_xml->setMultiAssessmentXmlDocument(XmlSchema::NewDoc(static_cast<const char16_t*>(gradebook)));
    return true;
}

void DataController::addRdfData(const Voxtal::ByteBuffer& rdfXml)
{
    // Data given before any graph still has to land somewhere.
    if (!m_rdf->getGraph())
        m_rdf->setGraph(GraphPtr(new Voxtal::RDF::Graph));
    // Adds to what the graph already holds rather than replacing it.
    m_rdf->getGraph()->Add(rdfXml);
}

// The pointer shares ownership and stays usable after initialize, but from then on it may no
// longer be the sub-controller in use here.
boost::shared_ptr<AssessmentDataController> DataController::getAssessmentDataController()
{
    return m_assessment;
}
boost::shared_ptr<QuestionDataController> DataController::getQuestionDataController()
{
    return m_question;
}
boost::shared_ptr<ResultsDataController> DataController::getResultsDataController()
{
    return m_results;
}
boost::shared_ptr<StudentDataController> DataController::getStudentDataController()
{
    return m_student;
}
boost::shared_ptr<TitlePageDataController> DataController::getTitlePageDataController()
{
    return m_titlePage;
}
boost::shared_ptr<QuestionResponseDataController> DataController::getQuestionResponseDataController()
{
    return m_questionResponse;
}

// The graph accessors keep nothing here; they read and write the store that the sub-controllers
// share.
IDataController::GraphPtr DataController::getClipboardRdfGraph()
{
    return m_rdf->getClipboardGraph();
}
IDataController::GraphPtr DataController::getKeepACopyRdfGraph()
{
    return m_rdf->getKeepACopyGraph();
}
IDataController::GraphPtr DataController::getRdfGraph()
{
    return m_rdf->getGraph();
}
IDataController::GraphPtr DataController::getTempRdfGraph()
{
    return m_rdf->getTempGraph();
}
IDataController::GraphPtr DataController::getSerializeGraph()
{
    return m_rdf->getSerializeGraph();
}
void DataController::setClipboardRdfGraph(GraphPtr graph)
{
    m_rdf->setClipboardGraph(graph);
}
void DataController::setKeepACopyRdfGraph(GraphPtr graph)
{
    m_rdf->setKeepACopyGraph(graph);
}
void DataController::setRdfGraph(GraphPtr graph)
{
    m_rdf->setGraph(graph);
}
void DataController::setTempRdfGraph(GraphPtr graph)
{
    m_rdf->setTempGraph(graph);
}
void DataController::setSerializeGraph(GraphPtr graph)
{
    m_rdf->setSerializeGraph(graph);
}

void DataController::initializeSerializeGraph()
{
    // Reset comes before the set, so that it works on the old graph and not on the new one.
    resetSerializeGraph();
    m_rdf->setSerializeGraph(GraphPtr(new Voxtal::RDF::Graph));
}

void DataController::resetSerializeGraph()
{
    m_rdf->resetSerializeGraph();
}

// The one place where the two flags select a graph, shared by the string and file output.
// Temporary is tested first, so serialization has no effect when both are true. The result may be
// null, and callers check for that.
IDataController::GraphPtr DataController::chooseGraph(bool temporary, bool serialization) const
{
    if (temporary)
        return m_rdf->getTempGraph();
    if (serialization)
        return m_rdf->getSerializeGraph();
    return m_rdf->getGraph();
}

StringBuffer DataController::serializeGraphToString(const bool& temporary, const bool& serialization)
{
    const GraphPtr graph = chooseGraph(temporary, serialization);
    if (!graph)
        return Voxtal::EmptyString;
    return graph->Serialize(Voxtal::RDF::Graph::SerializationFormats::RdfXml, Bindings());
}

bool DataController::serializeGraphToFile(
    const StringBuffer& path, const bool& temporary, const bool& serialization)
{
    return serializeRdfGraphToFile(path, chooseGraph(temporary, serialization));
}

// Returns false without touching the file when there is no graph or the serializer fails.
bool DataController::serializeRdfGraphToFile(const StringBuffer& path, const GraphPtr& graph)
{
    if (!graph)
        return false;
    // Into memory first, so a failing serializer never touches the old file.
    std::string bytes;
    if (!graph->Serialize(bytes, Voxtal::RDF::Graph::SerializationFormats::RdfXml, Bindings()))
        return false;
    // The length goes along with the data, so the bytes need no terminator.
    return Voxtal::BytesToFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path);
}

IDataController::DocumentPtr DataController::getXmlDocument()
{
    return m_xml->getXmlDocument();
}
// Not a plain read: the store may build the DOM here and drop the compact form.
IDataController::DocumentPtr DataController::getMultiAssessmentXmlDocument()
{
    return m_xml->getMultiAssessmentXmlDocument();
}
xercesc::DOMElement* DataController::getAssessmentElement()
{
    return m_xml->getAssessmentElement();
}
IDataController::DocumentPtr DataController::getKeepACopyOfThisXmlDocument()
{
    return m_xml->getKeepACopyOfThisXmlDocument();
}
xercesc::DOMElement* DataController::getPresentationsElement()
{
    return m_xml->getPresentationsElement();
}
xercesc::DOMElement* DataController::getQuestionsElement()
{
    return m_xml->getQuestionsElement();
}
xercesc::DOMElement* DataController::getSubmissionsElement()
{
    return m_xml->getSubmissionsElement();
}
// Callers change the stored map directly; both ways of loading a gradebook empty it.
AssessmentXml::SubmissionsMap& DataController::getSubmissionsMap()
{
    return m_xml->GetSubmissionsMap();
}
void DataController::setXmlDocument(DocumentPtr document)
{
    m_xml->setXmlDocument(document);
}
void DataController::setAssessmentElement(xercesc::DOMElement* element)
{
    m_xml->setAssessmentElement(element);
}
void DataController::setKeepACopyOfThisXmlDocument(DocumentPtr document)
{
    m_xml->setKeepACopyOfThisXmlDocument(document);
}
// Also drops a compact gradebook not yet built, but leaves the submissions map alone, unlike the
// loading methods.
void DataController::setMultiAssessmentXmlDocument(DocumentPtr document)
{
    m_xml->setMultiAssessmentXmlDocument(document);
}
void DataController::setPresentationsElement(xercesc::DOMElement* element)
{
    m_xml->setPresentationsElement(element);
}
void DataController::setQuestionsElement(xercesc::DOMElement* element)
{
    m_xml->setQuestionsElement(element);
}
void DataController::setSubmissionsElement(xercesc::DOMElement* element)
{
    m_xml->setSubmissionsElement(element);
}

// Saves from whichever form the gradebook is in. Both printers get the same rank function, so the
// attribute order does not depend on whether a DOM was built.
bool DataController::serializeXmlToFile(const StringBuffer& path)
{
    // Has to be asked before the document getter, which would build the DOM and lose the cheap way
    // of saving.
    if (const auto unbuilt = m_xml->getUnbuiltMultiAssessmentDocument()) {
        const Voxtal::ByteBuffer bytes = unbuilt->PrintUTF8(DataControllerGradebookRank);
        // If printing gave nothing, the write is skipped and an existing file stays as it was.
        return bytes && Voxtal::BytesToFile(bytes, path);
    }
    const DocumentPtr document = m_xml->getMultiAssessmentXmlDocument();
    // No gradebook in either form: report failure and leave the file alone.
    if (!document)
        return false;
    Voxtal::ByteBuffer bytes;
    // A document without a root skips the printer and goes on to the write with empty bytes, which
    // is not treated as a failure.
    if (XmlSchema::DocumentElement(document)) {
        bytes = XmlSchema::PrintDocUTF8(
            document, true, Voxtal::XmlCompactDocument::DomRank(DataControllerGradebookRank));
        // A document with a root never prints as nothing: the printer failed.
        if (!bytes)
            return false;
    }
    return Voxtal::BytesToFile(bytes, path);
}

void DataController::keepACopyOfThisAssessment(const DocumentPtr& gradebook)
{
    const DocumentPtr copy = XmlSchema::NewDoc(static_cast<const char16_t*>(nullptr));
    // The store and the local pointer share one document, so the content imported below shows up
    // in the stored copy.
    m_xml->setKeepACopyOfThisXmlDocument(copy);
    // A gradebook without a root still replaces the earlier copy, just with nothing imported into
    // it.
    if (xercesc::DOMElement* root = XmlSchema::DocumentElement(gradebook))
        XmlSchema::Import(copy, root);
}
