#pragma once

// An RDF graph: a Redland model on a store of its own, of the kind chosen
// process-wide when the graph is made. Searches hand back detached triples
// (their own statements), which stay valid after the graph changes.
//
// RDF/XML read from files, documents or bytes is outside input: the parser
// fetches nothing from the network or the file system and loads no
// external entity. Nothing here throws for bad input: failures give false,
// 0, the empty text or an empty pointer, and leave the graph unchanged
// where a parse fails.

#include "Voxtal/RDFTriple.h"
#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>
#include <cstdio>
#include <string>
#include <vector>

namespace Voxtal {

class ByteBuffer;
class Globals;
class StringList;
class XmlDocument;
class XPathVariables;

class RDF::Graph {
public:
    struct SerializationFormats {
        enum Enumeration { RdfXml = 0, NTriples = 1 };
    };
    // The text form of Serialize also takes this for abbreviated RDF/XML.
    static constexpr int RdfXmlAbbrev = 0x40000000;

    using TripleList = std::vector<boost::shared_ptr<Triple>>;
    using TypeList = std::vector<Node::Types::Enumeration>;

    Graph();
    // A new store holding copies of the other graph's statements.
    Graph(const Graph& other);
    Graph& operator=(const Graph& other);
    // The triples that can be made; the others are skipped.
    explicit Graph(TripleList& triples);
    virtual ~Graph();

    operator librdf_model_s*() const;
    operator librdf_storage_s*() const;

    // RDF/XML from a file (format RdfXml only) or from a document's text.
    // Every RDF/XML reader here refuses, before parsing, a document whose
    // entities would expand past the limits of XmlSchema::NewDoc.
    static boost::shared_ptr<Graph> FromFile(const char16_t* path, int format);
    static boost::shared_ptr<Graph> FromXmlDocument(const boost::shared_ptr<XmlDocument>& document);

    // Bindings declare prefixes (prefix -> namespace) for the output.
    // RDF/XML carries every character of a literal that XML 1.0 allows
    // (U+007F as a character reference); those it cannot carry (most C0
    // controls, U+FFFE, U+FFFF) are written as U+FFFD, the graph itself
    // unchanged. False or the empty text when the serializer reports an
    // error.
    bool Serialize(std::FILE* file, int format, const XPathVariables& bindings);
    // The same into bytes (empty on failure), for a caller that writes them
    // whole.
    bool Serialize(std::string& bytes, int format, const XPathVariables& bindings);
    // Also RdfXmlAbbrev; any other format gives the empty text.
    StringBuffer Serialize(int format, const XPathVariables& bindings);

    // Statements added.
    int Add(TripleList& triples);
    // RDF/XML bytes; false, with nothing added, when they do not parse.
    bool Add(const ByteBuffer& bytes);
    // Every statement about a subject (a URI, prefixed names expanded); false
    // only for an empty subject.
    bool Remove(const char16_t* subject);
    // Statements matching each triple as a pattern; the number removed.
    int Remove(TripleList& triples);
    // Some statement of the RDF/XML is in the graph.
    bool ifContains(const ByteBuffer& bytes);

    // Appends the matches of a pattern (empty texts are wildcards; all
    // empty lists every statement) and returns their number. The object is
    // a literal with the qualifier when objectType is Literal and the
    // qualifier is not null.
    int FindTriples(TripleList& results, const char16_t* subject, Node::Types::Enumeration subjectType,
        const char16_t* predicate, const char16_t* object, Node::Types::Enumeration objectType,
        const char16_t* qualifier, LockWorldFlag::Enumeration lock = LockWorldFlag::Take);
    // The first statement with the subject and predicate, or empty.
    boost::shared_ptr<Triple> FindOneTriple(
        const char16_t* subject, const char16_t* predicate, Node::Types::Enumeration subjectType);
    // subject -predicate1-> node -predicate2-> result.
    boost::shared_ptr<Triple> FindOneTripleViaIntermediateBlankNode(const char16_t* subject,
        const char16_t* predicate1, const char16_t* predicate2, Node::Types::Enumeration subjectType);

    // Copies everything reachable from the nodes (URI and blank objects
    // followed, each node once) into out; returns the number of triples.
    // On return nodes and types list the start nodes and then every node
    // reached, breadth first.
    int Describe(StringList& nodes, TypeList& types, const boost::shared_ptr<Graph>& out);
    boost::shared_ptr<Graph> Describe(StringList& nodes, TypeList& types);
    boost::shared_ptr<Graph> Describe(const char16_t* node, Node::Types::Enumeration type);

    // Removes every voxtal:answer statement and the statements about each
    // answer's object node (one level).
    void RemoveAnswers();

private:
    void Create();
    void Destroy();
    void CopyFrom(const Graph& other);

    boost::shared_ptr<Globals> m_globals;
    librdf_storage_s* m_storage = nullptr;
    librdf_model_s* m_model = nullptr;
};

} // namespace Voxtal
