/*
 * Compiles an XPath text into a list of steps and runs it over a DOM tree. The constructor runs
 * Parser once, which binds prefixes and variable values on the way, so evaluation only compares
 * finished strings. Select makes an Evaluator for each call and feeds the node list left by one
 * step into the next. A path inside a predicate is evaluated by the same Evaluator, called
 * recursively with the candidate element as context. The compiled Path is not changed after
 * construction, so one query can be run on several contexts.
 */
#include "XPathQuery.h"

#include "Voxtal/Namespaces.h"
#include "Voxtal/XPathVariables.h"

#include <unordered_set>
#include <xercesc/dom/DOM.hpp>

using namespace xercesc;

namespace Voxtal {

namespace {

struct Step;

// An attribute compared with a value, or a relative path that must select
// something.
struct Predicate {
    // Chooses the form: when true the attribute fields and value are filled and path stays null,
    // when false only path is set.
    bool compare = false;
    std::u16string attributeUri;
    std::u16string attributeName;
    std::u16string value;
    // Held by pointer because Path contains steps and steps contain predicates: the type is still
    // incomplete here.
    std::unique_ptr<XPathQuery::Path> path;
};

struct Step {
    enum Kind {
        Self,
        Parent,
        Child,
        // "//name": descendant elements, the context itself excluded.
        Descendant,
        // "//" before "." or "..": every node below, the context included.
        DescendantOrSelf
    };
    Kind kind = Child;
    // Set for "*", which accepts an element of any namespace; uri and localName are then not
    // looked at.
    bool anyName = false;
    std::u16string uri;
    std::u16string localName;
    // An element must pass all of them, as in "a[x][@y='1']".
    std::vector<Predicate> predicates;
};

} // namespace

// A relative path starts at the context, an absolute one at the top of the tree. An absolute path
// without steps is "/" and selects that top node itself.
struct XPathQuery::Path {
    bool absolute = false;
    std::vector<Step> steps;
};

namespace {

bool XPathIsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The colon is left out on purpose, since ReadQName splits names there. Surrogates fall in the
// accepted range, so characters beyond the 16-bit plane pass as two units.
bool IsNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'
        || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0x37E && !(c >= 0x2000 && c <= 0x206F)
            && !(c >= 0xFFF0));
}

