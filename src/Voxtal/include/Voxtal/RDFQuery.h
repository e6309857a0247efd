#pragma once

// A SPARQL query, parsed when made. A text that does not parse leaves
// Parsed false with the error code "##parse error ##".

#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {

class RDF::Query {
public:
    struct Languages {
        enum Enumeration { Sparql = 0 };
    };

    Query(const char16_t* text, Languages::Enumeration language);
    virtual ~Query();

    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // The rows, or an empty pointer when the query did not parse, the graph
    // has no model or the run fails.
    boost::shared_ptr<Results> Execute(boost::shared_ptr<Graph>& graph);

    operator librdf_query_s*() const { return m_query; }

private:
    librdf_query_s* m_query = nullptr;
    bool m_parsed = false;
    StringBuffer m_text;
    StringBuffer m_errorCode;
    StringBuffer m_errorMessage;
    Languages::Enumeration m_language;

public:
    const StringBuffer* const Text;
    const Languages::Enumeration* const Language;
    const bool* const Parsed;
    const StringBuffer* const ErrorCode;
    const StringBuffer* const ErrorMessage;
};

} // namespace Voxtal
