#pragma once

// An RDF statement as three shared nodes; an empty node pointer is a
// wildcard when the triple serves as a search pattern. The Redland statement
// is made from the nodes when a graph needs it (MakeStatement).

#include "Voxtal/RDFNode.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {

class RDF::Triple {
public:
    // Wraps a Redland statement; with owns, the triple frees it. Each part
    // becomes a node holding its own reference to the statement's term, so
    // nodes taken from the triple stay valid after it is gone.
    Triple(NativeStatement* statement, bool owns);
    Triple(boost::shared_ptr<Node>& subject, boost::shared_ptr<Node>& predicate, boost::shared_ptr<Node>& object);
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
