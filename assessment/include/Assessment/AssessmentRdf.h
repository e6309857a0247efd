#pragma once

// The five RDF graphs of one lesson's assessment data, shared by the data
// controller and its sub-controllers. Every graph is null until set.

#include <boost/shared_ptr.hpp>

#include "Voxtal/RDF.h"

class AssessmentRdf {
public:
    using GraphPtr = boost::shared_ptr<Voxtal::RDF::Graph>;

    // The lesson's metadata.
    GraphPtr getGraph() const { return m_graph; }
    void setGraph(GraphPtr graph) { m_graph = graph; }
    // Statements built apart from the lesson's, read back as text.
    GraphPtr getTempGraph() const { return m_tempGraph; }
    void setTempGraph(GraphPtr graph) { m_tempGraph = graph; }
    // Kept for the caller; the library never reads it.
    GraphPtr getClipboardGraph() const { return m_clipboardGraph; }
    void setClipboardGraph(GraphPtr graph) { m_clipboardGraph = graph; }
    // The metadata of another lesson whose pages are being imported.
    GraphPtr getKeepACopyGraph() const { return m_keepACopyGraph; }
    void setKeepACopyGraph(GraphPtr graph) { m_keepACopyGraph = graph; }
    // The statements of one page being exported.
    GraphPtr getSerializeGraph() const { return m_serializeGraph; }
    void setSerializeGraph(GraphPtr graph) { m_serializeGraph = graph; }
    void resetSerializeGraph() { m_serializeGraph.reset(); }

private:
    GraphPtr m_graph;
    GraphPtr m_tempGraph;
    GraphPtr m_clipboardGraph;
    GraphPtr m_keepACopyGraph;
    GraphPtr m_serializeGraph;
};
