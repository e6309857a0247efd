/*
 * Represents a statement as three shared nodes and converts it to and from Redland's form. Wrapped
 * statements place their nodes in a PartsBlock, which holds the references to the terms, while a
 * Batch also places the triples of a search in blocks that grow with the result. The pointers
 * handed out share ownership of a whole block, so it lives until the last of them goes. Large
 * blocks are recycled through a store with its own mutex. MakeStatement goes the other way, from
 * nodes to a Redland statement.
 */
#include "Voxtal/RDFTriple.h"

#include "RDFNative.h"
#include "Voxtal/Globals.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace Voxtal {

namespace {

// The qualifier matters only for a literal; for other types, or when it is null or empty, the type
// alone decides.
boost::shared_ptr<RDF::Node> ObjectOf(
    const char16_t* object, RDF::Node::Types::Enumeration type, const char16_t* qualifier)
{
    if (type == RDF::Node::Types::Literal && qualifier && *qualifier)
        return boost::shared_ptr<RDF::Node>(new RDF::Node(object, qualifier));
    return boost::shared_ptr<RDF::Node>(new RDF::Node(object, type));
}

} // namespace

namespace {

// Blocks of 16 growing to 64 triples: small searches make two allocations,
// and a node kept holds little besides its own triple.
constexpr size_t kRDFTripleFirstBlock = 16;
constexpr size_t kRDFTripleMaxBlock = 64;
// Freed memory of the largest blocks is kept for the next search, up to
// this much: a search of thousands of statements would otherwise give
// megabytes back to the system and fault them in again page by page.
constexpr size_t kRDFTripleKeptBytes = 4u << 20;

struct RDFTripleKeptBlocks {
    std::mutex mutex;
    std::vector<std::pair<size_t, void*>> blocks;
    size_t bytes = 0;
};

// Never destroyed: blocks may be freed by static destructors.
RDFTripleKeptBlocks& RDFTripleKept()
{
    static RDFTripleKeptBlocks* const kept = new RDFTripleKeptBlocks;
    return *kept;
}

// Returns raw memory without constructing anything. Just the largest block size is looked up in
// the store, and the byte size must match exactly because blocks of parts and of triples share it.
void* RDFTripleTakeBlock(size_t count, size_t bytes)
{
    if (count == kRDFTripleMaxBlock) {
        RDFTripleKeptBlocks& kept = RDFTripleKept();
        const std::lock_guard<std::mutex> lock(kept.mutex);
        for (auto at = kept.blocks.rbegin(); at != kept.blocks.rend(); ++at) {
            if (at->first != bytes)
                continue;
            void* memory = at->second;
            kept.bytes -= bytes;
            // A reverse iterator's base lies one element further on, so stepping once first makes
            // base() point at the block just found.
            kept.blocks.erase(std::next(at).base());
            return memory;
        }
    }
    return ::operator new(bytes);
}

// The objects in the block must already be destroyed. The same count and bytes as in
// RDFTripleTakeBlock are needed, as they decide whether the memory is kept and who may take it
// again.
void RDFTripleGiveBlock(size_t count, size_t bytes, void* memory)
{
    if (count == kRDFTripleMaxBlock) {
        RDFTripleKeptBlocks& kept = RDFTripleKept();
        const std::lock_guard<std::mutex> lock(kept.mutex);
        // Counting the new block before keeping it holds the store to at most 4194304 bytes; what
        // does not fit goes back to the system.
        if (kept.bytes + bytes <= kRDFTripleKeptBytes) {
            kept.blocks.emplace_back(bytes, memory);
            kept.bytes += bytes;
            return;
        }
    }
    ::operator delete(memory);
}

} // namespace

struct RDF::Triple::Parts {
    Node subject, predicate, object;
};

