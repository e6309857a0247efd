/*
 * Keeps RDF triples in librdf models: it parses RDF/XML into them, matches patterns, follows links
 * between nodes and serializes the result. Input passes ParseBase and a restricted parser, then
 * goes into a StatementList or straight into a new graph's model. Output runs from SerializeModel,
 * which gives blank nodes stable labels, through SerializeModelWithLabels, which fits literals to
 * XML, to SerializeOnce. Everything shares RDF::world and one counter of logged errors, so graph
 * methods hold worldMutex while they use librdf, and the helpers rely on their caller holding it.
 */
#include "Voxtal/RDFGraph.h"

#include "EntityExpansion.h"
#include "RDFNative.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Globals.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraphStore.h"
#include "Voxtal/StringList.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlSchema.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string_view>
#include <unicode/ustring.h>
#include <unordered_set>

namespace Voxtal {

using Lock = boost::unique_lock<boost::recursive_mutex>;

namespace RdfNative {

namespace {

// Sets a raptor parser option through librdf and reads it back: librdf
// passes options on to raptor by the URI raptor publishes for each.
bool SetParserOption(librdf_parser* parser, raptor_option option, const char* value)
{
    raptor_world* raptor = librdf_world_get_raptor(RDF::world);
    raptor_option_description* description
        = raptor ? raptor_world_get_option_description(raptor, RAPTOR_DOMAIN_PARSER, option) : nullptr;
    // An option raptor doesn't describe counts as not set, which makes NewSafeParser give up.
    if (!description)
        return false;
    bool set = false;
    if (librdf_node* node = librdf_new_node_from_literal(
            RDF::world, reinterpret_cast<const unsigned char*>(value), nullptr, 0)) {
        set = librdf_parser_set_feature(parser, description->uri, node) == 0;
        librdf_free_node(node);
    }
    // A successful call is not enough: the value read back must equal the text sent, or the option
    // counts as not set.
    if (set) {
        librdf_node* now = librdf_parser_get_feature(parser, description->uri);
        const unsigned char* text = now ? librdf_node_get_literal_value(now) : nullptr;
        set = text && std::strcmp(reinterpret_cast<const char*>(text), value) == 0;
        if (now)
            librdf_free_node(now);
    }
    raptor_free_option_description(description);
    return set;
}

} // namespace

// Makes an RDF/XML parser that may not use the network, open files or load external entities; the
// caller frees it. If even one of these options cannot be confirmed the parser is dropped and null
// returned, so no document is parsed with looser settings.
librdf_parser* NewSafeParser()
{
    librdf_parser* parser = RDF::world ? librdf_new_parser(RDF::world, "rdfxml", nullptr, nullptr) : nullptr;
    if (!parser)
        return nullptr;
    if (!SetParserOption(parser, RAPTOR_OPTION_NO_NET, "1")
        || !SetParserOption(parser, RAPTOR_OPTION_NO_FILE, "1")
        || !SetParserOption(parser, RAPTOR_OPTION_LOAD_EXTERNAL_ENTITIES, "0")) {
        librdf_free_parser(parser);
        return nullptr;
    }
    return parser;
}

namespace {

// The checks before any parse; the base URI to parse with, null when the
// bytes are refused.
librdf_uri* ParseBase(librdf_parser* parser, const unsigned char* bytes, size_t length, const char* base)
{
    if (!parser || !bytes || length == 0)
        return nullptr;
    // Raptor expands entities without any limit of its own.
    std::string reason;
    if (!EntityExpansion::Acceptable(bytes, length, reason)) {
        std::fprintf(stderr, "RDF/XML document refused: %s\n", reason.c_str());
        return nullptr;
    }
    // Relative URIs in the document resolve against this base, or against BaseUri when the caller
    // has none. The caller frees the result.
    return librdf_new_uri(RDF::world, reinterpret_cast<const unsigned char*>(base ? base : BaseUri));
}

} // namespace

// Null covers both refused bytes and a parse that could not start; Drain takes either as a
// failure. The caller frees the stream.
librdf_stream* ParseBytes(librdf_parser* parser, const unsigned char* bytes, size_t length, const char* base)
{
    librdf_uri* uri = ParseBase(parser, bytes, length, base);
    if (!uri)
        return nullptr;
    librdf_stream* stream = librdf_parser_parse_counted_string_as_stream(parser, bytes, length, uri);
    librdf_free_uri(uri);
    return stream;
}

bool ParseBytesIntoModel(
    librdf_parser* parser, const unsigned char* bytes, size_t length, const char* base, librdf_model* model)
{
    // A missing model is treated like refused bytes: uri stays null and nothing is parsed.
    librdf_uri* uri = model ? ParseBase(parser, bytes, length, base) : nullptr;
    if (!uri)
        return false;
    const int failed = librdf_parser_parse_counted_string_into_model(parser, bytes, length, uri, model);
    librdf_free_uri(uri);
    return failed == 0;
}

} // namespace RdfNative

namespace {

// Asks the parser how many errors it has met. The answer starts at 1, so a count that cannot be
// read is taken for a failed parse rather than a good one.
int ParserErrors(librdf_parser* parser)
{
    librdf_uri* feature = librdf_new_uri(
        RDF::world, reinterpret_cast<const unsigned char*>(LIBRDF_PARSER_FEATURE_ERROR_COUNT));
    librdf_node* count = feature ? librdf_parser_get_feature(parser, feature) : nullptr;
    int errors = 1;
    if (count) {
        if (const unsigned char* text = librdf_node_get_literal_value(count))
            errors = std::atoi(reinterpret_cast<const char*>(text));
        librdf_free_node(count);
    }
    if (feature)
        librdf_free_uri(feature);
    return errors;
}

// Owned copies of parsed statements.
class StatementList {
public:
    StatementList() = default;
    // Two lists holding the same pointers would each free them, so copying is ruled out.
    StatementList(const StatementList&) = delete;
    StatementList& operator=(const StatementList&) = delete;
    ~StatementList()
    {
        for (librdf_statement* s : items)
            librdf_free_statement(s);
    }
    std::vector<librdf_statement*> items;
};

// A predicate in the RDF namespace whose rest is no XML name, such as the
// one the attribute "rdf:n:deID" gives. The parser only warns about it, but
// RDF/XML cannot write it back: the namespace it would need is one the
// parser refuses, so one save would make the whole graph unreadable.
bool GraphUnwritableRdfPredicate(librdf_statement* s)
{
    static const char kRdf[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    librdf_node* predicate = librdf_statement_get_predicate(s);
    if (!predicate || !librdf_node_is_resource(predicate))
        return false;
    const char* uri = reinterpret_cast<const char*>(librdf_uri_as_string(librdf_node_get_uri(predicate)));
    if (!uri || std::strncmp(uri, kRdf, sizeof kRdf - 1) != 0)
        return false;
    const char* rest = uri + sizeof kRdf - 1;
    const unsigned char first = static_cast<unsigned char>(*rest);
    // An XML name cannot be empty or start with a digit, hyphen or dot. So a rest of "1a" is
    // unwritable, while "_1" passes here and in the loop below.
    if (!first || std::isdigit(first) || first == '-' || first == '.')
        return true;
    for (const char* c = rest; *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        // For "n:deID" the colon is what fails. Bytes from 0x80 up are let through without a
        // closer look.
        if (ch < 0x80 && !std::isalnum(ch) && ch != '_' && ch != '-' && ch != '.')
            return true;
    }
    return false;
}

// Reads the whole stream (and frees it); false when the stream is missing
// or the parser counted an error, so that half a document is never taken.
// Statements RDF/XML could not write back are left out.
bool Drain(librdf_parser* parser, librdf_stream* stream, StatementList& out)
{
    if (!stream)
        return false;
    bool ok = true;
    for (; ok && !librdf_stream_end(stream); librdf_stream_next(stream)) {
        librdf_statement* s = librdf_stream_get_object(stream);
        if (s && GraphUnwritableRdfPredicate(s))
            continue;
        // The statement belongs to the stream and is gone once the stream moves on, so the list
        // gets a copy.
        librdf_statement* copy = s ? librdf_new_statement_from_statement(s) : nullptr;
        if (copy)
            out.items.push_back(copy);
        else
            ok = false;
    }
    librdf_free_stream(stream);
    // Three things must hold: each kept statement was copied, the parser counted no errors, and
    // the logger saw none. The parser is asked last because its count is complete only after the
    // stream has been read.
    return ok && ParserErrors(parser) == 0 && RdfNative::LoggedErrors() == 0;
}

// Parses RDF/XML completely; caller holds worldMutex.
bool ParseAll(const unsigned char* bytes, size_t length, const char* base, StatementList& out)
{
    librdf_parser* parser = RdfNative::NewSafeParser();
    if (!parser)
        return false;
    // The logger's counter lives on between parses: without this reset an earlier failure would
    // make this document fail too.
    RdfNative::LoggedErrors() = 0;
    const bool ok = Drain(parser, RdfNative::ParseBytes(parser, bytes, length, base), out);
    librdf_free_parser(parser);
    return ok;
}

// Parses RDF/XML completely into the model of a graph no one else holds
// yet, without copying the statements out and in again. A failed parse
// may leave part of the document there: the caller drops the graph then.
// Statements RDF/XML could not write back are taken out again. Caller
// holds worldMutex.
bool ParseAllIntoNewModel(librdf_model* model, const unsigned char* bytes, size_t length, const char* base)
{
    librdf_parser* parser = RdfNative::NewSafeParser();
    if (!parser)
        return false;
    RdfNative::LoggedErrors() = 0;
    const bool parsed = RdfNative::ParseBytesIntoModel(parser, bytes, length, base, model)
        && ParserErrors(parser) == 0 && RdfNative::LoggedErrors() == 0;
    librdf_free_parser(parser);
    if (!parsed)
        return false;
    // Unwritable statements are first collected as copies and removed only after the stream is
    // freed, because removing them during the walk would change the store under it.
    StatementList unwritable;
    bool ok = true;
    librdf_stream* stream = librdf_model_as_stream(model);
    if (!stream)
        return false;
    for (; !librdf_stream_end(stream); librdf_stream_next(stream)) {
        librdf_statement* s = librdf_stream_get_object(stream);
        if (s && GraphUnwritableRdfPredicate(s)) {
            librdf_statement* copy = librdf_new_statement_from_statement(s);
            if (copy)
                unwritable.items.push_back(copy);
            else
                ok = false;
        }
    }
    librdf_free_stream(stream);
    for (librdf_statement* s : unwritable.items)
        ok = librdf_model_remove_statement(model, s) == 0 && ok;
    return ok;
}

bool AddAll(librdf_model* model, const StatementList& statements)
{
    if (!model)
        return false;
    bool ok = true;
    // As in the removal loop above, each statement is tried even after one has failed.
    for (librdf_statement* s : statements.items)
        ok = librdf_model_add_statement(model, s) == 0 && ok;
    return ok;
}

// Calls each for the statements of a stream and frees it, so a librdf call's result can be passed
// in directly, null included. The statement still belongs to the stream: each must copy what it
// wants to keep and must not change the model being walked.
void ForEach(librdf_stream* stream, const std::function<void(librdf_statement*)>& each)
{
    if (!stream)
        return;
    for (; !librdf_stream_end(stream); librdf_stream_next(stream))
        if (librdf_statement* s = librdf_stream_get_object(stream))
            each(s);
    librdf_free_stream(stream);
}

// A new Redland node for one part of a search pattern; null when it cannot
// be made. A URI given in full ("scheme:/...") is made straight from its
// UTF-8; anything else goes through a node, which expands prefixed names.
// Caller holds worldMutex.
librdf_node* RDFGraphPatternPart(
    const char16_t* text, RDF::Node::Types::Enumeration type, const char16_t* qualifier)
{
    // The view reads up to the terminating zero, so text must not be null; FindTriples passes only
    // terms that aren't empty.
    const std::u16string_view view(text);
    const size_t colon = view.find(u':');
    if (type == RDF::Node::Types::Uri && colon != std::u16string_view::npos && colon + 1 < view.size()
        && view[colon + 1] == u'/') {
        char stack[512];
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8WithSub(stack, sizeof stack, &length, text, -1, 0xFFFD, nullptr, &status);
        // Only a plain success counts. Text that exactly fills the 512 bytes leaves a warning that
        // it isn't terminated, and longer text an overflow error; both take the string route
        // below.
        if (status == U_ZERO_ERROR)
            return librdf_new_node_from_uri_string(RDF::world, reinterpret_cast<const unsigned char*>(stack));
        const std::string utf8 = RdfNative::Utf8(text);
        return librdf_new_node_from_uri_string(
            RDF::world, reinterpret_cast<const unsigned char*>(utf8.c_str()));
    }
    RDF::Node node = qualifier ? RDF::Node(text, qualifier) : RDF::Node(text, type);
    // The local node ends with this function, so the caller gets a copy to free or hand over.
    return node.MakeNode() ? librdf_new_node_from_node(RdfNative::ToRedland(node)) : nullptr;
}

bool Empty(const char16_t* text)
{
    return !text || !*text;
}

// A node already met by Describe. The type is part of the key, so a URI and a blank node with the
// same text stay two nodes.
struct Visit {
    std::u16string text;
    int type;
    bool operator==(const Visit& other) const { return type == other.type && text == other.text; }
};

struct VisitHash {
    size_t operator()(const Visit& v) const
    {
        return std::hash<std::u16string_view>()(v.text) * 31 + static_cast<size_t>(v.type);
    }
};

} // namespace

RDF::Graph::Graph()
{
    Create();
}

RDF::Graph::Graph(const Graph& other)
{
    Create();
    CopyFrom(other);
}

RDF::Graph& RDF::Graph::operator=(const Graph& other)
{
    if (this == &other)
        return *this;
    // Held across all three steps, each of which takes the recursive mutex again, so that another
    // thread using the lock cannot find the graph between its old model and the finished copy.
    Lock lock(worldMutex);
    Destroy();
    Create();
    CopyFrom(other);
    return *this;
}

// A triple that cannot be added is left out, and the number that were added is not passed on.
RDF::Graph::Graph(TripleList& triples)
{
    Create();
    Add(triples);
}

RDF::Graph::~Graph()
{
    Destroy();
}

// Makes an empty model over a store of the configured kind, "trees" unless the choice is hashes or
// memory. Without a world or a storage no model is made, which is why the other methods test
// m_model before they use it.
void RDF::Graph::Create()
{
    if (!m_globals)
        m_globals.reset(new Globals);
    const RDFGraphStore choice = CurrentRDFGraphStore();
    const char* kind = "trees";
    const char* options = nullptr;
    if (choice.kind == RDFGraphStore::Hashes) {
        kind = "hashes";
        options = choice.indexPredicates ? "hash-type='memory',index-predicates=1" : "hash-type='memory'";
    } else if (choice.kind == RDFGraphStore::Memory) {
        kind = "memory";
    }
    const std::string name = RdfNative::Utf8(NewId(u"graph."));
    Lock lock(worldMutex);
    if (!world)
        return;
    m_storage = librdf_new_storage(world, kind, name.c_str(), options);
    if (m_storage)
        m_model = librdf_new_model(world, m_storage, nullptr);
}

void RDF::Graph::Destroy()
{
    Lock lock(worldMutex);
    // The model goes before the storage it works on. Clearing both pointers afterwards lets Create
    // follow, as it does in assignment.
    if (m_model)
        librdf_free_model(m_model);
    if (m_storage)
        librdf_free_storage(m_storage);
    m_model = nullptr;
    m_storage = nullptr;
}

void RDF::Graph::CopyFrom(const Graph& other)
{
    Lock lock(worldMutex);
    if (!m_model || !other.m_model)
        return;
    ForEach(librdf_model_as_stream(other.m_model),
        [this](librdf_statement* s) { librdf_model_add_statement(m_model, s); });
}

// The lock covers only the reading of the pointer. A caller that goes on to use the model must
// hold worldMutex itself for as long as it does.
RDF::Graph::operator librdf_model_s*() const
{
    Lock lock(worldMutex);
    return m_model;
}

RDF::Graph::operator librdf_storage_s*() const
{
    Lock lock(worldMutex);
    return m_storage;
}

boost::shared_ptr<RDF::Graph> RDF::Graph::FromFile(const char16_t* path, int format)
{
    if (format != SerializationFormats::RdfXml || Empty(path))
        return {};
    // Read here rather than by the parser, which is not let near files.
    const ByteBuffer bytes = BytesFromFile(path);
    if (!bytes)
        return {};
    boost::shared_ptr<Graph> graph(new Graph);
    Lock lock(worldMutex);
    const std::string file = RdfNative::Utf8(path);
    // The file's own URI becomes the base, so that relative references resolve against where the
    // document lies.
    librdf_uri* base = librdf_new_uri_from_filename(world, file.c_str());
    if (!base)
        return {};
    // The text belongs to the URI, so it is copied before the URI is freed.
    const std::string baseText = reinterpret_cast<const char*>(librdf_uri_as_string(base));
    librdf_free_uri(base);
    if (!graph->m_model
        || !ParseAllIntoNewModel(graph->m_model, bytes, static_cast<size_t>(*bytes.Length), baseText.c_str()))
        return {};
    return graph;
}

boost::shared_ptr<RDF::Graph> RDF::Graph::FromXmlDocument(const boost::shared_ptr<XmlDocument>& document)
{
    if (!document)
        return {};
    boost::shared_ptr<Graph> graph(new Graph);
    // The document is printed as UTF-8 and parsed again as RDF/XML. No base is passed on, so
    // relative URIs resolve against BaseUri.
    const ByteBuffer text = XmlSchema::PrintDocUTF8(document, true);
    if (!text)
        return {};
    if (!graph->Add(text))
        return {};
    return graph;
}

// Adds an RDF/XML document to the graph. The document is parsed into a list first and stored only
// if all of it parsed, so a bad document leaves the graph as it was. If the store itself refuses a
// statement the result is false, but the others may have gone in.
bool RDF::Graph::Add(const ByteBuffer& bytes)
{
    if (!bytes)
        return false;
    // The bytes are read as a zero-terminated text.
    const unsigned char* data = bytes;
    const size_t length = strnlen(reinterpret_cast<const char*>(data), static_cast<size_t>(*bytes.Length));
    Lock lock(worldMutex);
    StatementList statements;
    return m_model && ParseAll(data, length, nullptr, statements) && AddAll(m_model, statements);
}

// True as soon as one statement of the document is found in the graph; the others need not be
// there. A document that fails to parse, or holds no statements, gives false.
bool RDF::Graph::ifContains(const ByteBuffer& bytes)
{
    if (!bytes)
        return false;
    const unsigned char* data = bytes;
    const size_t length = strnlen(reinterpret_cast<const char*>(data), static_cast<size_t>(*bytes.Length));
    Lock lock(worldMutex);
    StatementList statements;
    if (!m_model || !ParseAll(data, length, nullptr, statements))
        return false;
    for (librdf_statement* s : statements.items) {
        librdf_stream* found = librdf_model_find_statements(m_model, s);
        const bool any = found && !librdf_stream_end(found);
        if (found)
            librdf_free_stream(found);
        if (any)
            return true;
    }
    return false;
}

namespace {

// Serializer for a format, or null; declares the binding prefixes. The
// "xml" prefix is XML's own and never declared.
librdf_serializer* NewSerializer(int format, const XPathVariables& bindings)
{
    librdf_serializer* serializer = nullptr;
    if (format == RDF::Graph::SerializationFormats::NTriples)
        serializer = librdf_new_serializer(RDF::world, "ntriples", nullptr, nullptr);
    else if (format == RDF::Graph::SerializationFormats::RdfXml)
        serializer = librdf_new_serializer(RDF::world, "rdfxml", "application/rdf+xml", nullptr);
    else if (format == RDF::Graph::RdfXmlAbbrev)
        serializer = librdf_new_serializer(RDF::world, "rdfxml-abbrev", "application/rdf+xml", nullptr);
    if (!serializer)
        return nullptr;
    // Freed on every way out but the last, a text that cannot be made too.
    std::unique_ptr<librdf_serializer, void (*)(librdf_serializer*)> owned(
        serializer, librdf_free_serializer);
    // Only the abbreviated form is indented. If the option cannot be set, the serializer is still
    // used, without the indent.
    if (format == RDF::Graph::RdfXmlAbbrev) {
        raptor_world* raptor = librdf_world_get_raptor(RDF::world);
        if (raptor_option_description* indent = raptor_world_get_option_description(
                raptor, RAPTOR_DOMAIN_SERIALIZER, RAPTOR_OPTION_WRITER_AUTO_INDENT)) {
            if (librdf_node* one = librdf_new_node_from_literal(
                    RDF::world, reinterpret_cast<const unsigned char*>("1"), nullptr, 0)) {
                librdf_serializer_set_feature(serializer, indent->uri, one);
                librdf_free_node(one);
            }
            raptor_free_option_description(indent);
        }
    }
    for (int i = 0; i < *bindings.Count; ++i) {
        const XPathVariables::Entry& entry = bindings(i);
        if (entry.Key == u"xml" || !entry.Value)
            continue;
        const std::string prefix = RdfNative::Utf8(entry.Key);
        const std::string uri = RdfNative::Utf8(entry.Value);
        if (librdf_uri* ns
            = librdf_new_uri(RDF::world, reinterpret_cast<const unsigned char*>(uri.c_str()))) {
            // The empty prefix is passed as null, which stands for the default namespace.
            librdf_serializer_set_namespace(serializer, ns, prefix.empty() ? nullptr : prefix.c_str());
            librdf_free_uri(ns);
        }
    }
    // The serializer leaves its guard here, and the caller has to free it.
    return owned.release();
}

// Writes one code point as one to four bytes. U+FFFD, for example, falls in the three-byte range
// and gives EF BF BD. Surrogates and values above U+10FFFF are not checked for, so callers must
// not pass them.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text, or U+FFFD for a malformed sequence
// (which then counts one byte).
char32_t NextCodePoint(const unsigned char* text, size_t length, size_t& i)
{
    // The caller must make sure that i is below length: the lead byte is read without a check.
    const unsigned char lead = text[i++];
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t c = 0;
    // The smallest code point that needs this many bytes, used to refuse overlong forms. C1 81
    // decodes to 0x41, which is below 0x80, and so counts as malformed.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        c = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        c = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return 0xFFFD;
    }
    // On a bad sequence i returns to the byte after the lead, so what follows is looked at afresh.
    // E2 82 41 gives U+FFFD for E2, U+FFFD again for 82, and then "A".
    const size_t start = i;
    for (int k = 0; k < more; ++k) {
        if (i >= length || (text[i] & 0xC0) != 0x80) {
            i = start;
            return 0xFFFD;
        }
        c = (c << 6) | (text[i++] & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        i = start;
        return 0xFFFD;
    }
    return c;
}

// A literal as XML 1.0 can carry it: characters XML 1.0 has no room for
// (most C0 controls, U+FFFE, U+FFFF, broken UTF-8) become U+FFFD, as the
// XML layer does; U+007F, which XML allows but raptor refuses to write,
// becomes marker, put back as a character reference after serializing.
// False when nothing needed to change.
bool LiteralForXml(
    const unsigned char* text, size_t length, const std::string& marker, std::string& out, int& markers)
{
    bool changed = false;
    out.clear();
    for (size_t i = 0; i < length;) {
        const size_t at = i;
        const char32_t c = NextCodePoint(text, length, i);
        // A genuine U+FFFD takes three bytes, while a malformed sequence reported as U+FFFD counts
        // one; i - at tells them apart. Both end up as the same three bytes, but only the
        // malformed one counts as a change.
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF && c != 0x7F)
            || (c >= 0xE000 && c <= 0xFFFD && !(c == 0xFFFD && (i - at) != 3))
            || (c >= 0x10000 && c <= 0x10FFFF);
        if (allowed) {
            out.append(reinterpret_cast<const char*>(text + at), i - at);
        } else if (c == 0x7F) {
            out += marker;
            // Counted so that SerializeModelWithLabels can check that as many markers come back
            // out as went in.
            ++markers;
            changed = true;
        } else {
            AppendUtf8(out, 0xFFFD);
            changed = true;
        }
    }
    return changed;
}

// Gives the same verdict as LiteralForXml without building a text. Plain ASCII is passed byte by
// byte, and only bytes from 0x80 up are decoded, which keeps the usual case quick.
bool LiteralFitsXml(const unsigned char* text, size_t length)
{
    for (size_t i = 0; i < length;) {
        const unsigned char byte = text[i];
        if (byte >= 0x20 && byte < 0x7F) {
            ++i;
            continue;
        }
        if (byte == 0x7F || (byte < 0x20 && byte != 0x9 && byte != 0xA && byte != 0xD))
            return false;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const size_t at = i;
        const char32_t c = NextCodePoint(text, length, i);
        if ((c == 0xFFFD && i - at != 3) || c == 0xFFFE || c == 0xFFFF)
            return false;
    }
    return true;
}

bool ModelFitsXml(librdf_model* model)
{
    bool fits = true;
    ForEach(librdf_model_as_stream(model), [&fits](librdf_statement* s) {
        // ForEach cannot be stopped early, so once one literal has failed the remaining statements
        // are only stepped over.
        librdf_node* object = fits ? librdf_statement_get_object(s) : nullptr;
        size_t length = 0;
        const unsigned char* value = object && librdf_node_is_literal(object)
            ? librdf_node_get_literal_value_as_counted_string(object, &length)
            : nullptr;
        if (value && !LiteralFitsXml(value, length))
            fits = false;
    });
    return fits;
}

// Copies of the model's statements with their literals made fit for XML
// 1.0; empty when every literal already is.
bool StatementsForXml(librdf_model* model, const std::string& marker, StatementList& out, int& markers)
{
    bool changed = false;
    std::string text;
    bool ok = true;
    ForEach(librdf_model_as_stream(model), [&](librdf_statement* s) {
        if (!ok)
            return;
        librdf_statement* copy = nullptr;
        librdf_node* object = librdf_statement_get_object(s);
        size_t length = 0;
        const unsigned char* value = object && librdf_node_is_literal(object)
            ? librdf_node_get_literal_value_as_counted_string(object, &length)
            : nullptr;
        // When nothing had to change, the text built here is dropped and the statement copied
        // whole in the other branch.
        if (value && LiteralForXml(value, length, marker, text, markers)) {
            changed = true;
            size_t languageLength = 0;
            const char* language = librdf_node_get_literal_value_language(object);
            if (language)
                languageLength = std::strlen(language);
            // Language and datatype are carried over, so that only the characters of the literal
            // change.
            librdf_node* repaired = librdf_new_node_from_typed_counted_literal(RDF::world,
                reinterpret_cast<const unsigned char*>(text.data()), text.size(), language, languageLength,
                librdf_node_get_literal_value_datatype_uri(object));
            librdf_node* subject
                = repaired ? librdf_new_node_from_node(librdf_statement_get_subject(s)) : nullptr;
            librdf_node* predicate
                = subject ? librdf_new_node_from_node(librdf_statement_get_predicate(s)) : nullptr;
            // Each node is made only if the one before it was, so a predicate here means that all
            // three exist. The new statement takes them over; otherwise the ones already made are
            // freed below.
            if (predicate) {
                copy = librdf_new_statement_from_nodes(RDF::world, subject, predicate, repaired);
            } else {
                if (repaired)
                    librdf_free_node(repaired);
                if (subject)
                    librdf_free_node(subject);
            }
        } else {
            copy = librdf_new_statement_from_statement(s);
        }
        if (copy)
            out.items.push_back(copy);
        else
            ok = false;
    });
    // A failure returns true with markers at -1, so the caller must test markers before it uses
    // the copies. False means that no literal needed a change and the model can be written as it
    // is.
    if (!ok)
        markers = -1;
    return changed || !ok;
}

std::string RandomMarker()
{
    // Seeded once per process. Serialization runs under worldMutex, which also keeps two threads
    // from drawing from the generator at once.
    static std::mt19937_64 random { std::random_device {}() };
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
    // Private-use characters around a random number: text of its own.
    return "\xEE\x80\x80" + std::string(digits) + "\xEE\x80\x81";
}

// Raptor's output appended to a string as it comes: Raptor's own string
// stream allocates a block per write and copies them all at the end.
// Raptor is C: a write that cannot grow the text is an error answered to
// it, never an exception through it.
struct GraphSerializeSink {
    std::string out;
    bool outOfMemory = false;
};

int GraphSerializeWriteByte(void* context, const int byte)
{
    auto* sink = static_cast<GraphSerializeSink*>(context);
    try {
        sink->out.push_back(static_cast<char>(byte));
        return 0;
    } catch (...) {
        sink->outOfMemory = true;
        return 1;
    }
}

// Answers in items rather than bytes, as fwrite does: a full count is success, and 0 tells raptor
// that nothing was written.
int GraphSerializeWriteBytes(void* context, const void* data, size_t size, size_t count)
{
    auto* sink = static_cast<GraphSerializeSink*>(context);
    try {
        sink->out.append(static_cast<const char*>(data), size * count);
        return static_cast<int>(count);
    } catch (...) {
        sink->outOfMemory = true;
        return 0;
    }
}

// Runs the serializer once over the model as it stands. The text may come back with ok false, when
// raptor finished but logged an error on the way, so callers must go by ok and not by whether
// there is text.
std::string SerializeOnce(librdf_model* model, int format, const XPathVariables& bindings, bool& ok)
{
    ok = false;
    GraphSerializeSink sink;
    // Starting at 64 KiB saves the many small regrowths of a text that arrives in pieces.
    sink.out.reserve(1 << 16);
    const std::unique_ptr<librdf_serializer, void (*)(librdf_serializer*)> serializer(
        model ? NewSerializer(format, bindings) : nullptr, librdf_free_serializer);
    if (!serializer)
        return {};
    // Cleared so that the check after writing sees only errors from this pass.
    RdfNative::LoggedErrors() = 0;
    // Raptor 2.0.15 refuses version 1 handlers.
    static const raptor_iostream_handler handler = { 2, nullptr, nullptr, GraphSerializeWriteByte,
        GraphSerializeWriteBytes, nullptr, nullptr, nullptr };
    raptor_iostream* stream
        = raptor_new_iostream_from_handler(librdf_world_get_raptor(RDF::world), &sink, &handler);
    // librdf frees the stream once it has serialized into it.
    const bool written = stream
        && librdf_serializer_serialize_model_to_iostream(serializer.get(), nullptr, model, stream) == 0;
    // A text cut short for want of memory is no graph written: the caller
    // runs out of memory, as it would have making the text itself.
    if (sink.outOfMemory)
        throw std::bad_alloc();
    if (!written)
        return {};
    // Raptor leaves out what it cannot write and only logs it.
    ok = RdfNative::LoggedErrors() == 0;
    // A member of a local is not moved by itself on return; without the move the whole text would
    // be copied.
    return std::move(sink.out);
}

// Replaces each occurrence and returns how many there were. The search resumes behind the inserted
// text, so a replacement is not searched again. The text to look for must not be empty, or the
// loop would not end.
size_t ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    size_t count = 0;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        ++count;
    }
    return count;
}

