#pragma once

// The gradebook controller: builds the gradebook of one assessment page by
// page, merges it into the lesson's gradebook, looks questions, assessments
// and submissions up in it, drops unsupported questions and re-keys the
// gradebook of imported content. It reads titles and roles from the RDF
// metadata too.

#include "Voxtal/StringBuffer.h"
#include "Voxtal/StringList.h"

#include <boost/shared_ptr.hpp>
#include <map>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {
class XmlDocument;
}

class AssessmentRdf;
class AssessmentXml;

class AssessmentDataController {
public:
    using DocumentPtr = boost::shared_ptr<Voxtal::XmlDocument>;
    using IdentifierMap = std::map<Voxtal::StringBuffer, Voxtal::StringBuffer>;

    AssessmentDataController(
        const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder);
    ~AssessmentDataController();

    AssessmentDataController(const AssessmentDataController&) = delete;
    AssessmentDataController& operator=(const AssessmentDataController&) = delete;

    // Builds gradebook, assessment, link, questions, presentations and
    // submissions on the document and records their elements in the holder
    // (the submissions element only unless keepSubmissionsPointer). Resets
    // the assessment's entry of the submissions map.
    bool createXmlDocStructure(DocumentPtr& document, const Voxtal::StringBuffer& assessmentId,
        const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& accumulationId,
        const Voxtal::StringBuffer& linkReference, const bool& anonymous, const bool& keepSubmissionsPointer,
        Voxtal::StringBuffer& submissionsId);
    // One question with its inputs and choices, and its presentation, into
    // the elements the last createXmlDocStructure recorded.
    bool addPageXml(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& points,
        const Voxtal::StringBuffer& questionNumber, const Voxtal::StringBuffer& supported,
        const Voxtal::StringBuffer& questionText, const Voxtal::StringList& inputIds,
        const Voxtal::StringList& choiceIds, const Voxtal::StringList& presentationIds,
        const Voxtal::StringList& presentationTexts);
    // Into an empty lesson gradebook the whole document goes; into one that
    // has content only its first assessment, replacing the assessment of
    // the same page unless keepExisting. A copy whose id an assessment
    // left in the gradebook has takes a new one, its submissions element
    // too, and its submissions go into the map under it.
    bool appendAssessment(DocumentPtr& document, const bool& keepExisting, const Voxtal::StringBuffer& pageId,
        Voxtal::StringBuffer& replacedId);

    DocumentPtr getAssessmentXml(const Voxtal::StringBuffer& assessmentId);
    Voxtal::StringBuffer getQuestionId(
        const Voxtal::StringBuffer& assessmentId, const Voxtal::StringBuffer& pageId);
    bool isQuestionGuidFound(
        const Voxtal::StringBuffer& assessmentId, const Voxtal::StringBuffer& questionId);
    // Without a match the document has no root.
    DocumentPtr getSubmissionsNode(const Voxtal::StringBuffer& assessmentId);
    DocumentPtr getDummySubmissionNode();

    // Questions whose "supported" is exactly "false" go, with their
    // presentations.
    bool removeUnsupportedQuestionsFromXml(DocumentPtr& document);
    // Page and object maps: importing identifier -> identifier in the kept
    // copy; assessment map: kept identifier -> new one. Null without a kept
    // copy.
    DocumentPtr replaceGuidsInKeepACopyOfThisAssessment(
        const IdentifierMap& pageMap, const IdentifierMap& objectMap, const IdentifierMap& assessmentMap);

    // The presentations document of a page saved for the gallery.
    bool createPresentationsXmlHeader(
        DocumentPtr& document, xercesc::DOMElement*& root, const Voxtal::StringBuffer& targetFileSize);
    void addPresentationElement(xercesc::DOMElement*& parent, const Voxtal::StringBuffer& reference,
        const Voxtal::StringBuffer& identifier);

    // The identifiers of the lesson gradebook's assessments, in document
    // order; the list is this controller's and is refilled on every call.
    Voxtal::StringList& getAssessmentGuids();

    Voxtal::StringBuffer getAssessmentRole(const Voxtal::StringBuffer& pageId);
    Voxtal::StringBuffer getAssessmentTitle(
        const Voxtal::StringBuffer& assessmentId, const bool& fromKeptCopy);
    // True when there is no main graph or it holds no statement.
    bool isEmpty();

private:
    boost::shared_ptr<AssessmentRdf> m_rdf;
    boost::shared_ptr<AssessmentXml> m_xml;
    Voxtal::StringList m_assessmentGuids;
};
