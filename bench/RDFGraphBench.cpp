// RDF graph searches, same run: FindTriples on a 100,000-triple graph (all
// statements of one subject, and all 10,000 with one predicate) and Describe
// of a 10,000-node tree, against the same librdf calls made directly
// (find, copy each statement; a breadth-first walk with a hash set).

#include "Voxtal/Globals.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/StringList.h"

#include <benchmark/benchmark.h>
#include <librdf.h>
#include <string>
#include <unordered_set>
#include <vector>

using Graph = Voxtal::RDF::Graph;
using Types = Voxtal::RDF::Node::Types;

namespace {

// Two graphs are built once and shared by three pairs of benchmarks, each pair putting the same
// question to the Graph class and to plain librdf calls. Every benchmark fetches its graph before
// its timed loop, so building is not measured, and compares the last count with a known total
// after it. The direct versions hold the world's mutex during each iteration. The UTF-16 addresses
// in the Graph versions repeat this prefix in full and must change with it.
const std::string kPrefix = "http://orvan.example/bench/";

// Borrows the string's buffer, so the result lasts only as long as the string. A temporary
// argument lives to the end of the full expression, which is enough because librdf copies the text
// into the node.
const unsigned char* U(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.c_str());
}

// The model takes ownership of the three nodes passed to librdf_model_add, so none of them is
// freed here.
void AddDirect(
    librdf_model* model, const std::string& s, const std::string& p, const std::string& o, bool literal)
{
    librdf_world* world = Voxtal::RDF::world;
    librdf_node* object = literal ? librdf_new_node_from_literal(world, U(o), nullptr, 0)
                                  : librdf_new_node_from_uri_string(world, U(o));
    librdf_model_add(model, librdf_new_node_from_uri_string(world, U(s)),
        librdf_new_node_from_uri_string(world, U(p)), object);
}

// 10,000 subjects with 10 predicates each; a binary tree of 10,000 nodes,
// each with a title.
struct Fixture {
    // Literals in the wide graph are all different: subject 4242 with predicate 3 gets "value
    // 42423".
    Fixture()
    {
        librdf_model* flat = *wide;
        for (int s = 0; s < 10000; ++s)
            for (int p = 0; p < 10; ++p)
                AddDirect(flat, kPrefix + "s" + std::to_string(s), kPrefix + "p" + std::to_string(p),
                    "value " + std::to_string(s * 10 + p), true);
        librdf_model* t = *tree;
        for (int n = 0; n < 10000; ++n) {
            const std::string node = kPrefix + "n" + std::to_string(n);
            AddDirect(t, node, kPrefix + "title", "node " + std::to_string(n), true);
            // Node n has children 2n + 1 and 2n + 2 where these exist. Node 4999 links to 9999 but
            // not to 10000, so every node except 0 has exactly one parent, which gives the 9,999
            // links.
            for (int child : { 2 * n + 1, 2 * n + 2 })
                if (child < 10000)
                    AddDirect(t, node, kPrefix + "child", kPrefix + "n" + std::to_string(child), false);
        }
    }
    // Members are constructed in this order and destroyed in reverse, so the globals exist before
    // both graphs and outlive them.
    Voxtal::Globals globals;
    boost::shared_ptr<Graph> wide { new Graph };
    boost::shared_ptr<Graph> tree { new Graph };
};

Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// Each look-up's answer: one subject's 10 statements, one predicate's
// 10,000, the tree's 10,000 titles and 9,999 child links.
constexpr int kBySubject = 10;
constexpr int kByPredicate = 10000;
constexpr int kDescribed = 10000 + 9999;

// Called after the timed loop, so it costs the measurement nothing. A wrong count turns the
// benchmark's result into an error.
void Check(benchmark::State& state, long long got, long long want)
{
    if (got != want)
        state.SkipWithError(
            ("found " + std::to_string(got) + " statements, not " + std::to_string(want)).c_str());
}

// A null node matches anything. The pattern takes ownership of s and p, so callers must make a new
// node for each call and must not free it.
int DirectFind(librdf_model* model, librdf_node* s, librdf_node* p)
{
    librdf_statement* pattern = librdf_new_statement_from_nodes(Voxtal::RDF::world, s, p, nullptr);
    librdf_stream* stream = librdf_model_find_statements(model, pattern);
    std::vector<librdf_statement*> found;
    // The stream's statement is valid only until the stream moves on, so each one is copied before
    // the next step.
    for (; !librdf_stream_end(stream); librdf_stream_next(stream))
        found.push_back(librdf_new_statement_from_statement(librdf_stream_get_object(stream)));
    librdf_free_stream(stream);
    librdf_free_statement(pattern);
    // Freeing the copies is part of the timed work, just as the Graph version destroys its list in
    // every iteration.
    for (librdf_statement* statement : found)
        librdf_free_statement(statement);
    return static_cast<int>(found.size());
}

void FindBySubject_Ours(benchmark::State& state)
{
    Graph& graph = *Data().wide;
    const std::u16string subject = u"http://orvan.example/bench/s4242";
    size_t count = 0;
    for (auto _ : state) {
        Graph::TripleList found;
        benchmark::DoNotOptimize(
            graph.FindTriples(found, subject.c_str(), Types::Uri, nullptr, nullptr, Types::Literal, nullptr));
        count = found.size();
    }
    Check(state, (long long)count, kBySubject);
}