// A node's text for a blank node's signature; a blank node by its colour.
std::string GraphBlankTerm(librdf_node* node, const std::map<std::string, size_t>& colours)
{
    if (!node)
        return "?";
    if (librdf_node_is_blank(node)) {
        const auto found
            = colours.find(reinterpret_cast<const char*>(librdf_node_get_blank_identifier(node)));
        // The underscore, the angle bracket and the quotation mark used here and below keep blank
        // nodes, URIs and literals from producing the same term.
        return "_" + std::to_string(found == colours.end() ? 0 : found->second);
    }
    if (librdf_node_is_resource(node)) {
        librdf_uri* uri = librdf_node_get_uri(node);
        return std::string("<") + (uri ? reinterpret_cast<const char*>(librdf_uri_as_string(uri)) : "") + ">";
    }
    size_t length = 0;
    const unsigned char* value = librdf_node_get_literal_value_as_counted_string(node, &length);
    std::string term
        = "\"" + (value ? std::string(reinterpret_cast<const char*>(value), length) : std::string());
    // Zero bytes part value, language and datatype; without them the value "a" with language "en"
    // would read the same as the value "aen" with none.
    term += '\0';
    if (const char* language = librdf_node_get_literal_value_language(node))
        term += language;
    term += '\0';
    if (librdf_uri* type = librdf_node_get_literal_value_datatype_uri(node))
        term += reinterpret_cast<const char*>(librdf_uri_as_string(type));
    return term;
}