// The parts of one or more wrapped statements, each node holding a
// reference to its term; each part's pointer shares the block, so any part
// keeps the others' memory but never a dangling term. Room for size parts,
// made as statements come.
struct RDF::Triple::PartsBlock {
    explicit PartsBlock(size_t count)
        : parts(static_cast<Parts*>(RDFTripleTakeBlock(count, count * sizeof(Parts))))
        , size(count)
    {
    }
    // The nodes only borrow their terms, so the block gives back the references itself, under one
    // lock for all of them. The nodes are destroyed afterwards, since their handles are needed to
    // find the terms.
    ~PartsBlock()
    {
        {
            boost::recursive_mutex::scoped_lock lock(worldMutex);
            for (size_t i = 0; i < used; ++i)
                for (Node* node : { &parts[i].subject, &parts[i].predicate, &parts[i].object })
                    if (NativeTerm* term = *node)
                        librdf_free_node(RdfNative::ToRedland(term));
        }
        // The memory came raw, so destructors are called by hand, and just for the places that
        // were used.
        for (size_t i = 0; i < used; ++i)
            parts[i].~Parts();
        RDFTripleGiveBlock(size, size * sizeof(Parts), parts);
    }
    PartsBlock(const PartsBlock&) = delete;
    PartsBlock& operator=(const PartsBlock&) = delete;

    // Constructs the next part in place; the caller checks Full first, as there is no check here.
    Parts& Next() { return *new (&parts[used++]) Parts; }
    bool Full() const { return used == size; }

    Parts* const parts;
    const size_t size;
    size_t used = 0;
};

// The triples of one block of a search, made as statements come.
struct RDF::Triple::TripleBlock {
    explicit TripleBlock(size_t count)
        : triples(static_cast<Triple*>(RDFTripleTakeBlock(count, count * sizeof(Triple))))
        , size(count)
    {
    }
    ~TripleBlock()
    {
        // Destroying a triple drops its shares in the parts, which may in turn free a PartsBlock.
        for (size_t i = 0; i < used; ++i)
            triples[i].~Triple();
        RDFTripleGiveBlock(size, size * sizeof(Triple), triples);
    }
    TripleBlock(const TripleBlock&) = delete;
    TripleBlock& operator=(const TripleBlock&) = delete;

    // The null statement makes the constructor return early, leaving empty parts for Batch::Add to
    // fill.
    Triple& Next() { return *new (&triples[used++]) Triple(nullptr, false); }

    Triple* const triples;
    const size_t size;
    size_t used = 0;
};

// Takes its own reference to each term, so the nodes stay valid after the statement is gone. The
// statement itself is freed with the triple only if owns is set.
RDF::Triple::Triple(NativeStatement* statement, bool owns)
    : m_statement(statement)
    , m_owns(owns && statement)
    , SubjectNode(&m_subject)
    , PredicateNode(&m_predicate)
    , ObjectNode(&m_object)
{
    if (!statement)
        return;
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    librdf_statement* s = RdfNative::ToRedland(statement);
    const boost::shared_ptr<PartsBlock> block = boost::make_shared<PartsBlock>(1);
    Parts& parts = block->Next();
    const auto take = [&block](librdf_node* term, Node& node, boost::shared_ptr<Node>& part) {
        // An absent part stays an empty pointer (a wildcard).
        if (!term)
            return;
        node.Borrow(RdfNative::FromRedland(librdf_new_node_from_node(term)));
        // This pointer refers to the node but shares ownership of the block, so no separate
        // allocation per node is needed.
        part = boost::shared_ptr<Node>(block, &node);
    };
    take(librdf_statement_get_subject(s), parts.subject, m_subject);
    take(librdf_statement_get_predicate(s), parts.predicate, m_predicate);
    take(librdf_statement_get_object(s), parts.object, m_object);
}

RDF::Triple::Batch::Batch(std::vector<boost::shared_ptr<Triple>>& out)
    : m_out(out)
{
}

