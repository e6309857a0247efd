// A lesson's gradebook, an imported submissions document and the metadata
// of a kept lesson, all from outside: totals, averages, marks, submissions
// written back, and the title page and assessments read from the metadata.
// Whatever they hold, nothing crashes, the gradebook prints and parses back
// and the old and new assessment identifiers pair up.

#include "Assessment/AssessmentRdf.h"
#include "Assessment/AssessmentXml.h"
#include "Assessment/ResultsDataController.h"
#include "Assessment/StudentDataController.h"
#include "Assessment/TitlePageDataController.h"
#include "FuzzSupport.h"
#include "Voxtal/Globals.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"
#include "Voxtal/XmlSchema.h"

#include <xercesc/dom/DOMElement.hpp>

using Voxtal::StringBuffer;
using Voxtal::XmlSchema;

namespace {

// Feeds three parts of the input to controllers that share one AssessmentXml and one
// AssessmentRdf, so what one writes the others can see. The gradebook must have its total points
// calculated and be set on the shared object before submissions are added and averaged. The
// metadata part runs on its own afterwards, whether or not the gradebook parsed.
Voxtal::ByteBuffer Bytes(const std::string& text)
{
    Voxtal::ByteBuffer bytes(static_cast<int>(text.size()));
    bytes.Write(
        0, reinterpret_cast<const unsigned char*>(text.data()), 0, static_cast<int>(text.size()), true);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Voxtal::Globals globals;
    // In order: the gradebook, the submissions to import and the metadata.
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 3);
    boost::shared_ptr<AssessmentXml> xml(new AssessmentXml);
    boost::shared_ptr<AssessmentRdf> rdf(new AssessmentRdf);
    ResultsDataController results(xml, rdf);
    StudentDataController students(xml, rdf);
    TitlePageDataController titlePage(xml, rdf);

    XmlSchema::Doc lesson = XmlSchema::NewDoc(Bytes(parts[0]));
    if (lesson) {
        results.calculateTotalPoints(lesson);
        xml->setMultiAssessmentXmlDocument(lesson);
        // This may be null when the second part does not parse; the loop then skips only the
        // import.
        AssessmentXml::DocumentPtr imported = XmlSchema::NewDoc(Bytes(parts[1]));
        int n = 0;
        if (xercesc::DOMElement* gradebook = XmlSchema::DocumentElement(lesson)) {
            const Voxtal::XmlElementList assessments = XmlSchema::GetAllChildElements(gradebook);
            // At most eight children of the root are used, whatever their names. Their identifiers
            // may be missing or repeated, which the controllers have to bear.
            for (int i = 0; i < *assessments.Count && n < 8; ++i, ++n) {
                const StringBuffer id(XmlSchema::GetAttribute(
                    assessments[i], u"id", u"http://www.w3.org/XML/1998/namespace", nullptr));
                xercesc::DOMElement* submission
                    = students.addStudentSubmission(id, u"S", u"1", u"F", u"G", false);
                // Takes the element just returned, so the response goes into the submission added
                // for this same identifier.
                students.addOldResponseToSubmission(submission, u"question.1", u"1", u"x", false);
                // Comes after the submission and its response are added, and before the average
                // and total are asked for.
                results.addSubmissionsToAssessmentXml(id);
                results.calculateAverageMarks(id);
                results.getTotalPoints(id);
                if (imported)
                    results.importSubmissions(imported, id);
            }
        }
        results.saveSubmissionXmlMap();
        // A root that is there after the edits must survive printing and parsing; a lesson without
        // one is passed over.
        if (XmlSchema::DocumentElement(lesson)) {
            const XmlSchema::Doc again = XmlSchema::NewDoc(XmlSchema::PrintDocUTF8(lesson, true));
            FUZZ_CHECK(again && XmlSchema::DocumentElement(again));
        }
    }

    AssessmentRdf::GraphPtr kept(new Voxtal::RDF::Graph);
    // Metadata that the graph refuses ends the run here without counting as a failure.
    if (kept->Add(Bytes(parts[2]))) {
        rdf->setKeepACopyGraph(kept);
        // The lesson's own graph starts empty, so the metadata to be read comes from the kept
        // graph alone.
        rdf->setGraph(AssessmentRdf::GraphPtr(new Voxtal::RDF::Graph));
        titlePage.isTitlePage(u"P0", true);
        titlePage.getAssessmentTitle(u"P0", u"", true);
        Voxtal::StringList oldIds, newIds;
        titlePage.replaceAssessment(oldIds, newIds);
        // The two lists pair by position, so a difference in length would leave an identifier
        // without a partner.
        FUZZ_CHECK(*oldIds.Count == *newIds.Count);
        FUZZ_CHECK(titlePage.addAssessment(u"assessment.F", u"P0"));
    }
    return 0;
}
