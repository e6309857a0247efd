#pragma once

// Results tables, histograms and question XML from response data.

#include "LessonDeclarations.h"
#include "Voxtal/RDF.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

class CVoxtalUtils {
public:
    CVoxtalUtils() = delete;

    static void MakeResultsTable(xercesc::DOMElement* const& assessment,
        const boost::shared_ptr<Voxtal::RDF::Graph>& graph, xercesc::DOMElement* const& submissions,
        CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
        CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, CAtlArray<CAtlString>& labels,
        const Voxtal::StringBuffer& filter);
    static CAtlString MakeResponseHistogram(PAGE_ID page, unsigned choiceCount,
        const CQuestionAttributes& question, CAtlArray<RESPONSE>& responses);
    static CAtlString MakeQuestionXML(
        const boost::shared_ptr<IScrivletDocument>& document, const CAtlArray<PAGE_ID>& pages, bool feedback);
};