// Copies of the model's statements with every blank node under a label
// taken from the graph itself rather than from the parser that read it:
// its place among the others by what it says and what refers to it,
// refined a few rounds by the places of its blank neighbours. So one graph
// writes the same text after any number of reads and writes. False when the
// model holds no blank node (out stays empty) or a copy cannot be made.
bool GraphBlankRelabelled(librdf_model* model, StatementList& out, bool& failed)
{
    // A false result has two meanings, and failed tells them apart: either a copy could not be
    // made, or there is no blank node to relabel.
    failed = false;
    StatementList all;
    std::map<std::string, size_t> colours;
    ForEach(librdf_model_as_stream(model), [&](librdf_statement* s) {
        librdf_statement* copy = librdf_new_statement_from_statement(s);
        if (!copy) {
            failed = true;
            return;
        }
        all.items.push_back(copy);
        // Subject and object are the only places where RDF allows a blank node, so the predicate
        // is not looked at. Each blank node found starts with colour 0.
        for (librdf_node* node : { librdf_statement_get_subject(s), librdf_statement_get_object(s) }) {
            if (node && librdf_node_is_blank(node))
                colours.emplace(reinterpret_cast<const char*>(librdf_node_get_blank_identifier(node)), 0);
        }
    });
    if (failed || colours.empty())
        return false;
    // Colour refinement: a bounded number of rounds, each linear in the
    // statements but for sorting.
    size_t distinct = 1;
    // Stops after four rounds or once each blank node has a colour of its own. With a single blank
    // node no round runs at all.
    for (int round = 0; round < 4 && distinct < colours.size(); ++round) {
        std::map<std::string, std::vector<std::string>> signatures;
        for (librdf_statement* s : all.items) {
            librdf_node* subject = librdf_statement_get_subject(s);
            librdf_node* predicate = librdf_statement_get_predicate(s);
            librdf_node* object = librdf_statement_get_object(s);
            const std::string link = GraphBlankTerm(predicate, colours);
            // "o" marks a statement that leaves the node and "i" one that comes in, so the two
            // directions stay distinct. A statement between two blank nodes adds to the signatures
            // of both.
            if (subject && librdf_node_is_blank(subject))
                signatures[reinterpret_cast<const char*>(librdf_node_get_blank_identifier(subject))]
                    .push_back("o" + link + '\1' + GraphBlankTerm(object, colours));
            if (object && librdf_node_is_blank(object))
                signatures[reinterpret_cast<const char*>(librdf_node_get_blank_identifier(object))].push_back(
                    "i" + GraphBlankTerm(subject, colours) + '\1' + link);
        }
        std::map<std::string, std::string> joined;
        for (auto& entry : signatures) {
            // Sorted because the order in which the store yields statements depends on the old
            // labels, and the signature must not.
            std::sort(entry.second.begin(), entry.second.end());
            // The node's present colour leads the signature, so two nodes once told apart stay
            // apart in later rounds.
            std::string text = "_" + std::to_string(colours[entry.first]);
            for (const std::string& part : entry.second)
                text += '\2' + part;
            joined[entry.first] = std::move(text);
        }
        // The map sorts the signatures as text and the loop numbers them from 1. Nodes with equal
        // signatures share a number, which becomes their new colour.
        std::map<std::string, size_t> ranks;
        for (const auto& entry : joined)
            ranks.emplace(entry.second, 0);
        size_t rank = 0;
        for (auto& entry : ranks)
            entry.second = ++rank;
        // Colours change only after all the signatures are built, so each round works throughout
        // with those of the round before.
        for (auto& entry : colours)
            entry.second = ranks[joined[entry.first]];
        // As many colours as before means that no group was split, and another round would not
        // split one either.
        if (ranks.size() == distinct)
            break;
        distinct = ranks.size();
    }
    // Nodes no round tells apart say the same thing: which gets which
    // number does not change the text.
    std::vector<std::pair<size_t, std::string>> order;
    for (const auto& entry : colours)
        order.emplace_back(entry.second, entry.first);
    // Sorts by colour, and by old identifier where colours are equal. Places 0, 1 and 2 then
    // become "b1", "b2" and "b3".
    std::sort(order.begin(), order.end());
    std::map<std::string, std::string> labels;
    for (size_t i = 0; i < order.size(); ++i)
        labels[order[i].second] = "b" + std::to_string(i + 1);
    // Returns a node the caller owns: a blank node under its new label, a copy of another node, or
    // null for null.
    const auto relabel = [&](librdf_node* node) -> librdf_node* {
        if (!node || !librdf_node_is_blank(node))
            return node ? librdf_new_node_from_node(node) : nullptr;
        const std::string& label
            = labels[reinterpret_cast<const char*>(librdf_node_get_blank_identifier(node))];
        return librdf_new_node_from_blank_identifier(
            RDF::world, reinterpret_cast<const unsigned char*>(label.c_str()));
    };
    for (librdf_statement* s : all.items) {
        librdf_node* subject = relabel(librdf_statement_get_subject(s));
        // Each step needs the one before it, so a null object stands for a failure anywhere along
        // the way.
        librdf_node* predicate
            = subject ? librdf_new_node_from_node(librdf_statement_get_predicate(s)) : nullptr;
        librdf_node* object = predicate ? relabel(librdf_statement_get_object(s)) : nullptr;
        librdf_statement* copy
            = object ? librdf_new_statement_from_nodes(RDF::world, subject, predicate, object) : nullptr;
        // A statement that is made takes its nodes, one that is not frees them.
        if (!copy) {
            if (!object && predicate)
                librdf_free_node(predicate);
            if (!object && subject)
                librdf_free_node(subject);
            failed = true;
            return false;
        }
        out.items.push_back(copy);
    }
    return true;
}

