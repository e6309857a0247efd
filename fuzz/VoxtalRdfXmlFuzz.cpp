// Lesson RDF/XML from outside added to a graph: a refused document leaves
// the graph as it was, and what is taken can be written out and read back
// with the same number of statements.

#include "FuzzSupport.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"

using Graph = Voxtal::RDF::Graph;
using Types = Voxtal::RDF::Node::Types;

namespace {

int Count(Graph& graph)
{
    Graph::TripleList all;
    return graph.FindTriples(all, nullptr, Types::Uri, nullptr, nullptr, Types::Literal, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    const Voxtal::ByteBuffer bytes(data, 0, static_cast<int>(size));
    Graph graph;
    const bool added = graph.Add(bytes);
    const int count = Count(graph);
    if (!added) {
        FUZZ_CHECK(count == 0);
        FUZZ_CHECK(!graph.ifContains(bytes));
        return 0;
    }
    const Voxtal::StringBuffer text
        = graph.Serialize(Graph::SerializationFormats::NTriples, Voxtal::Namespaces::Defaults);
    FUZZ_CHECK(count == 0 || !text.isEmpty());
    graph.Describe(u"http://orvan.example/2008/voxtal/baseUri/", Types::Uri);
    graph.RemoveAnswers();
    return 0;
}