void FindBySubject_Direct(benchmark::State& state)
{
    librdf_model* model = *Data().wide;
    int count = 0;
    for (auto _ : state) {
        boost::recursive_mutex::scoped_lock lock(Voxtal::RDF::worldMutex);
        count = DirectFind(
            model, librdf_new_node_from_uri_string(Voxtal::RDF::world, U(kPrefix + "s4242")), nullptr);
        // The node is made anew inside the loop because DirectFind's pattern frees it.
        benchmark::DoNotOptimize(count);
    }
    Check(state, count, kBySubject);
}

void FindByPredicate_Ours(benchmark::State& state)
{
    Graph& graph = *Data().wide;
    const std::u16string predicate = u"http://orvan.example/bench/p3";
    size_t count = 0;
    for (auto _ : state) {
        Graph::TripleList found;
        benchmark::DoNotOptimize(graph.FindTriples(
            found, nullptr, Types::Uri, predicate.c_str(), nullptr, Types::Literal, nullptr));
        count = found.size();
    }
    Check(state, (long long)count, kByPredicate);
}

void FindByPredicate_Direct(benchmark::State& state)
{
    librdf_model* model = *Data().wide;
    int count = 0;
    for (auto _ : state) {
        boost::recursive_mutex::scoped_lock lock(Voxtal::RDF::worldMutex);
        count = DirectFind(
            model, nullptr, librdf_new_node_from_uri_string(Voxtal::RDF::world, U(kPrefix + "p3")));
        benchmark::DoNotOptimize(count);
    }
    Check(state, count, kByPredicate);
}

void DescribeTree_Ours(benchmark::State& state)
{
    Graph& graph = *Data().tree;
    long long count = 0;
    for (auto _ : state) {
        const boost::shared_ptr<Graph> out = graph.Describe(u"http://orvan.example/bench/n0", Types::Uri);
        benchmark::DoNotOptimize(out.get());
        // A null result becomes -1, which Check reports as an error instead of letting it pass as
        // an empty graph.
        count = out ? librdf_model_size(*out) : -1;
    }
    Check(state, count, kDescribed);
}

// Walks the tree breadth first from n0, copying every statement of each node reached into a new
// model. Node n0 yields its title and two child links, and the two children join the queue.
void DescribeTree_Direct(benchmark::State& state)
{
    librdf_model* model = *Data().tree;
    librdf_world* world = Voxtal::RDF::world;
    long long count = 0;
    for (auto _ : state) {
        boost::recursive_mutex::scoped_lock lock(Voxtal::RDF::worldMutex);
        librdf_storage* storage = librdf_new_storage(world, "trees", "out", nullptr);
        librdf_model* out = librdf_new_model(world, storage, nullptr);
        std::vector<librdf_node*> queue { librdf_new_node_from_uri_string(world, U(kPrefix + "n0")) };
        std::unordered_set<std::string> visited { kPrefix + "n0" };
        // Nodes are not removed as they are visited, so the queue can free them all at the end. An
        // index is used because push_back may move the elements, which would invalidate an
        // iterator.
        for (size_t at = 0; at < queue.size(); ++at) {
            // The pattern frees its own nodes, so it gets a copy and the queued node stays valid.
            librdf_statement* pattern = librdf_new_statement_from_nodes(
                world, librdf_new_node_from_node(queue[at]), nullptr, nullptr);
            librdf_stream* stream = librdf_model_find_statements(model, pattern);
            for (; !librdf_stream_end(stream); librdf_stream_next(stream)) {
                librdf_statement* s = librdf_stream_get_object(stream);
                // Adds a copy, so the output does not depend on the stream's statement.
                librdf_model_add_statement(out, s);
                librdf_node* object = librdf_statement_get_object(s);
                // Titles are literals and stop here; only child links lead further.
                if (librdf_node_is_resource(object)) {
                    const std::string uri
                        = reinterpret_cast<const char*>(librdf_uri_as_string(librdf_node_get_uri(object)));
                    // Queues an address the first time it is seen, so a cycle or a shared child
                    // could not make the walk repeat.
                    if (visited.insert(uri).second)
                        queue.push_back(librdf_new_node_from_node(object));
                }
            }
            librdf_free_stream(stream);
            librdf_free_statement(pattern);
        }
        for (librdf_node* node : queue)
            librdf_free_node(node);
        benchmark::DoNotOptimize(out);
        count = librdf_model_size(out);
        // The model uses the storage, so it is freed first.
        librdf_free_model(out);
        librdf_free_storage(storage);
    }
    Check(state, count, kDescribed);
}

} // namespace

BENCHMARK(FindBySubject_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindBySubject_Direct)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindByPredicate_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(FindByPredicate_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(DescribeTree_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(DescribeTree_Direct)->Unit(benchmark::kMillisecond);

// The stock main prints times only, so each pair is compared by reading its two rows.
BENCHMARK_MAIN();