std::string SerializeModelWithLabels(
    librdf_model* model, int format, const XPathVariables& bindings, bool& ok);

// Writes the model so that its text does not hang on the labels its blank nodes happen to have.
// The relabelled statements go into a temporary model, and that one is serialized; the graph's own
// model is not changed.
std::string SerializeModel(librdf_model* model, int format, const XPathVariables& bindings, bool& ok)
{
    ok = false;
    if (!model)
        return {};
    StatementList relabelled;
    bool failed = false;
    // Without blank nodes the model is written directly. If relabelling failed the text is empty
    // and ok stays false.
    if (!GraphBlankRelabelled(model, relabelled, failed))
        return failed ? std::string() : SerializeModelWithLabels(model, format, bindings, ok);
    // A sorted store of its own: the order of the statements follows the
    // new labels too. It is only walked in that order, so it keeps the one
    // tree that order comes from (a trees store keeps four by default).
    // Freed on every way out, the model before its storage.
    const std::unique_ptr<librdf_storage, void (*)(librdf_storage*)> storage(
        librdf_new_storage(RDF::world, "trees", nullptr, "index-spo='yes'"), librdf_free_storage);
    const std::unique_ptr<librdf_model, void (*)(librdf_model*)> copy(
        storage ? librdf_new_model(RDF::world, storage.get(), nullptr) : nullptr, librdf_free_model);
    if (!copy || !AddAll(copy.get(), relabelled))
        return {};
    return SerializeModelWithLabels(copy.get(), format, bindings, ok);
}

