#include "CVoxtalUtils.h"

void CVoxtalUtils::MakeResultsTable(xercesc::DOMElement* const& assessment,
    const boost::shared_ptr<Voxtal::RDF::Graph>& graph, xercesc::DOMElement* const& submissions,
    CAtlArray<boost::shared_ptr<tagSTUDENT>>& students,
    CAtlArray<boost::shared_ptr<CQuestionAttributes>>& questions, CAtlArray<CAtlString>& labels,
    const Voxtal::StringBuffer& filter)
{
    // not built yet
}

CAtlString CVoxtalUtils::MakeResponseHistogram(
    PAGE_ID page, unsigned choiceCount, const CQuestionAttributes& question, CAtlArray<RESPONSE>& responses)
{
    // not built yet
    return {};
}

CAtlString CVoxtalUtils::MakeQuestionXML(
    const boost::shared_ptr<IScrivletDocument>& document, const CAtlArray<PAGE_ID>& pages, bool feedback)
{
    // not built yet
    return {};
}
