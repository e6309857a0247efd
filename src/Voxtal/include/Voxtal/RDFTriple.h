#pragma once

// An RDF statement as three shared nodes; an empty node pointer is a
// wildcard when the triple serves as a search pattern. The Redland statement
// is made from the nodes when a graph needs it (MakeStatement).

#include "Voxtal/RDFNode.h"

#include <boost/shared_ptr.hpp>
#include <vector>

namespace Voxtal {

class RDF::Triple {
public:
    // Wraps a Redland statement; with owns, the triple frees it. The parts
    // become nodes sharing one block that holds a reference to each term, so
    // nodes taken from the triple stay valid after it and the statement are
    // gone; their texts are converted when first read.
    Triple(NativeStatement* statement, bool owns);
    Triple(boost::shared_ptr<Node>& subject, boost::shared_ptr<Node>& predicate,
        boost::shared_ptr<Node>& object);
    // Subject and predicate are URIs. The object is a literal with the
    // qualifier (datatype or language) when objectType is Literal and the
    // qualifier is not empty, otherwise a node of objectType.
    Triple(const char16_t* subject, const char16_t* predicate, const char16_t* object,
        Node::Types::Enumeration objectType, const char16_t* qualifier);
    Triple(const char16_t* subject, Node::Types::Enumeration subjectType, const char16_t* predicate,
        const char16_t* object, Node::Types::Enumeration objectType, const char16_t* qualifier);
    virtual ~Triple();

    Triple(const Triple&) = delete;
    Triple& operator=(const Triple&) = delete;

    // The Redland statement; null before MakeStatement.
    operator NativeStatement*() const { return m_statement; }

    // Makes the statement from the present parts when there is none. False
    // when a part cannot be made (a variable, say); no statement then.
    bool MakeStatement();
    // Drops the statement so the next MakeStatement builds it again.
    void ReleaseStatement();

private:
    friend class Graph;
    struct Parts;
    struct PartsBlock;
    struct TripleBlock;

    // Appends triples over the terms of the statements one search finds,
    // each holding its own reference to every term. Triples are made in
    // blocks that share one allocation for the triples and one for their
    // nodes: a search makes two allocations a few dozen triples, not two a
    // triple, and a node kept keeps its block's nodes. Caller holds
    // worldMutex.
    class Batch {
    public:
        explicit Batch(std::vector<boost::shared_ptr<Triple>>& out);
        void Add(NativeStatement* statement);

    private:
        std::vector<boost::shared_ptr<Triple>>& m_out;
        boost::shared_ptr<PartsBlock> m_parts;
        boost::shared_ptr<TripleBlock> m_triples;
    };

    NativeStatement* m_statement = nullptr;
    boost::shared_ptr<Node> m_subject;
    boost::shared_ptr<Node> m_predicate;
    boost::shared_ptr<Node> m_object;
    bool m_owns = false;

public:
    const boost::shared_ptr<Node>* const SubjectNode;
    const boost::shared_ptr<Node>* const PredicateNode;
    const boost::shared_ptr<Node>* const ObjectNode;
};

} // namespace Voxtal