// The model written with the blank-node labels it holds.
std::string SerializeModelWithLabels(
    librdf_model* model, int format, const XPathVariables& bindings, bool& ok)
{
    ok = false;
    if (!model)
        return {};
    // N-Triples can escape control characters, so its literals need no repair.
    if (format == RDF::Graph::SerializationFormats::NTriples)
        return SerializeOnce(model, format, bindings, ok);
    // A few tries in case the marker happens to be in the graph already.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The usual case: the literals already fit, and no statement is copied. A later try
        // happens only after a repair, so the test is not repeated then.
        if (attempt == 0 && ModelFitsXml(model))
            return SerializeOnce(model, format, bindings, ok);
        const std::string marker = RandomMarker();
        StatementList statements;
        int markers = 0;
        if (!StatementsForXml(model, marker, statements, markers))
            return SerializeOnce(model, format, bindings, ok);
        if (markers < 0)
            return {};
        // Freed on every way out, the model before its storage.
        const std::unique_ptr<librdf_storage, void (*)(librdf_storage*)> storage(
            librdf_new_storage(RDF::world, "memory", nullptr, nullptr), librdf_free_storage);
        const std::unique_ptr<librdf_model, void (*)(librdf_model*)> fit(
            storage ? librdf_new_model(RDF::world, storage.get(), nullptr) : nullptr, librdf_free_model);
        std::string out;
        if (fit && AddAll(fit.get(), statements))
            out = SerializeOnce(fit.get(), format, bindings, ok);
        if (!ok)
            return {};
        // The reference goes in only now, because raptor would have escaped its ampersand inside a
        // literal. Two U+007F in the graph must give two replacements; any other number means the
        // marker can't be trusted to stand only for them, and a new one is drawn.
        if (ReplaceAll(out, marker, "&#x7F;") == static_cast<size_t>(markers))
            return out;
        // The pass itself succeeded and set ok, so it is taken back before the next try or the
        // empty return.
        ok = false;
    }
    return {};
}

} // namespace

