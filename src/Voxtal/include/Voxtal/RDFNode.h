#pragma once

// An RDF term kept as text: a URI, blank-node identifier, literal value or
// variable name with a literal's language or datatype. The Redland node is
// made from these texts when a graph needs it (MakeNode). A copy takes the
// texts only, never the Redland node. A node wrapping a Redland node it
// holds converts its texts when one is first read: searches hand out many
// nodes whose texts are never looked at.

#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"

#include <atomic>
#include <memory>

namespace Voxtal {

class RDF::Node {
public:
    struct Types {
        enum Enumeration { Literal = 0, Uri = 1, Blank = 2, Variable = 3 };
    };

    // One of the node's texts (Which: 0 the text, 1 the language, 2 the
    // datatype), read with * or ->.
    template <int Which> class Field {
    public:
        const StringBuffer& operator*() const;
        const StringBuffer* operator->() const { return &**this; }

    private:
        friend class Node;
        explicit Field(const Node* node)
            : m_node(node)
        {
        }
        const Node* m_node;
    };

    Node();
    // Wraps a Redland node and reads its type; with owns, the node releases
    // it when destroyed and converts its texts when first read, otherwise
    // they are read at once. Null gives an empty literal.
    Node(NativeTerm* handle, bool owns);
    // A URI given as a prefixed name with a bound prefix is expanded.
    Node(const char16_t* text, Types::Enumeration type);
    // A literal; the qualifier is a datatype when it starts with "xsd:",
    // "http://" or "urn:", else a language tag.
    Node(const char16_t* value, const char16_t* qualifier);
    Node(const Node& other);
    Node& operator=(const Node& other);
    virtual ~Node();

    bool operator==(const char16_t* text) const;
    operator const char16_t*() const;
    // The Redland node; null before MakeNode.
    operator NativeTerm*() const { return m_handle; }

    // Makes the Redland node from the texts when there is none. False for a
    // variable or when Redland refuses the texts.
    bool MakeNode();

    // N-Triples form with literals escaped; the empty text when the node
    // cannot be written safely (a URI with characters N-Triples forbids, a
    // malformed language tag).
    StringBuffer FormattedString() const;

    const Field<0> Text;
    const Field<1> Language;
    const Field<2> Datatype;
    const Types::Enumeration* const Type;

private:
    friend class Triple;
    struct Texts;

    // Wraps a term of a statement that outlives this node (the triple's
    // shared parts); the texts are converted when first read.
    void Borrow(NativeTerm* handle);
    void ReadType();
    // Converts the texts of the Redland node once.
    void Read() const;
    const StringBuffer& Get(int which) const;
    Texts& Edit() const;
    void Release();

    NativeTerm* m_handle = nullptr;
    // Made when the node has a text; a node that never had one reads empty.
    mutable std::unique_ptr<Texts> m_texts;
    Types::Enumeration m_type;
    bool m_owns = false;
    mutable std::atomic<bool> m_read { true };
};

template <int Which> const StringBuffer& RDF::Node::Field<Which>::operator*() const
{
    return m_node->Get(Which);
}

} // namespace Voxtal
