#pragma once

// Inside the library only: the layout rules of Xerces' pretty printer
// (UTF-8, whitespace kept, the declaration always, as Xerces writes it
// whether asked or not) followed by XmlPrintedAttributes::Reorder, fed node
// by node: by XmlDirectPrinter from a DOM, by XmlCompactDocument from its
// records. No character-by-character transcoding, no second pass over the
// text.

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace Voxtal {

class XmlPrettyWriter {
public:
    // Thrown for what would be printed differently or refused by Xerces:
    // characters XML 1.0 cannot carry, "]]>" inside CDATA, deep nesting.
    struct Refused { };
    // Deeper documents go to Xerces, whose printer recurses as well.
    static constexpr int MaxDepth = 1000;

    explicit XmlPrettyWriter(std::string& out);

    // Attributes as they come, declarations among them, as Xerces prints
    // them; ranks are then not asked.
    void KeepAttributeOrder() { m_keepOrder = true; }

    void Declaration(const char16_t* version, bool standalone);
    void Finish() { NewLine(); }

    // The start of a start tag and the namespace declaration Xerces adds for
    // the element's own prefix; the line the tag starts on.
    int StartTag(int level, const char16_t* qname, std::u16string_view prefix, const char16_t* uri);
    // One attribute in the element's map order. rank() is asked only for
    // attributes that are not namespace declarations; negative sorts last.
    template <class Rank>
    void Attribute(const char16_t* qname, const char16_t* uri, std::u16string_view prefix,
        std::u16string_view local, const char16_t* value, Rank&& rank)
    {
        bool declaration = false;
        if (uri && Space(uri, xmlns)) {
            declaration = true;
            Scope& scope = OwnScope();
            const std::u16string_view declared = Same(qname, u"xmlns") ? std::u16string_view() : local;
            if (scope.Contains(declared))
                return;
            scope.Put(local, value);
        } else if (uri && !Space(uri, xml) && !prefix.empty() && !BindingActive(prefix, uri)) {
            OwnScope().Put(prefix, uri);
            DeclarationAttribute(prefix, uri);
        }
        const size_t start = m_scratch.size();
        Append(m_scratch, qname, Escapes::None);
        m_scratch += "=\"";
        Append(m_scratch, value, Escapes::Attribute);
        m_scratch += '"';
        const std::u16string_view name = View(qname);
        declaration = declaration || name == u"xmlns" || name.substr(0, 6) == u"xmlns:";
        int order = -1;
        if (!declaration && !m_keepOrder) {
            order = rank();
            if (order < 0)
                order = INT_MAX;
        }
        m_printed.push_back({ start, m_scratch.size(), order });
    }
    // The attributes in ranked order and the end of the start tag; without
    // children the tag is an empty-element tag and the element ends here.
    void EndStartTag(bool children);
    void EndTag(int level, int tagLine, const char16_t* qname);
    void Text(const char16_t* value);
    void CData(const char16_t* value);
    // elementSibling: an element before or after it under the same parent.
    void Comment(int level, bool elementSibling, const char16_t* value);
    void ProcessingInstruction(int level, const char16_t* target, const char16_t* data);

private:
    enum class Escapes { None, Text, Attribute };
    enum Known { xmlns, xml };
    // One element's namespace bindings. A null value counts as unbound in
    // look-ups but as present in the element's own check, as in Xerces.
    struct Binding {
        std::u16string_view prefix;
        const char16_t* uri;
    };
    struct Scope {
        std::vector<Binding> bindings;
        const char16_t* Get(std::u16string_view prefix) const;
        bool Contains(std::u16string_view prefix) const;
        void Put(std::u16string_view prefix, const char16_t* uri);
    };
    struct Printed {
        size_t start;
        size_t end;
        int rank;
    };

    static std::u16string_view View(const char16_t* text) { return text ? text : u""; }
    static bool Same(const char16_t* a, const char16_t* b);
    static bool Space(const char16_t* uri, Known known);
    static void Append(std::string& out, const char16_t* text, Escapes escapes);
    void NewLine();
    void Indent(int level);
    bool BindingActive(std::u16string_view prefix, const char16_t* uri) const;
    bool DefaultDeclared() const;
    Scope& OwnScope();
    void DeclarationAttribute(std::u16string_view prefix, const char16_t* uri);
    void CloseScope();

    std::string& m_out;
    int m_line = 0;
    bool m_lineFeedInText = false;
    int m_lastWhiteSpace = 0;
    std::vector<Scope> m_scopes;
    std::vector<bool> m_pushed; // per open element: whether it owns m_scopes.back()
    std::string m_scratch;
    std::vector<Printed> m_printed;
    bool m_keepOrder = false;
};

} // namespace Voxtal