bool RDF::Graph::Serialize(std::FILE* file, int format, const XPathVariables& bindings)
{
    if (!file || (format != SerializationFormats::RdfXml && format != SerializationFormats::NTriples))
        return false;
    bool ok = false;
    std::string text;
    {
        // The lock is held only while the text is made; writing to the file does not keep other
        // threads from their graphs. Nothing is written if the text could not be made.
        Lock lock(worldMutex);
        text = SerializeModel(m_model, format, bindings, ok);
    }
    return ok && std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

bool RDF::Graph::Serialize(std::string& bytes, int format, const XPathVariables& bindings)
{
    bytes.clear();
    if (format != SerializationFormats::RdfXml && format != SerializationFormats::NTriples)
        return false;
    bool ok = false;
    {
        Lock lock(worldMutex);
        bytes = SerializeModel(m_model, format, bindings, ok);
    }
    // Text can come back although an error was logged, so it is cleared rather than left for the
    // caller to use.
    if (!ok)
        bytes.clear();
    return ok;
}

// Failure shows only as an empty text. Unlike the other overloads this one doesn't check the
// format first, so RdfXmlAbbrev is accepted too, and a format NewSerializer does not know gives
// the empty text.
StringBuffer RDF::Graph::Serialize(int format, const XPathVariables& bindings)
{
    bool ok = false;
    std::string text;
    {
        Lock lock(worldMutex);
        text = SerializeModel(m_model, format, bindings, ok);
    }
    if (!ok || text.empty())
        return StringBuffer(u"");
    return UTF8to16(text.data(), 0, static_cast<int>(text.size()));
}

int RDF::Graph::Add(TripleList& triples)
{
    Lock lock(worldMutex);
    if (!m_model)
        return 0;
    int added = 0;
    // Null triples, and those that cannot be made into a statement, are passed over and not
    // counted.
    for (const boost::shared_ptr<Triple>& triple : triples) {
        if (triple && triple->MakeStatement()
            && librdf_model_add_statement(m_model, RdfNative::ToRedland(*triple)) == 0)
            ++added;
    }
    return added;
}

// Removes the statements about one URI. True means that the search could be run, not that
// something was found or removed.
bool RDF::Graph::Remove(const char16_t* subject)
{
    if (Empty(subject))
        return false;
    boost::shared_ptr<Node> s(new Node(subject, Node::Types::Uri)), none;
    // The empty places match any predicate and any object.
    Triple pattern(s, none, none);
    Lock lock(worldMutex);
    if (!m_model || !pattern.MakeStatement())
        return false;
    // The matches are copied before the first removal, so that the store does not change while the
    // stream is still reading it.
    StatementList matches;
    ForEach(librdf_model_find_statements(m_model, RdfNative::ToRedland(pattern)),
        [&matches](librdf_statement* found) {
            if (librdf_statement* copy = librdf_new_statement_from_statement(found))
                matches.items.push_back(copy);
        });
    for (librdf_statement* match : matches.items)
        librdf_model_remove_statement(m_model, match);
    return true;
}

int RDF::Graph::Remove(TripleList& triples)
{
    Lock lock(worldMutex);
    if (!m_model)
        return 0;
    int removed = 0;
    // Each triple serves as a pattern, so the count returned is of statements removed and can
    // differ from the number of triples.
    for (const boost::shared_ptr<Triple>& triple : triples) {
        if (!triple || !triple->MakeStatement())
            continue;
        StatementList matches;
        ForEach(librdf_model_find_statements(m_model, RdfNative::ToRedland(*triple)),
            [&matches](librdf_statement* found) {
                if (librdf_statement* copy = librdf_new_statement_from_statement(found))
                    matches.items.push_back(copy);
            });
        for (librdf_statement* match : matches.items)
            if (librdf_model_remove_statement(m_model, match) == 0)
                ++removed;
        triple->ReleaseStatement();
    }
    return removed;
}

// Appends the triples that match the given terms to results and returns how many were added; what
// the list held before stays. A null or empty term matches anything. With LockWorldFlag::Take the
// method locks worldMutex itself; otherwise the caller must already hold it.
int RDF::Graph::FindTriples(TripleList& results, const char16_t* subject,
    Node::Types::Enumeration subjectType, const char16_t* predicate, const char16_t* object,
    Node::Types::Enumeration objectType, const char16_t* qualifier, LockWorldFlag::Enumeration lock)
{
    Lock held(worldMutex, boost::defer_lock);
    if (lock == LockWorldFlag::Take)
        held.lock();
    if (!m_model)
        return 0;
    const size_t before = results.size();
    // The triples made from found statements hold the terms, not the
    // statements; their own statement is made again only when one is added
    // or removed.
    Triple::Batch batch(results);
    const auto append = [&batch](librdf_statement* s) { batch.Add(RdfNative::FromRedland(s)); };
    // With no term at all the whole model is walked, and no pattern has to be built.
    if (Empty(subject) && Empty(predicate) && Empty(object)) {
        ForEach(librdf_model_as_stream(m_model), append);
        return static_cast<int>(results.size() - before);
    }
    // Places left null act as wildcards in the pattern. Each part is made only if the ones before
    // it succeeded.
    librdf_node* parts[3] = { nullptr, nullptr, nullptr };
    bool made = true;
    if (!Empty(subject))
        made = (parts[0] = RDFGraphPatternPart(subject, subjectType, nullptr));
    if (made && !Empty(predicate))
        made = (parts[1] = RDFGraphPatternPart(predicate, Node::Types::Uri, nullptr));
    if (made && !Empty(object)) {
        // The qualifier is used only when the object is a literal; for other types it is ignored.
        const bool typed = objectType == Node::Types::Literal && qualifier;
        made = (parts[2] = RDFGraphPatternPart(object, objectType, typed ? qualifier : nullptr));
    }
    // The statement takes the parts over.
    librdf_statement* pattern
        = made ? librdf_new_statement_from_nodes(world, parts[0], parts[1], parts[2]) : nullptr;
    // No statement was tried, so the parts already made are still owned here.
    if (!made) {
        for (librdf_node* part : parts)
            if (part)
                librdf_free_node(part);
    }
    if (!pattern)
        return 0;
    ForEach(librdf_model_find_statements(m_model, pattern), append);
    librdf_free_statement(pattern);
    return static_cast<int>(results.size() - before);
}

boost::shared_ptr<RDF::Triple> RDF::Graph::FindOneTriple(
    const char16_t* subject, const char16_t* predicate, Node::Types::Enumeration subjectType)
{
    if (Empty(subject) || Empty(predicate))
        return {};
    boost::shared_ptr<Node> s(new Node(subject, subjectType)), p(new Node(predicate, Node::Types::Uri)), none;
    Triple pattern(s, p, none);
    Lock lock(worldMutex);
    if (!m_model || !pattern.MakeStatement())
        return {};
    boost::shared_ptr<Triple> first;
    librdf_stream* found = librdf_model_find_statements(m_model, RdfNative::ToRedland(pattern));
    if (!found)
        return {};
    // The statement belongs to the stream, so the triple must be built from it before the stream
    // is freed below. If several statements match, the first the store yields is taken.
    if (!librdf_stream_end(found))
        if (librdf_statement* statement = librdf_stream_get_object(found))
            first = boost::make_shared<Triple>(RdfNative::FromRedland(statement), false);
    if (first)
        first->ReleaseStatement();
    librdf_free_stream(found);
    return first;
}

// Follows predicate1 from the subject to a middle node and returns the triple that predicate2
// gives from there. Only the first middle node found is tried, even if another would lead further.
// Its own type is used for the second search, so it need not be blank.
boost::shared_ptr<RDF::Triple> RDF::Graph::FindOneTripleViaIntermediateBlankNode(const char16_t* subject,
    const char16_t* predicate1, const char16_t* predicate2, Node::Types::Enumeration subjectType)
{
    const boost::shared_ptr<Triple> step = FindOneTriple(subject, predicate1, subjectType);
    if (!step || !*step->ObjectNode)
        return {};
    // This refers into step, which has to live until the second search is done.
    const Node& middle = **step->ObjectNode;
    return FindOneTriple(middle, predicate2, *middle.Type);
}

// Collects what is said about the given nodes and about each URI or blank node reached from them.
// nodes and types are parallel lists that serve as both queue and result: new nodes are appended
// while the loop runs. With A pointing to B and B to A, starting from A leaves A and B in the list
// and returns 2.
int RDF::Graph::Describe(StringList& nodes, TypeList& types, const boost::shared_ptr<Graph>& out)
{
    std::unordered_set<Visit, VisitHash> visited;
    const auto known
        = [&nodes, &types] { return std::min<size_t>(static_cast<size_t>(*nodes.Count), types.size()); };
    // The starting nodes count as visited, so a link back to one does not queue it again.
    for (size_t i = 0; i < known(); ++i) {
        const char16_t* text = static_cast<const StringList&>(nodes)[static_cast<int>(i)];
        visited.insert({ text ? text : u"", types[i] });
    }
    Lock lock(worldMutex);
    TripleList found;
    int total = 0;
    // known() is asked again on each pass, which is how nodes appended below get their turn. The
    // visited set keeps cycles from running on for ever.
    for (size_t at = 0; at < known(); ++at) {
        const size_t first = found.size();
        const StringBuffer subject = nodes[static_cast<int>(at)];
        total += FindTriples(
            found, subject, types[at], nullptr, nullptr, Node::Types::Literal, nullptr, LockWorldFlag::Held);
        // Only the triples just found for this node are looked at; those before first had their
        // turn already.
        for (size_t i = first; i < found.size(); ++i) {
            const boost::shared_ptr<Node>& object = *found[i]->ObjectNode;
            // Literals cannot be subjects in RDF, so they lead nowhere and are not queued.
            if (!object || (*object->Type != Node::Types::Uri && *object->Type != Node::Types::Blank))
                continue;
            const char16_t* text = *object;
            if (visited.insert({ text ? text : u"", *object->Type }).second) {
                nodes.Add(text);
                types.push_back(*object->Type);
            }
        }
    }
    // out may be null when only the node list is wanted. The triples are added after the walk has
    // ended, so even a graph passed as its own target isn't changed while it is being searched.
    if (out && out->m_model) {
        for (const boost::shared_ptr<Triple>& triple : found)
            if (triple->MakeStatement())
                librdf_model_add_statement(out->m_model, RdfNative::ToRedland(*triple));
    }
    return total;
}

boost::shared_ptr<RDF::Graph> RDF::Graph::Describe(StringList& nodes, TypeList& types)
{
    boost::shared_ptr<Graph> out(new Graph);
    Describe(nodes, types, out);
    return out;
}

boost::shared_ptr<RDF::Graph> RDF::Graph::Describe(const char16_t* node, Node::Types::Enumeration type)
{
    StringList nodes;
    nodes.Add(node);
    TypeList types { type };
    return Describe(nodes, types);
}

// Removes each statement whose predicate is voxtal:answer, and then the statements made about its
// object. It goes one level deep: nodes that those statements refer to are left alone.
void RDF::Graph::RemoveAnswers()
{
    const Node answer(u"voxtal:answer", Node::Types::Uri);
    TripleList answers;
    FindTriples(answers, u"", Node::Types::Blank, answer, nullptr, Node::Types::Literal, nullptr);
    Remove(answers);
    for (const boost::shared_ptr<Triple>& triple : answers) {
        const boost::shared_ptr<Node>& object = *triple->ObjectNode;
        // An empty subject would match anything in FindTriples, and the removal below would then
        // empty the whole graph.
        if (!object || Empty(*object))
            continue;
        TripleList under;
        FindTriples(under, *object, Node::Types::Blank, nullptr, nullptr, Node::Types::Literal, nullptr);
        Remove(under);
    }
}

} // namespace Voxtal
