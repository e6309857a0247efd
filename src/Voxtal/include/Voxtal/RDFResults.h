#pragma once

// The rows of a query run, read from Redland on first use (as the SPARQL
// results XML format). Graph results give no rows; Serialize gives them as
// RDF/XML.

#include "Voxtal/RDFGraph.h"
#include "Voxtal/RDFResult.h"

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

namespace Voxtal {

class RDF::Results : private std::vector<Result> {
public:
    explicit Results(librdf_query_results_s* results);
    virtual ~Results();

    Results(const Results&) = delete;
    Results& operator=(const Results&) = delete;

    int length();
    // Outside the rows, one shared empty row.
    Result& operator[](int index);
    // Appends a copy; the position of the new row.
    int Add(Result& row);
    void RemoveAt(int index);
    // Rows are not read again afterwards.
    void Clear();

    // RdfXml only: the SPARQL results document for bindings and booleans,
    // RDF/XML for graph results; otherwise the empty text.
    StringBuffer Serialize(Graph::SerializationFormats::Enumeration format);

    operator librdf_query_results_s*() const { return m_results; }

private:
    // The SPARQL results XML of bindings or a boolean, made once: the
    // handle can be read only once.
    const std::string* ResultsXml();

    friend class Query;

    librdf_query_results_s* m_results;
    bool m_read = false;
    std::string m_xml;
    bool m_haveXml = false;
    // Redland reads the rows from the graph lazily: it must outlive them.
    boost::shared_ptr<Graph> m_graph;
};

} // namespace Voxtal
