/*
 * Keeps an RDF term as text, as a Redland node, or as both, and converts from one to the other
 * when it is asked for. A node wrapped around a handle reads its texts under worldMutex, and a
 * node made from text gets its Redland term in MakeNode. Copies carry the type and the texts but
 * no handle, so a term is freed by the one node that owns it. The conversion to UTF-8 is shared
 * with queries and results, and the cache of URI texts relies on its callers holding worldMutex.
 */
#include "Voxtal/RDFNode.h"

#include "RDFNative.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Globals.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/QName.h"

#include <string>
#include <string_view>
#include <unicode/ustring.h>
#include <unordered_map>

namespace Voxtal {

namespace {

// A null buffer gives an empty view, since a string_view must not be built from a null pointer.
// The view borrows the characters, so the buffer has to outlive it.
std::u16string_view View(const StringBuffer& text)
{
    const char16_t* p = text;
    return p ? std::u16string_view(p) : std::u16string_view();
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of reading too far.
bool RdfNodeStartsWith(std::u16string_view text, std::u16string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Characters N-Triples does not allow inside <...>.
bool ValidIri(std::u16string_view iri)
{
    for (char16_t c : iri)
        if (c <= 0x20 || c == u'<' || c == u'>' || c == u'"' || c == u'{' || c == u'}' || c == u'|'
            || c == u'^' || c == u'`' || c == u'\\')
            return false;
    return true;
}

// Accepts ASCII letters, digits and hyphens in any arrangement: "en-GB" passes, "en_GB" and the
// empty tag do not.
bool ValidLanguage(std::u16string_view tag)
{
    if (tag.empty())
        return false;
    for (char16_t c : tag)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    return true;
}

// Escapes the five characters that would end or break a quoted N-Triples literal; everything else
// is copied as it is. The text a"b comes out as a\"b.
std::u16string Escaped(std::u16string_view value)
{
    std::u16string out;
    for (char16_t c : value) {
        switch (c) {
        case u'\\':
            out += u"\\\\";
            break;
        case u'"':
            out += u"\\\"";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\t':
            out += u"\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

namespace RdfNative {

std::string Utf8(const char16_t* text)
{
    if (!text || !*text)
        return {};
    // A lone surrogate becomes U+FFFD rather than emptying the whole text.
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = 0;
    // The first call has no room to write and only measures, so an overflow status is the expected
    // answer here. The length -1 means the text ends at its null character.
    u_strToUTF8WithSub(nullptr, 0, &needed, text, -1, 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR || needed <= 0)
        return {};
    std::string out(static_cast<size_t>(needed), '\0');
    // ICU functions return at once when handed a failed status, so the overflow from measuring
    // must be cleared before the real call.
    status = U_ZERO_ERROR;
    // The buffer has no room for a terminator; ICU reports that as a warning, which U_FAILURE does
    // not count, and std::string keeps its own.
    u_strToUTF8WithSub(out.data(), needed, &needed, text, -1, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    return out;
}

StringBuffer FromUtf8(const unsigned char* text)
{
    return text ? UTF8to16(text, 0, -1) : StringBuffer(u"");
}

namespace {

// The same few subjects and predicates come back in every search: their
// text is converted once. Each entry holds a reference to its URI, so the
// address stays that URI's for as long as the entry lives; the texts share
// their buffer with every copy.
struct UriTexts {
    std::unordered_map<librdf_uri*, StringBuffer> texts;
    // Each key carries the reference UriText took for it, which must be given back before the map
    // forgets the address.
    void Clear()
    {
        for (auto& entry : texts)
            librdf_free_uri(entry.first);
        texts.clear();
    }
};

// Never destroyed: the last world may go after static destructors ran.
UriTexts& CachedUriTexts()
{
    static UriTexts* const cache = new UriTexts;
    return *cache;
}

// At this many entries the cache is emptied as a whole, which bounds the URIs it keeps alive
// without tracking their use.
constexpr size_t kMaxCachedUris = 4096;

} // namespace

StringBuffer UriText(librdf_uri* uri)
{
    UriTexts& cache = CachedUriTexts();
    // The lookup is by address, not by content; this works because the entry's reference prevents
    // the address from being reused for another URI.
    const auto found = cache.texts.find(uri);
    if (found != cache.texts.end())
        return found->second;
    StringBuffer text = FromUtf8(librdf_uri_as_string(uri));
    if (cache.texts.size() >= kMaxCachedUris)
        cache.Clear();
    // The entry is stored only if the new reference has the same address as the key. A different
    // address would not be found again by this caller, so that reference is given back.
    if (librdf_uri* held = librdf_new_uri_from_uri(uri)) {
        if (held == uri)
            cache.texts.emplace(held, text);
        else
            librdf_free_uri(held);
    }
    return text;
}

void ForgetUriTexts()
{
    CachedUriTexts().Clear();
}

} // namespace RdfNative

// Kept outside the node and made on demand, so a node whose texts nobody reads needs no strings.
struct RDF::Node::Texts {
    StringBuffer text;
    StringBuffer language;
    StringBuffer datatype;
};

// Text, Language and Datatype refer back to this very node, and Type to its own field. The other
// constructors go through this one, so these links never point into another node.
RDF::Node::Node()
    : Text(this)
    , Language(this)
    , Datatype(this)
    , Type(&m_type)
    , m_type(Types::Literal)
{
}

// With owns set, the node frees the handle later. A null handle leaves an empty literal without a
// term.
RDF::Node::Node(NativeTerm* handle, bool owns)
    : Node()
{
    if (!handle)
        return;
    m_handle = handle;
    m_owns = owns;
    ReadType();
    m_read.store(false, std::memory_order_relaxed);
    // A borrowed node may go before the texts would be read.
    if (!owns)
        Read();
}

// Unlike the constructor, this leaves the texts unread even though the handle is not owned. The
// caller must therefore keep the term alive as long as the node, as PartsBlock does with its own
// reference.
void RDF::Node::Borrow(NativeTerm* handle)
{
    if (!handle)
        return;
    m_handle = handle;
    m_owns = false;
    ReadType();
    m_read.store(false, std::memory_order_relaxed);
}

void RDF::Node::ReadType()
{
    // A term's type never changes; reading it needs no lock.
    librdf_node* node = RdfNative::ToRedland(m_handle);
    if (librdf_node_is_blank(node))
        m_type = Types::Blank;
    else if (librdf_node_is_resource(node))
        m_type = Types::Uri;
    else
        m_type = Types::Literal;
}

// Const because Read fills the texts of a const node on first use.
RDF::Node::Texts& RDF::Node::Edit() const
{
    if (!m_texts)
        m_texts = std::make_unique<Texts>();
    return *m_texts;
}

void RDF::Node::Read() const
{
    // This acquire pairs with the release at the end: a thread that sees true also sees the
    // finished texts and needs no lock.
    if (m_read.load(std::memory_order_acquire))
        return;
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    // Another thread may have read the texts while this one waited for the lock. The mutex already
    // orders the two, so a relaxed load is enough.
    if (m_read.load(std::memory_order_relaxed))
        return;
    librdf_node* node = RdfNative::ToRedland(m_handle);
    Texts& texts = Edit();
    if (librdf_node_is_literal(node)) {
        texts.text = RdfNative::FromUtf8(librdf_node_get_literal_value(node));
        if (const char* language = librdf_node_get_literal_value_language(node))
            texts.language = RdfNative::FromUtf8(reinterpret_cast<const unsigned char*>(language));
        if (librdf_uri* datatype = librdf_node_get_literal_value_datatype_uri(node))
            texts.datatype = RdfNative::UriText(datatype);
    } else if (librdf_node_is_blank(node)) {
        texts.text = RdfNative::FromUtf8(librdf_node_get_blank_identifier(node));
    } else if (librdf_node_is_resource(node)) {
        if (librdf_uri* uri = librdf_node_get_uri(node))
            texts.text = RdfNative::UriText(uri);
    }
    // Must come last, since other threads use the texts without a lock from here on.
    m_read.store(true, std::memory_order_release);
}

// Selects 0 for the text, 1 for the language and anything else for the datatype.
const StringBuffer& RDF::Node::Get(int which) const
{
    Read();
    if (!m_texts)
        return EmptyString;
    return which == 0 ? m_texts->text : which == 1 ? m_texts->language : m_texts->datatype;
}

// For a URI, a prefixed name is expanded with the default namespaces: p:x becomes the namespace
// bound to p followed by x. The text stays as given if the namespace, prefix or local name comes
// out empty.
RDF::Node::Node(const char16_t* text, Types::Enumeration type)
    : Node()
{
    m_type = type;
    Texts& texts = Edit();
    texts.text = StringBuffer(text ? text : u"");
    if (type != Types::Uri || !text)
        return;
    // Only a prefixed name expands; a colon followed by a slash ends a
    // scheme ("http://", "file:/").
    const std::u16string_view view(text);
    const size_t colon = view.find(u':');
    if (colon == std::u16string_view::npos || (colon + 1 < view.size() && view[colon + 1] == u'/'))
        return;
    const QName name(text, Namespaces::Defaults);
    if (!IsEmptyString(name.NamespaceUri) && !IsEmptyString(name.Prefix) && !IsEmptyString(name.LocalName))
        texts.text = StringBuffer(
            (std::u16string(View(name.NamespaceUri)) + std::u16string(View(name.LocalName))).c_str());
}

// The qualifier's start decides its meaning: "xsd:int" is stored as a datatype, "en" as a
// language. A null qualifier leaves both empty.
RDF::Node::Node(const char16_t* value, const char16_t* qualifier)
    : Node()
{
    Texts& texts = Edit();
    texts.text = StringBuffer(value ? value : u"");
    const std::u16string_view q = qualifier ? qualifier : u"";
    if (RdfNodeStartsWith(q, u"xsd:") || RdfNodeStartsWith(q, u"http://") || RdfNodeStartsWith(q, u"urn:"))
        texts.datatype = StringBuffer(std::u16string(q).c_str());
    else
        texts.language = StringBuffer(std::u16string(q).c_str());
}

RDF::Node::Node(const Node& other)
    : Node()
{
    *this = other;
}

// Reads the other node's texts first, because its handle is not shared; MakeNode builds a new term
// for this node if one is needed. The self check keeps a node from releasing its own term.
RDF::Node& RDF::Node::operator=(const Node& other)
{
    if (this == &other)
        return *this;
    other.Read();
    Release();
    m_type = other.m_type;
    m_read.store(true, std::memory_order_relaxed);
    m_texts = other.m_texts ? std::make_unique<Texts>(*other.m_texts) : nullptr;
    return *this;
}

RDF::Node::~Node()
{
    Release();
}

// A borrowed handle is merely forgotten. Clearing both fields makes a second call do nothing.
void RDF::Node::Release()
{
    if (m_handle && m_owns) {
        boost::recursive_mutex::scoped_lock lock(worldMutex);
        librdf_free_node(RdfNative::ToRedland(m_handle));
    }
    m_handle = nullptr;
    m_owns = false;
}

// Builds the Redland term once and keeps it. A variable has no such term and gives false, as does
// a missing world.
bool RDF::Node::MakeNode()
{
    if (m_handle)
        return true;
    if (m_type != Types::Uri && m_type != Types::Blank && m_type != Types::Literal)
        return false;
    const Globals globals;
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (!world)
        return false;
    const std::string text = RdfNative::Utf8(*Text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    librdf_node* node = nullptr;
    if (m_type == Types::Uri) {
        node = librdf_new_node_from_uri_string(world, bytes);
    } else if (m_type == Types::Blank) {
        // An empty identifier asks Redland for a fresh one.
        node = librdf_new_node_from_blank_identifier(world, text.empty() ? nullptr : bytes);
    } else {
        const std::string language = RdfNative::Utf8(*Language);
        const std::string datatype = RdfNative::Utf8(*Datatype);
        const char* lang = language.empty() ? nullptr : language.c_str();
        // A datatype shorter than two bytes counts as none and gives a plain literal.
        if (datatype.size() < 2) {
            node = librdf_new_node_from_literal(world, bytes, lang, 0);
        } else if (librdf_uri* uri
            = librdf_new_uri(world, reinterpret_cast<const unsigned char*>(datatype.c_str()))) {
            node = librdf_new_node_from_typed_literal(world, bytes, lang, uri);
            // The literal holds its own reference to the datatype, so this one is freed whether or
            // not the node was made.
            librdf_free_uri(uri);
        }
    }
    if (!node)
        return false;
    m_handle = RdfNative::FromRedland(node);
    m_owns = true;
    return true;
}

// Compares the text alone, not type, language or datatype; null equals an empty text.
bool RDF::Node::operator==(const char16_t* text) const
{
    return View(*Text) == std::u16string_view(text ? text : u"");
}

RDF::Node::operator const char16_t*() const
{
    return *Text;
}

// Writes the term in N-Triples style, for example "chat"@fr. A language takes precedence over a
// datatype. An IRI or language tag with characters that are not allowed gives an empty string, not
// a broken term.
StringBuffer RDF::Node::FormattedString() const
{
    const std::u16string_view text = View(*Text);
    const std::u16string_view language = View(*Language);
    const std::u16string_view datatype = View(*Datatype);
    std::u16string out;
    switch (m_type) {
    case Types::Blank:
        out = u"_:" + std::u16string(text);
        break;
    case Types::Uri:
        if (!ValidIri(text))
            return StringBuffer(u"");
        out = u"<" + std::u16string(text) + u">";
        break;
    case Types::Variable:
        out = u"?" + std::u16string(text);
        break;
    default:
        out = u"\"" + Escaped(text) + u"\"";
        if (!language.empty()) {
            if (!ValidLanguage(language))
                return StringBuffer(u"");
            out += u"@" + std::u16string(language);
        } else if (!datatype.empty()) {
            if (!ValidIri(datatype))
                return StringBuffer(u"");
            out += u"^^<" + std::u16string(datatype) + u">";
        }
    }
    return StringBuffer(out.c_str());
}

} // namespace Voxtal
