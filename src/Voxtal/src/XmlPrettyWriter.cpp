/*
 * Writes XML as UTF-8 into the caller's string while the caller feeds it nodes in document order.
 * StartTag opens an element, its attributes collect in m_scratch with their ranges in m_printed,
 * and EndStartTag sorts them and copies them out. The namespace scope is closed by EndTag, or by
 * EndStartTag when the element has no children. m_line, m_lineFeedInText and m_lastWhiteSpace
 * carry the layout from one node to the next. When Refused is thrown, the string keeps what was
 * written so far.
 */
#include "XmlPrettyWriter.h"

#include <algorithm>
#include <utility>
#include <xercesc/util/XMLUni.hpp>

namespace Voxtal {

namespace {

// Characters written as they are in every context.
bool PrettyWriterPlain(char16_t c)
{
    return c >= 0x20 && c < 0x80 && c != u'&' && c != u'<' && c != u'>' && c != u'"';
}

// Null and empty text count as all spaces.
bool PrettyWriterAllSpaces(const char16_t* text)
{
    for (const char16_t* p = text; p && *p; ++p)
        if (*p != u' ' && *p != u'\t' && *p != u'\n' && *p != u'\r')
            return false;
    return true;
}

} // namespace

XmlPrettyWriter::XmlPrettyWriter(std::string& out)
    : m_out(out)
{
}

const char16_t* XmlPrettyWriter::Scope::Get(std::u16string_view prefix) const
{
    for (const Binding& binding : bindings)
        if (binding.prefix == prefix)
            return binding.uri;
    return nullptr;
}

bool XmlPrettyWriter::Scope::Contains(std::u16string_view prefix) const
{
    for (const Binding& binding : bindings)
        if (binding.prefix == prefix)
            return true;
    return false;
}

void XmlPrettyWriter::Scope::Put(std::u16string_view prefix, const char16_t* uri)
{
    for (Binding& binding : bindings) {
        if (binding.prefix == prefix) {
            binding.uri = uri;
            return;
        }
    }
    // Only the view and the pointer are kept, so the caller's strings must outlive the element's
    // scope.
    bindings.push_back({ prefix, uri });
}

// Null and empty alike, as Xerces compares; names pooled by a document are
// mostly the same address.
bool XmlPrettyWriter::Same(const char16_t* a, const char16_t* b)
{
    if (a == b)
        return true;
    if (!a)
        a = u"";
    if (!b)
        b = u"";
    for (; *a && *a == *b; ++a, ++b) { }
    return *a == *b;
}

bool XmlPrettyWriter::Space(const char16_t* uri, Known known)
{
    return Same(uri, known == xmlns ? xercesc::XMLUni::fgXMLNSURIName : xercesc::XMLUni::fgXMLURIName);
}

// UTF-16 to UTF-8 with the escapes of Xerces' formatter; refuses what XML
// 1.0 cannot carry, which Xerces would refuse too.
void XmlPrettyWriter::Append(std::string& out, const char16_t* text, Escapes escapes)
{
    if (!text)
        return;
    for (const char16_t* p = text; *p; ++p) {
        if (PrettyWriterPlain(*p)) {
            const char16_t* run = p;
            // p[1] is at worst the terminating zero, which is not plain, so the run ends inside
            // the text. p stops on the run's last character and the outer loop steps past it.
            while (PrettyWriterPlain(p[1]))
                ++p;
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(p - run + 1));
            char* to = &out[at];
            for (const char16_t* q = run; q <= p; ++q)
                *to++ = static_cast<char>(*q);
            continue;
        }
        const char32_t c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
                throw Refused();
            if (escapes == Escapes::None) {
                out += static_cast<char>(c);
                continue;
            }
            // A parser would turn a raw carriage return into a line feed, and raw tabs and line
            // feeds in an attribute value into spaces, so these are written as character
            // references where they would be lost.
            switch (c) {
            case u'&':
                out += "&amp;";
                break;
            case u'<':
                out += "&lt;";
                break;
            case u'>':
                out += escapes == Escapes::Text ? "&gt;" : ">";
                break;
            case u'"':
                out += escapes == Escapes::Attribute ? "&quot;" : "\"";
                break;
            case u'\r':
                out += "&#xD;";
                break;
            case u'\n':
                out += escapes == Escapes::Attribute ? "&#xA;" : "\n";
                break;
            case u'\t':
                out += escapes == Escapes::Attribute ? "&#x9;" : "\t";
                break;
            default:
                out += static_cast<char>(c);
            }
        } else if (c < 0x800) {
            // For example 0xE9 becomes the bytes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate at the end of the text is followed by the terminating zero, which
            // fails the range check, so nothing is read beyond it.
            if (c > 0xDBFF || p[1] < 0xDC00 || p[1] > 0xDFFF)
                throw Refused();
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98
            // 80.
            const char32_t full = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
            out += static_cast<char>(0xF0 | (full >> 18));
            out += static_cast<char>(0x80 | ((full >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((full >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (full & 0x3F));
        } else {
            if (c == 0xFFFE || c == 0xFFFF)
                throw Refused();
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

// m_line counts only the breaks written here, not line feeds inside text; EndTag relies on this to
// see whether a break came after the start tag.
void XmlPrettyWriter::NewLine()
{
    ++m_line;
    m_out += '\n';
}

void XmlPrettyWriter::Indent(int level)
{
    // Whitespace text already supplied part of the indentation. After "\n" and four spaces
    // m_lastWhiteSpace is 5, which makes 2 levels, so level 3 adds one more level and level 1 adds
    // none.
    if (m_lastWhiteSpace) {
        const int indentLevel = m_lastWhiteSpace / 2;
        m_lastWhiteSpace = 0;
        level = indentLevel < level ? level - indentLevel : 0;
    }
    m_out.append(static_cast<size_t>(level) * 2, ' ');
}

bool XmlPrettyWriter::BindingActive(std::u16string_view prefix, const char16_t* uri) const
{
    // The innermost non-null binding of the prefix decides, as it hides the outer ones.
    for (size_t i = m_scopes.size(); i > 0; --i) {
        if (const char16_t* bound = m_scopes[i - 1].Get(prefix))
            return Same(bound, uri);
    }
    return false;
}

bool XmlPrettyWriter::DefaultDeclared() const
{
    for (size_t i = m_scopes.size(); i > 0; --i)
        if (m_scopes[i - 1].Get(u""))
            return true;
    return false;
}

// A scope is made only when an element first binds something, so m_scopes can be shorter than
// m_pushed. An element must be open, as m_pushed.back() is read.
XmlPrettyWriter::Scope& XmlPrettyWriter::OwnScope()
{
    if (!m_pushed.back()) {
        m_scopes.emplace_back();
        m_pushed.back() = true;
    }
    return m_scopes.back();
}

void XmlPrettyWriter::CloseScope()
{
    if (m_pushed.back())
        m_scopes.pop_back();
    m_pushed.pop_back();
}

void XmlPrettyWriter::DeclarationAttribute(std::u16string_view prefix, const char16_t* uri)
{
    const size_t start = m_scratch.size();
    m_scratch += "xmlns";
    if (!prefix.empty()) {
        m_scratch += ':';
        // A view need not end in a zero, which Append needs, hence the copy.
        Append(m_scratch, std::u16string(prefix).c_str(), Escapes::None);
    }
    m_scratch += "=\"";
    Append(m_scratch, uri, Escapes::Attribute);
    m_scratch += '"';
    // Rank -1 sorts the declaration ahead of the ranked attributes.
    m_printed.push_back({ start, m_scratch.size(), -1 });
}

// No line break is written after the declaration: the next node at level 0 begins with its own.
void XmlPrettyWriter::Declaration(const char16_t* version, bool standalone)
{
    m_out += "<?xml version=\"";
    Append(m_out, version && *version ? version : u"1.0", Escapes::None);
    m_out += "\" encoding=\"UTF-8\" standalone=\"";
    m_out += standalone ? "yes" : "no";
    m_out += "\" ?>";
}

int XmlPrettyWriter::StartTag(
    int level, const char16_t* qname, std::u16string_view prefix, const char16_t* uri)
{
    if (level > MaxDepth)
        throw Refused();
    // Whitespace text that already broke the line stands in for these breaks. Otherwise level 1
    // gets two, which leaves an empty line.
    if (!m_lineFeedInText) {
        if (level == 1)
            NewLine();
        NewLine();
    } else {
        m_lineFeedInText = false;
    }
    Indent(level);
    const int tagLine = m_line;
    m_out += '<';
    Append(m_out, qname, Escapes::None);
    m_pushed.push_back(false);
    m_scratch.clear();
    m_printed.clear();
    // An element in no namespace below a default declaration gets xmlns="", or it would fall into
    // that default namespace.
    if ((uri && *uri) || (prefix.empty() && DefaultDeclared())) {
        if (!BindingActive(prefix, uri)) {
            OwnScope().Put(prefix, uri);
            DeclarationAttribute(prefix, uri);
        }
    }
    return tagLine;
}

void XmlPrettyWriter::EndStartTag(bool children)
{
    // The sort must be stable, so that declarations and attributes of equal rank keep the order
    // they came in.
    if (!m_keepOrder)
        std::stable_sort(m_printed.begin(), m_printed.end(),
            [](const Printed& a, const Printed& b) { return a.rank < b.rank; });
    for (const Printed& printed : m_printed) {
        m_out += ' ';
        m_out.append(m_scratch, printed.start, printed.end - printed.start);
    }
    if (children) {
        m_out += '>';
    } else {
        m_out += "/>";
        // No EndTag follows for an element without children, so its scope ends here.
        CloseScope();
    }
}

void XmlPrettyWriter::EndTag(int level, int tagLine, const char16_t* qname)
{
    // On an unchanged line the end tag follows its content directly, as in <a>text</a>, and no
    // whitespace is added to the text.
    if (tagLine != m_line) {
        if (!m_lineFeedInText)
            NewLine();
        else
            m_lineFeedInText = false;
        if (tagLine != m_line && level == 0)
            NewLine();
        Indent(level);
    }
    m_out += "</";
    Append(m_out, qname, Escapes::None);
    m_out += '>';
    CloseScope();
}

void XmlPrettyWriter::Text(const char16_t* value)
{
    m_lineFeedInText = false;
    m_lastWhiteSpace = 0;
    // Only whitespace containing a line break affects the layout: the next tag then adds no break
    // of its own, and Indent takes off what follows the last break.
    if (PrettyWriterAllSpaces(value)) {
        const std::u16string_view text = View(value);
        size_t at = text.rfind(u'\n');
        if (at == std::u16string_view::npos)
            at = text.rfind(u'\r');
        if (at != std::u16string_view::npos) {
            m_lineFeedInText = true;
            m_lastWhiteSpace = static_cast<int>(text.size() - at);
        }
    }
    Append(m_out, value, Escapes::Text);
}

void XmlPrettyWriter::CData(const char16_t* value)
{
    if (View(value).find(u"]]>") != std::u16string_view::npos)
        throw Refused();
    m_out += "<![CDATA[";
    Append(m_out, value, Escapes::None);
    m_out += "]]>";
}

void XmlPrettyWriter::Comment(int level, bool elementSibling, const char16_t* value)
{
    // With no element beside it, a comment below level 0 is written in place, so mixed text gains
    // no whitespace.
    if (level == 0 || elementSibling) {
        if (level == 1)
            NewLine();
        NewLine();
        Indent(level);
    }
    m_out += "<!--";
    Append(m_out, value, Escapes::None);
    m_out += "-->";
}

void XmlPrettyWriter::ProcessingInstruction(int level, const char16_t* target, const char16_t* data)
{
    if (level == 1)
        NewLine();
    NewLine();
    Indent(level);
    m_out += "<?";
    Append(m_out, target, Escapes::None);
    if (data && *data) {
        m_out += ' ';
        Append(m_out, data, Escapes::None);
    }
    m_out += "?>";
}

} // namespace Voxtal
