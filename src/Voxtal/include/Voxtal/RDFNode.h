#pragma once

// An RDF term kept as text: a URI, blank-node identifier, literal value or
// variable name with a literal's language or datatype. The Redland node is
// made from these texts when a graph needs it (MakeNode). A copy takes the
// texts only, never the Redland node.

#include "Voxtal/RDF.h"
#include "Voxtal/StringBuffer.h"

namespace Voxtal {

class RDF::Node {
public:
    struct Types {
        enum Enumeration { Literal = 0, Uri = 1, Blank = 2, Variable = 3 };
    };

    Node();
    // Wraps a Redland node and reads its type and texts; with owns, the node
    // releases it when destroyed. Null gives an empty literal.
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

    const StringBuffer* const Text;
    const StringBuffer* const Language;
    const StringBuffer* const Datatype;
    const Types::Enumeration* const Type;

private:
    void Release();

    bool m_owns = false;
    NativeTerm* m_handle = nullptr;
    Types::Enumeration m_type;
    StringBuffer m_text;
    StringBuffer m_language;
    StringBuffer m_datatype;
};

} // namespace Voxtal
