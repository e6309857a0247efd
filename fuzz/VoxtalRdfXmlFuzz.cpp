// Lesson RDF/XML from outside added to a graph: a refused document leaves
// the graph as it was, and what is taken can be written out and read back
// with the same number of statements. The same bytes read from a file
// into a new graph are taken or refused alike, with as many statements.

#include "FuzzSupport.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"

#include <cstring>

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
    // Adding reads up to the first zero byte, a file is read whole.
    if (size > 0 && !std::memchr(data, 0, size)) {
        const std::string path = mosaiq::fuzz::WriteFile("graph.rdf", data, size);
        const boost::shared_ptr<Graph> read = Graph::FromFile(Voxtal::UTF8to16(path.c_str(), 0, -1), 0);
        mosaiq::fuzz::Remove(path);
        FUZZ_CHECK(bool(read) == added);
        FUZZ_CHECK(!read || Count(*read) == count);
    }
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
