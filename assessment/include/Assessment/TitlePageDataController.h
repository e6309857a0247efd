#pragma once
// The RDF statements of a lesson's title page and of the assessment made
// from it: reading and updating the title page's fields and settings, adding
// a title page, and replacing the lesson's assessment statements.
//
// Values are written as plain literals exactly as passed; the settings are
// the full value identifiers of the vocabulary, never short forms.

#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>
#include <vector>

namespace Voxtal {
class StringList;
}
class AssessmentRdf;
class AssessmentXml;

class TitlePageDataController {
public:
    using TripleList = std::vector<boost::shared_ptr<Voxtal::RDF::Triple>>;

    TitlePageDataController(
        const boost::shared_ptr<AssessmentXml>& xmlHolder, const boost::shared_ptr<AssessmentRdf>& rdfHolder);
    ~TitlePageDataController();
    TitlePageDataController(const TitlePageDataController&) = delete;
    TitlePageDataController& operator=(const TitlePageDataController&) = delete;

    // The first stored value, the default when there is none, the empty text
    // when the graph itself is missing.
    Voxtal::StringBuffer getAssessmentTitle(const Voxtal::StringBuffer& pageId,
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeptCopy);
    Voxtal::StringBuffer getAssessmentSubject(const Voxtal::StringBuffer& pageId,
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeptCopy);
    Voxtal::StringBuffer getAssessmentTopic(const Voxtal::StringBuffer& pageId,
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeptCopy);
    Voxtal::StringBuffer getAssessmentType(const Voxtal::StringBuffer& pageId,
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeptCopy);
    Voxtal::StringBuffer getAssessmentTimeLimit(const Voxtal::StringBuffer& pageId,
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeptCopy);
    Voxtal::StringBuffer getAssessmentFeedback(const Voxtal::StringBuffer& pageId,
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeptCopy);
    Voxtal::StringBuffer getAssessmentDisplayAverage(const Voxtal::StringBuffer& pageId,
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeptCopy);
    Voxtal::StringBuffer getAssessmentDisplayCorrect(const Voxtal::StringBuffer& pageId,
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeptCopy);
    Voxtal::StringBuffer getRememberNames(const Voxtal::StringBuffer& pageId,
        const Voxtal::StringBuffer& defaultValue, const bool& fromKeptCopy);

    // The page prefix is always added, even to an identifier holding ":".
    bool isTitlePage(const Voxtal::StringBuffer& pageId, const bool& fromKeptCopy);

    // Replace every statement of the field in the main graph.
    bool updateAssessmentTitle(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& value);
    bool updateAssessmentSubject(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& value);
    bool updateAssessmentTopic(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& value);
    bool updateAssessmentType(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& value);
    bool updateAssessmentTimeLimit(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& value);
    bool updateRememberNames(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& value);
    bool updateAssessmentFeedback(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& value);
    // These two replace only the first statement found, in the main and the
    // temporary graph.
    bool updateAssessmentDisplayCorrectAnswer(
        const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& value);
    bool updateAssessmentAverageFeedback(const Voxtal::StringBuffer& pageId, const char16_t* value);

    // Into the serialization graph, else the temporary one, else the main
    // one; nothing is removed first.
    bool addTitlePage(const Voxtal::StringBuffer& pageId, const Voxtal::StringBuffer& title,
        const Voxtal::StringBuffer& subject, const Voxtal::StringBuffer& topic,
        const Voxtal::StringBuffer& type, const Voxtal::StringBuffer& feedback,
        const Voxtal::StringBuffer& displayCorrect, const Voxtal::StringBuffer& displayAverage,
        const Voxtal::StringBuffer& rememberNames, const bool& unused, const bool& toTempGraph,
        const bool& toSerializeGraph);

    // Keeps the statements whose subject is an assessment, in their order.
    static void getOnlyAssessmentTriples(TripleList& triples);
    void removePreviousAssessment();
    // False only when there is no main graph.
    bool addAssessment(const Voxtal::StringBuffer& assessmentId, const Voxtal::StringBuffer& titlePageId);
    // Copies each assessment of the kept copy under a new identifier into
    // the main graph; the lists gain the old and new identifiers pairwise.
    void replaceAssessment(Voxtal::StringList& oldIds, Voxtal::StringList& newIds);

private:
    Voxtal::StringBuffer read(const Voxtal::StringBuffer& pageId, const char16_t* predicate,
        const Voxtal::StringBuffer& defaultValue, bool fromKeptCopy) const;
    bool update(
        const Voxtal::StringBuffer& pageId, const char16_t* predicate, const Voxtal::StringBuffer& value);
    bool updateSetting(const Voxtal::StringBuffer& pageId, const char16_t* predicate, const char16_t* value);

    boost::shared_ptr<AssessmentXml> m_xml;
    boost::shared_ptr<AssessmentRdf> m_rdf;
};
