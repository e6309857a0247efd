#include "Voxtal/RDFNode.h"

#include "Voxtal/Namespaces.h"
#include "Voxtal/QName.h"

#include <string>
#include <string_view>

namespace Voxtal {

namespace {

std::u16string_view View(const StringBuffer& text)
{
    const char16_t* p = text;
    return p ? std::u16string_view(p) : std::u16string_view();
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix)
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

bool ValidLanguage(std::u16string_view tag)
{
    if (tag.empty())
        return false;
    for (char16_t c : tag)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    return true;
}

std::u16string Escaped(std::u16string_view value)
{
    std::u16string out;
    for (char16_t c : value) {
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case u'"': out += u"\\\""; break;
        case u'\r': out += u"\\r"; break;
        case u'\n': out += u"\\n"; break;
        case u'\t': out += u"\\t"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

RDF::Node::Node()
    : Text(&m_text)
    , Language(&m_language)
    , Datatype(&m_datatype)
    , Type(&m_type)
    , m_type(Types::Literal)
{
}

RDF::Node::Node(const char16_t* text, Types::Enumeration type)
    : Node()
{
    m_type = type;
    m_text = StringBuffer(text ? text : u"");
    if (type != Types::Uri || !text)
        return;
    const QName name(text, Namespaces::Defaults);
    if (!IsEmptyString(name.NamespaceUri) && !IsEmptyString(name.Prefix) && !IsEmptyString(name.LocalName))
        m_text = StringBuffer((std::u16string(View(name.NamespaceUri)) + std::u16string(View(name.LocalName))).c_str());
}

RDF::Node::Node(const char16_t* value, const char16_t* qualifier)
    : Node()
{
    m_text = StringBuffer(value ? value : u"");
    const std::u16string_view q = qualifier ? qualifier : u"";
    if (StartsWith(q, u"xsd:") || StartsWith(q, u"http://") || StartsWith(q, u"urn:"))
        m_datatype = StringBuffer(std::u16string(q).c_str());
    else
        m_language = StringBuffer(std::u16string(q).c_str());
}

RDF::Node::Node(const Node& other)
    : Node()
{
    *this = other;
}

RDF::Node& RDF::Node::operator=(const Node& other)
{
    m_type = other.m_type;
    m_text = other.m_text;
    m_language = other.m_language;
    m_datatype = other.m_datatype;
    return *this;
}

RDF::Node::~Node() = default;

bool RDF::Node::operator==(const char16_t* text) const
{
    return View(m_text) == std::u16string_view(text ? text : u"");
}

RDF::Node::operator const char16_t*() const
{
    return m_text;
}

StringBuffer RDF::Node::FormattedString() const
{
    const std::u16string_view text = View(m_text);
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
        if (!View(m_language).empty()) {
            if (!ValidLanguage(View(m_language)))
                return StringBuffer(u"");
            out += u"@" + std::u16string(View(m_language));
        } else if (!View(m_datatype).empty()) {
            if (!ValidIri(View(m_datatype)))
                return StringBuffer(u"");
            out += u"^^<" + std::u16string(View(m_datatype)) + u">";
        }
    }
    return StringBuffer(out.c_str());
}

} // namespace Voxtal