bool IsNameChar(char16_t c)
{
    // U+203F and U+2040 must be named here because IsNameStart rules out the whole block 0x2000 to
    // 0x206F.
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

std::u16string Decimal(size_t n)
{
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// A recursive descent parser over one text. m_pos only moves forward and stays at or below the
// text's length; a refusal leaves through Fail as an exception, so no method returns an error. It
// holds references to the text and both tables, which must outlive it.
class Parser {
public:
    // Prefixes are looked up from an element, so a document node is replaced by its root element.
    // The result is null without a context or without a root element.
    Parser(std::u16string_view text, const XPathVariables& variables, const XPathVariables& namespaces,
        DOMNode* context)
        : m_text(text)
        , m_variables(variables)
        , m_namespaces(namespaces)
        , m_resolver(context && context->getNodeType() == DOMNode::DOCUMENT_NODE
                  ? static_cast<DOMDocument*>(context)->getDocumentElement()
                  : context)
    {
    }

    std::unique_ptr<XPathQuery::Path> Parse()
    {
        auto path = std::make_unique<XPathQuery::Path>();
        SkipSpace();
        // "//" has to be tested before "/", which is also its first half. "//a" becomes an
        // absolute path with one Descendant step, "/a" one with a Child step.
        if (At(u"//")) {
            m_pos += 2;
            path->absolute = true;
            ParseRelative(*path, true);
        } else if (At(u"/")) {
            ++m_pos;
            path->absolute = true;
            SkipSpace();
            // A step is optional after a single "/". Anything that can't start one is left to the
            // check for leftover text below.
            if (m_pos < m_text.size() && StartsStep(m_text[m_pos]))
                ParseRelative(*path, false);
        } else {
            ParseRelative(*path, false);
        }
        SkipSpace();
        // ParseRelative simply returns at text it does not know, so "a]" or "a | b" is refused
        // only here.
        if (m_pos < m_text.size())
            Unexpected();
        return path;
    }

private:
    // The offset counts UTF-16 units from zero, not characters.
    [[noreturn]] void Fail(size_t offset, std::u16string_view what)
    {
        std::u16string message = u"Invalid expression at offset " + Decimal(offset) + u": ";
        message += what;
        throw XPathQuery::Error { message };
    }

    [[noreturn]] void Unexpected()
    {
        if (m_pos >= m_text.size())
            Fail(m_pos, u"unexpected end");
        Fail(m_pos, u"unexpected or unsupported '" + std::u16string(1, m_text[m_pos]) + u"'");
    }

    void SkipSpace()
    {
        while (m_pos < m_text.size() && XPathIsSpace(m_text[m_pos]))
            ++m_pos;
    }

    // substr shortens the piece at the end of the text, so a token that no longer fits compares
    // unequal instead of reading past the end.
    bool At(std::u16string_view token) const { return m_text.substr(m_pos, token.size()) == token; }

    static bool StartsStep(char16_t c) { return c == u'.' || c == u'*' || IsNameStart(c); }

    // Reads steps until no slash follows and leaves the rest to the caller, which expects either
    // the end of the text or "]". "a//b" gives Child a, then Descendant b.
    void ParseRelative(XPathQuery::Path& path, bool descendant)
    {
        ParseStep(path, descendant);
        for (;;) {
            SkipSpace();
            if (At(u"//")) {
                m_pos += 2;
                ParseStep(path, true);
            } else if (At(u"/")) {
                ++m_pos;
                ParseStep(path, false);
            } else {
                return;
            }
        }
    }

    void ParseStep(XPathQuery::Path& path, bool descendant)
    {
        SkipSpace();
        Step step;
        if (At(u"..") || At(u".")) {
            step.kind = At(u"..") ? Step::Parent : Step::Self;
            m_pos += step.kind == Step::Parent ? 2 : 1;
            // Refuses "..." and ".5", which would otherwise be taken as a step with something
            // stuck to it.
            if (m_pos < m_text.size() && (IsNameChar(m_text[m_pos]) || m_text[m_pos] == u'.'))
                Unexpected();
            // "//" before a dot step needs a step of its own: ".//.." becomes Self,
            // DescendantOrSelf, Parent. Before a name the two are merged into one Descendant step.
            if (descendant) {
                Step all;
                all.kind = Step::DescendantOrSelf;
                path.steps.push_back(std::move(all));
            }
            path.steps.push_back(std::move(step));
            // Returning before the predicate loop means that "." and ".." take no predicates: the
            // "[" in ".[a]" is refused by the caller.
            return;
        }
        step.kind = descendant ? Step::Descendant : Step::Child;
        if (At(u"*")) {
            ++m_pos;
            step.anyName = true;
        } else if (m_pos < m_text.size() && IsNameStart(m_text[m_pos])) {
            const size_t start = m_pos;
            std::u16string prefix;
            ReadQName(prefix, step.localName);
            SkipSpace();
            // Only what follows the name tells "text()" or "child::a" from an element name, so the
            // check comes after reading it, while the message points back to its start.
            if (At(u"(") || At(u"::"))
                Fail(start, u"functions and axes are not supported");
            // An element name without a prefix takes the table's default namespace, unlike an
            // attribute name, which then has none.
            step.uri = prefix.empty() ? DefaultElementUri() : Resolve(prefix, start);
        } else {
            if (m_pos >= m_text.size())
                Fail(m_pos, u"a step is missing");
            Unexpected();
        }
        for (;;) {
            SkipSpace();
            if (!At(u"["))
                break;
            ++m_pos;
            step.predicates.push_back(ParsePredicate());
        }
        path.steps.push_back(std::move(step));
    }

    // [name:]local, with no space inside.
    void ReadQName(std::u16string& prefix, std::u16string& local)
    {
        local = ReadNCName();
        // A double colon is left in place so that ParseStep can report it as an axis.
        if (At(u":") && !At(u"::")) {
            ++m_pos;
            if (m_pos >= m_text.size() || !IsNameStart(m_text[m_pos]))
                Unexpected();
            // What was read first turns out to be the prefix: for "p:a" it moves over and local is
            // read again as "a".
            prefix = std::move(local);
            local = ReadNCName();
        }
    }

    // Does not check the first character; callers make sure with IsNameStart that a name begins
    // here, or the result could be empty.
    std::u16string ReadNCName()
    {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && IsNameChar(m_text[m_pos]))
            ++m_pos;
        return std::u16string(m_text.substr(start, m_pos - start));
    }

    // Reads from behind "[" through the matching "]". m_depth counts the predicates open at the
    // moment: 64 may be nested, the next one is refused. It is not restored on failure, since the
    // exception ends the parse.
    Predicate ParsePredicate()
    {
        // Queries come from outside too: nesting must not exhaust the stack.
        if (++m_depth > MaxDepth)
            Fail(m_pos, u"predicates nested too deeply");
        SkipSpace();
        Predicate predicate;
        // The first character decides between comparison and path. A lone "[@a]" therefore counts
        // as a comparison and is refused for its missing "=".
        if (m_pos < m_text.size()
            && (m_text[m_pos] == u'@' || m_text[m_pos] == u'$' || m_text[m_pos] == u'\''
                || m_text[m_pos] == u'"')) {
            predicate.compare = true;
            bool attributeLeft = ParseOperand(predicate);
            SkipSpace();
            if (!At(u"=") || At(u"=="))
                Unexpected();
            ++m_pos;
            SkipSpace();
            const size_t right = m_pos;
            // Equal answers mean two attributes or two values. Either order is fine: "@a='1'" and
            // "'1'=@a" fill the same fields.
            if (ParseOperand(predicate) == attributeLeft)
                Fail(right, u"a comparison needs one attribute and one value");
        } else {
            if (At(u"/"))
                Fail(m_pos, u"only relative paths are supported in a predicate");
            predicate.path = std::make_unique<XPathQuery::Path>();
            ParseRelative(*predicate.path, false);
        }
        SkipSpace();
        if (!At(u"]"))
            Unexpected();
        ++m_pos;
        --m_depth;
        return predicate;
    }

    // True for the attribute, false for a value.
    bool ParseOperand(Predicate& predicate)
    {
        if (m_pos >= m_text.size())
            Unexpected();
        const size_t start = m_pos;
        const char16_t c = m_text[m_pos];
        if (c == u'@') {
            ++m_pos;
            SkipSpace();
            if (m_pos >= m_text.size() || !IsNameStart(m_text[m_pos]))
                Unexpected();
            const size_t name = m_pos;
            std::u16string prefix;
            ReadQName(prefix, predicate.attributeName);
            // The default namespace does not apply to attributes, so it is not asked for here.
            predicate.attributeUri = prefix.empty() ? std::u16string() : Resolve(prefix, name);
            return true;
        }
        if (c == u'$') {
            ++m_pos;
            if (m_pos >= m_text.size() || !IsNameStart(m_text[m_pos]))
                Unexpected();
            const std::u16string name = ReadNCName();
            if (At(u":"))
                Fail(start, u"prefixed variable names are not supported");
            // The lookup below answers an unknown name with a substitute text instead of an error,
            // so an undefined variable must be caught first.
            if (!m_variables.Contains(name.c_str()))
                Fail(start, u"undefined variable $" + name);
            const char16_t* value = m_variables[name.c_str()];
            // A string can't be built from a null pointer, hence the test.
            predicate.value = value ? value : u"";
            return false;
        }
        if (c == u'\'' || c == u'"') {
            // A doubled delimiter stands for one; nothing else escapes.
            ++m_pos;
            std::u16string value;
            for (;;) {
                if (m_pos >= m_text.size())
                    Fail(start, u"unterminated literal");
                if (m_text[m_pos] == c) {
                    // 'it''s' is read as it's: the first of two quotes side by side adds one to
                    // the value and both are skipped. A quote with no second one behind it ends
                    // the literal.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                        value += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                value += m_text[m_pos++];
            }
            predicate.value = std::move(value);
            return false;
        }
        Unexpected();
    }

    std::u16string DefaultElementUri() const
    {
        if (m_namespaces.Contains(u""))
            return m_namespaces[u""];
        return {};
    }

    // The caller's table comes first and can override what the document declares; then come the
    // declarations in scope at m_resolver, and last the xml prefix, which needs no declaration.
    // The offset serves only the message.
    std::u16string Resolve(const std::u16string& prefix, size_t offset)
    {
        if (m_namespaces.Contains(prefix.c_str()))
            return m_namespaces[prefix.c_str()];
        if (m_resolver) {
            if (const XMLCh* uri = m_resolver->lookupNamespaceURI(prefix.c_str()))
                return uri;
        }
        if (prefix == Namespaces::Prefix::Xml)
            return Namespaces::Uri::Xml;
        Fail(offset, u"unbound namespace prefix '" + prefix + u"'");
    }

    static constexpr int MaxDepth = 64;

    std::u16string_view m_text;
    size_t m_pos = 0;
    int m_depth = 0;
    const XPathVariables& m_variables;
    const XPathVariables& m_namespaces;
    DOMNode* m_resolver;
};

// Exact equality, a null text being empty; hot enough to spell out.
bool XPathSame(const XMLCh* a, const std::u16string& b)
{
    if (!a)
        return b.empty();
    const char16_t* c = b.c_str();
    const size_t n = b.size();
    size_t i = 0;
    for (; i < n; ++i) {
        if (a[i] != c[i])
            return false;
    }
    // All of b has matched, but a may go on: "abc" against "ab" is refused because 'c' stands
    // where the end should be.
    return a[i] == 0;
}

// Refuses whatever is not an element, even for "*". Accepts relies on this when it casts the node.
bool NameMatches(const Step& step, DOMNode* node)
{
    if (node->getNodeType() != DOMNode::ELEMENT_NODE)
        return false;
    if (step.anyName)
        return true;
    // Elements made without namespaces have no local name: their name counts.
    const XMLCh* local = node->getLocalName();
    if (!local)
        return step.uri.empty() && XPathSame(node->getNodeName(), step.localName);
    return XPathSame(local, step.localName) && XPathSame(node->getNamespaceURI(), step.uri);
}

class Evaluator {
public:
    explicit Evaluator(DOMNode* context)
        : m_root(context)
    {
        // Climbs to the top of the tree, where absolute paths and the walk for document order
        // begin. Predicates reuse the Evaluator, so this is done once per query run.
        while (DOMNode* parent = m_root->getParentNode())
            m_root = parent;
    }

    // Runs the steps one after the other, each turning the current nodes into the next list. With
    // anyOne the caller only wants to know whether something matches: a final Child or Descendant
    // step then stops at its first hit.
    std::vector<DOMNode*> Select(const XPathQuery::Path& path, DOMNode* context, bool anyOne)
    {
        std::vector<DOMNode*> nodes { path.absolute ? m_root : context };
        // nested: some node may lie below another, so their children can
        // interleave and order must be restored.
        bool nested = false;
        for (size_t i = 0; i < path.steps.size(); ++i) {
            const Step& step = path.steps[i];
            const bool last = i + 1 == path.steps.size();
            std::vector<DOMNode*> next;
            bool reorder = false;
            switch (step.kind) {
            case Step::Self:
                next = std::move(nodes);
                break;
            case Step::Parent:
                for (DOMNode* node : nodes) {
                    DOMNode* parent = node->getParentNode();
                    // Entity references are not visible to a query, so the parent is the nearest
                    // node above them.
                    while (parent && parent->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE)
                        parent = parent->getParentNode();
                    if (parent)
                        next.push_back(parent);
                }
                // Siblings yield the same parent several times; putting them in order also removes
                // the repeats.
                reorder = next.size() > 1;
                nested = true;
                break;
            case Step::Child:
                for (DOMNode* node : nodes) {
                    const bool more = ForEachChild(node, [&](DOMNode* child) {
                        if (NameMatches(step, child) && Accepts(step, child)) {
                            next.push_back(child);
                            if (anyOne && last)
                                return false;
                        }
                        return true;
                    });
                    // The walk was cut short, which happens only when anyOne has its hit.
                    if (!more)
                        return next;
                }
                // Children of separate nodes in order come out in order. If b lies below a, a's
                // children b and c are listed before b's child d, while the document has b, d, c.
                reorder = nested;
                break;
            case Step::Descendant:
            case Step::DescendantOrSelf:
                for (DOMNode* node : nodes) {
                    const bool all = step.kind == Step::DescendantOrSelf;
                    if (all)
                        next.push_back(node);
                    for (DOMNode* below = Following(node, node); below; below = Following(below, node)) {
                        // NameMatches turns away non-elements by itself; without a name test,
                        // Visible has to filter out the nodes a query must not see.
                        if (all ? Visible(below) : NameMatches(step, below) && Accepts(step, below)) {
                            next.push_back(below);
                            if (anyOne && last)
                                return next;
                        }
                    }
                }
                // Must read nested before the next line sets it. It tells whether the starting
                // nodes overlapped, in which case the same node can be found twice.
                reorder = nested;
                nested = true;
                break;
            }
            if (reorder)
                InDocumentOrder(next);
            nodes = std::move(next);
            if (nodes.empty())
                break;
        }
        return nodes;
    }

private:
    // Entity references are expanded in place and the doctype is not part
    // of the tree a query sees.
    static bool Visible(DOMNode* node)
    {
        const auto type = node->getNodeType();
        return type != DOMNode::ENTITY_REFERENCE_NODE && type != DOMNode::DOCUMENT_TYPE_NODE;
    }

    // Calls f with each child a query sees until f returns false; false then.
    template <typename F> static bool ForEachChild(DOMNode* node, F&& f)
    {
        for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
            if (child->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE) {
                // The stop has to be passed up through each level, or the siblings after the
                // reference would still be visited.
                if (!ForEachChild(child, f))
                    return false;
            } else if (child->getNodeType() != DOMNode::DOCUMENT_TYPE_NODE && !f(child)) {
                return false;
            }
        }
        return true;
    }

    // The next node in document order below top, or null.
    static DOMNode* Following(DOMNode* node, DOMNode* top)
    {
        if (DOMNode* child = node->getFirstChild())
            return child;
        // Climbs until some node has a next sibling, but stops at top without looking at top's own
        // siblings, which keeps the walk inside its subtree.
        while (node && node != top) {
            if (DOMNode* sibling = node->getNextSibling())
                return sibling;
            node = node->getParentNode();
        }
        return nullptr;
    }

    bool Accepts(const Step& step, DOMNode* node)
    {
        for (const Predicate& predicate : step.predicates) {
            // The cast holds because callers ask NameMatches first, and that lets only elements
            // through.
            if (!Holds(predicate, static_cast<DOMElement*>(node)))
                return false;
        }
        return true;
    }

    bool Holds(const Predicate& predicate, DOMElement* element)
    {
        // The path is run with this element as its context; one node found is enough.
        if (!predicate.compare)
            return !Select(*predicate.path, element, true).empty();
        const DOMNamedNodeMap* attributes = element->getAttributes();
        const XMLSize_t count = attributes ? attributes->getLength() : 0;
        // A plain walk: the map's own lookup costs a cast per attribute.
        for (XMLSize_t i = 0; i < count; ++i) {
            DOMNode* attribute = attributes->item(i);
            const XMLCh* local = attribute->getLocalName();
            const bool named = local ? XPathSame(local, predicate.attributeName)
                    && XPathSame(attribute->getNamespaceURI(), predicate.attributeUri)
                                     : predicate.attributeUri.empty()
                    && XPathSame(attribute->getNodeName(), predicate.attributeName);
            // Attribute names are unique within an element, so the first match decides. An element
            // without the attribute fails the comparison, even against an empty value.
            if (named)
                return XPathSame(attribute->getNodeValue(), predicate.value);
        }
        return false;
    }

    // Sorts into document order and drops duplicates, by one walk of the tree.
    void InDocumentOrder(std::vector<DOMNode*>& nodes) const
    {
        // The set has each node once, so its size tells the walk when all are found and it can
        // stop early. At worst the whole tree is visited.
        std::unordered_set<DOMNode*> wanted(nodes.begin(), nodes.end());
        nodes.clear();
        for (DOMNode* node = m_root; node && nodes.size() < wanted.size(); node = Following(node, m_root)) {
            if (wanted.count(node))
                nodes.push_back(node);
        }
    }

    DOMNode* m_root;
};

} // namespace

// If the text is refused, Error leaves the constructor and no query exists. The parser is gone
// once m_path is set, so the tables and the context are not needed afterwards.
XPathQuery::XPathQuery(std::u16string_view text, const XPathVariables& variables,
    const XPathVariables& namespaces, DOMNode* context)
    : m_path(Parser(text, variables, namespaces, context).Parse())
{
}

// Defined here because deleting m_path needs the complete Path, which the header only declares.
XPathQuery::~XPathQuery() = default;

// The context is dereferenced at once and must not be null. The returned nodes still belong to
// their document and are valid only as long as it keeps them.
std::vector<DOMNode*> XPathQuery::Select(DOMNode* context) const
{
    return Evaluator(context).Select(*m_path, context, false);
}

} // namespace Voxtal