// Takes no lock, unlike the constructor, so the caller must hold worldMutex. The statement is read
// but not kept; the triple refers to the terms alone.
void RDF::Triple::Batch::Add(NativeStatement* statement)
{
    if (!statement)
        return;
    // Both blocks have the same size and advance together, so checking the parts is enough for the
    // triples too.
    if (!m_parts || m_parts->Full()) {
        // Sizes run 16, 32, 64 and then stay at 64, so 100 statements use one block of each size.
        // The full blocks live on through the triples already handed out.
        const size_t size = m_parts ? std::min(m_parts->size * 2, kRDFTripleMaxBlock) : kRDFTripleFirstBlock;
        m_parts = boost::make_shared<PartsBlock>(size);
        m_triples = boost::make_shared<TripleBlock>(size);
    }
    librdf_statement* s = RdfNative::ToRedland(statement);
    Parts& parts = m_parts->Next();
    Triple& triple = m_triples->Next();
    const auto take = [this](librdf_node* term, Node& node, boost::shared_ptr<Node>& part) {
        // An absent part stays an empty pointer (a wildcard).
        if (!term)
            return;
        node.Borrow(RdfNative::FromRedland(librdf_new_node_from_node(term)));
        part = boost::shared_ptr<Node>(m_parts, &node);
    };
    take(librdf_statement_get_subject(s), parts.subject, triple.m_subject);
    take(librdf_statement_get_predicate(s), parts.predicate, triple.m_predicate);
    take(librdf_statement_get_object(s), parts.object, triple.m_object);
    m_out.push_back(boost::shared_ptr<Triple>(m_triples, &triple));
}

// Shares the caller's nodes instead of copying them; an empty pointer stays a wildcard.
RDF::Triple::Triple(
    boost::shared_ptr<Node>& subject, boost::shared_ptr<Node>& predicate, boost::shared_ptr<Node>& object)
    : m_subject(subject)
    , m_predicate(predicate)
    , m_object(object)
    , SubjectNode(&m_subject)
    , PredicateNode(&m_predicate)
    , ObjectNode(&m_object)
{
}

RDF::Triple::Triple(const char16_t* subject, const char16_t* predicate, const char16_t* object,
    Node::Types::Enumeration objectType, const char16_t* qualifier)
    : Triple(subject, Node::Types::Uri, predicate, object, objectType, qualifier)
{
}

RDF::Triple::Triple(const char16_t* subject, Node::Types::Enumeration subjectType, const char16_t* predicate,
    const char16_t* object, Node::Types::Enumeration objectType, const char16_t* qualifier)
    : m_subject(new Node(subject, subjectType))
    , m_predicate(new Node(predicate, Node::Types::Uri))
    , m_object(ObjectOf(object, objectType, qualifier))
    , SubjectNode(&m_subject)
    , PredicateNode(&m_predicate)
    , ObjectNode(&m_object)
{
}

RDF::Triple::~Triple()
{
    ReleaseStatement();
}

// A statement that is not owned is just forgotten; the lock is taken only when there is something
// to free.
void RDF::Triple::ReleaseStatement()
{
    if (m_statement && m_owns) {
        boost::recursive_mutex::scoped_lock lock(worldMutex);
        librdf_free_statement(RdfNative::ToRedland(m_statement));
    }
    m_statement = nullptr;
    m_owns = false;
}

// Builds the statement once and keeps it; later calls return true at once. It fails if the world
// is missing or a node cannot become a term.
bool RDF::Triple::MakeStatement()
{
    if (m_statement)
        return true;
    const Globals globals;
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (!world)
        return false;
    librdf_node* parts[3] = { nullptr, nullptr, nullptr };
    const boost::shared_ptr<Node>* nodes[3] = { &m_subject, &m_predicate, &m_object };
    bool made = true;
    for (int i = 0; i < 3 && made; ++i) {
        Node* node = nodes[i]->get();
        // An empty part is passed on as null, which Redland treats as a wildcard when matching.
        if (!node)
            continue;
        // The statement gets a reference of its own, so the node keeps its term when the statement
        // is freed.
        made = node->MakeNode() && (parts[i] = librdf_new_node_from_node(RdfNative::ToRedland(*node)));
    }
    // The statement takes the parts over, also when it fails to be made.
    librdf_statement* statement
        = made ? librdf_new_statement_from_nodes(world, parts[0], parts[1], parts[2]) : nullptr;
    // If a part failed, no statement took over the references gathered so far, so they are freed
    // here.
    if (!made) {
        for (librdf_node* part : parts)
            if (part)
                librdf_free_node(part);
    }
    if (!statement)
        return false;
    m_statement = RdfNative::FromRedland(statement);
    m_owns = true;
    return true;
}

} // namespace Voxtal
