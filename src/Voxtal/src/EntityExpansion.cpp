/*
 * Works out how much text a document's entity references would expand to, without building that
 * text, and turns the document down when it is too much. Acceptable first has MarkupBytes give a
 * byte view in which markup is ASCII, then hands it to DtdScanner. The scanner reads the DOCTYPE
 * into tables of general and parameter entities and a list of attribute defaults, and after that
 * sizes the entities, the defaults and the body, in that order. Sizing looks names up in those
 * tables, so the declarations have to be read first. A refusal puts its reason into the caller's
 * string.
 */
#include "EntityExpansion.h"

#include <cstring>
#include <initializer_list>
#include <map>
#include <string_view>
#include <vector>

namespace Voxtal {

namespace {

// Parameter entities may name further ones; deeper than this is refused.
constexpr int kMaxDeclarationDepth = 16;
// Entities within entities; the parsers themselves stop at about 40.
constexpr int kMaxReferenceDepth = 64;

bool IsDtdSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Name characters as far as markup goes: anything but the delimiters.
bool IsDtdNameChar(char c)
{
    // Bytes from 0x80 up pass as name characters, so a UTF-8 name stays whole.
    return !IsDtdSpace(c) && c != ';' && c != '&' && c != '%' && c != '<' && c != '>' && c != '"' && c != '\''
        && c != '[' && c != ']' && c != '=' && c != '/' && c != '\0';
}

size_t AddCapped(size_t a, size_t b)
{
    // Unsigned addition wraps, and a sum below one operand shows it: 10 added to the maximum less
    // 3 gives 6, so the maximum is returned. A capped size still fails the later limit tests,
    // where a wrapped one would pass.
    const size_t sum = a + b;
    return sum < a ? static_cast<size_t>(-1) : sum;
}

size_t MultiplyCapped(size_t a, size_t b)
{
    // Dividing tests for overflow before the product is formed; the check of a keeps the division
    // from dividing by zero.
    if (a != 0 && b > static_cast<size_t>(-1) / a)
        return static_cast<size_t>(-1);
    return a * b;
}

// The document as bytes in which markup is ASCII: UTF-16 is narrowed code
// unit by code unit (anything beyond ASCII becomes one 'x', which counts
// as text and is no markup).
bool MarkupBytes(const unsigned char* data, size_t length, std::string& narrowed, std::string_view& out,
    std::string& reason)
{
    auto starts = [&](std::initializer_list<unsigned char> prefix) {
        if (length < prefix.size())
            return false;
        // The length test above keeps this from reading past the end of a very short document.
        return std::memcmp(data, prefix.begin(), prefix.size()) == 0;
    };
    // These four-byte patterns have to be tried before the two-byte ones: FF FE 00 00 also begins
    // with the UTF-16 mark FF FE and would be taken for UTF-16.
    if (starts({ 0, 0, 0xFE, 0xFF }) || starts({ 0xFF, 0xFE, 0, 0 }) || starts({ 0, 0, 0, 0x3C })
        || starts({ 0x3C, 0, 0, 0 }) || starts({ 0, 0, 0x3C, 0 }) || starts({ 0, 0x3C, 0, 0 })
        || starts({ 0x4C, 0x6F, 0xA7, 0x94 })) {
        reason = "documents in UCS-4 or EBCDIC are not read";
        return false;
    }
    // Stays -1 for text used byte by byte, 1 for UTF-16 with the high byte first and 0 with the
    // low byte first.
    int big = -1;
    size_t start = 0;
    // UTF-16 is known by its byte order mark or, without one, by an opening "<?". Only the mark is
    // skipped; the "<?" belongs to the text.
    if (starts({ 0xFE, 0xFF }) || starts({ 0, 0x3C, 0, 0x3F })) {
        big = 1;
        start = starts({ 0xFE, 0xFF }) ? 2 : 0;
    } else if (starts({ 0xFF, 0xFE }) || starts({ 0x3C, 0, 0x3F, 0 })) {
        big = 0;
        start = starts({ 0xFF, 0xFE }) ? 2 : 0;
    }
    if (big < 0) {
        // The view points straight into the caller's data; narrowed stays unused on this path.
        out = std::string_view(reinterpret_cast<const char*>(data), length);
        return true;
    }
    narrowed.clear();
    narrowed.reserve(length / 2);
    // Testing i + 1 leaves out an odd last byte instead of reading beyond the data.
    for (size_t i = start; i + 1 < length; i += 2) {
        // With the low byte first, 3C 00 becomes 0x003C, which is '<'. A unit such as 0x20AC is
        // beyond ASCII and becomes 'x'.
        const unsigned unit = big ? (data[i] << 8 | data[i + 1]) : (data[i + 1] << 8 | data[i]);
        narrowed += unit < 0x80 ? static_cast<char>(unit) : 'x';
    }
    // The view refers to narrowed, so the caller has to keep that string alive and unchanged while
    // it uses out.
    out = narrowed;
    return true;
}

// Checks one document per instance: the tables and the parameter text total build up during Check
// and are not reset. They hold views into the checked text, which has to outlive the scanner.
class DtdScanner {
public:
    explicit DtdScanner(std::string& reason)
        : m_reason(reason)
    {
    }

    bool Check(std::string_view text)
    {
        // A cheap way out for the common document. The search covers the whole text, so the words
        // in a comment or in the body merely cost the full check.
        if (text.find("<!ENTITY") == std::string_view::npos)
            return true;
        size_t at = 0;
        if (!FindDoctype(text, at))
            return true;
        size_t end = 0;
        // On success end is just past the '>' of the DOCTYPE, which is where the body begins.
        if (!Declarations(text, at, end, 0))
            return false;
        // Every declared entity is sized, used or not, so one that refers to itself or is too
        // large refuses the document even when the body leaves it alone. The sizes stay in the
        // table for the passes below.
        for (auto& entry : m_general) {
            if (!SizeOf(entry.first, 0))
                return false;
        }
        // Attribute defaults are copied into every element that lacks them.
        size_t defaults = 0;
        for (std::string_view value : m_defaults) {
            size_t size = 0;
            if (!TextSize(value, size, 0))
                return false;
            defaults = AddCapped(defaults, size);
        }
        const std::string_view body = text.substr(end);
        size_t growth = 0;
        if (!TextSize(body, growth, 0))
            return false;
        size_t elements = 0;
        // Closing tags and comments count as well, so this is an upper bound that needs no
        // parsing: <a></a> counts as two.
        for (char c : body)
            elements += c == '<';
        // With 1,000 '<' and 100 bytes of defaults, 100,000 is added. Both steps are capped, so a
        // huge product cannot wrap to a small one.
        growth = AddCapped(growth, MultiplyCapped(elements, defaults));
        if (growth > EntityExpansion::MaxDocumentGrowth) {
            // The shift turns the limit of 67,108,864 bytes into the 64 shown to the user.
            m_reason = "its entity references expand to more than "
                + std::to_string(EntityExpansion::MaxDocumentGrowth >> 20) + " MiB of text";
            return false;
        }
        return true;
    }

private:
    // A declared entity and its place in the sizing pass. The state moves from 0 through 1 to 2,
    // and meeting a 1 again means a cycle. The size may be read only in state 2; for an external
    // entity it stays 0.
    struct Entity {
        std::string replacement; // character references resolved
        bool external = false;
        int state = 0; // 0 not sized, 1 sizing, 2 sized
        size_t size = 0;
    };

    bool Fail(const std::string& why)
    {
        m_reason = why;
        return false;
    }

    static void SkipSpace(std::string_view text, size_t& at)
    {
        while (at < text.size() && IsDtdSpace(text[at]))
            ++at;
    }

    // Moves at past the next occurrence of until; when there is none, at stays where it was.
    static bool Skip(std::string_view text, size_t& at, std::string_view until)
    {
        const size_t found = text.find(until, at);
        if (found == std::string_view::npos)
            return false;
        at = found + until.size();
        return true;
    }

    // Past the prolog's declaration, comments and processing instructions:
    // true with at on "<!DOCTYPE" when the document has one.
    static bool FindDoctype(std::string_view text, size_t& at)
    {
        at = 0;
        for (;;) {
            SkipSpace(text, at);
            // compare throws when at lies beyond the end, so at may reach text.size() but must not
            // pass it. At the end itself, or with a short tail, it simply finds no match.
            if (text.compare(at, 4, "<!--") == 0) {
                if (!Skip(text, at, "-->"))
                    return false;
            } else if (text.compare(at, 2, "<?") == 0) {
                if (!Skip(text, at, "?>"))
                    return false;
            } else if (at < text.size() && !IsDtdSpace(text[at]) && text[at] != '<') {
                // A byte order mark or other leading bytes.
                ++at;
            } else {
                // Reached at the end of the text or at a '<' that opens neither a comment nor a
                // processing instruction. A first element therefore ends the search.
                return text.compare(at, 9, "<!DOCTYPE") == 0;
            }
        }
    }

    // Expects text[at] to be the opening quote, and takes text up to the next quote of the same
    // kind, so the other kind may stand inside. For 'ab' at 0 the close is at 3, the value is ab
    // and at becomes 4.
    static bool Quoted(std::string_view text, size_t& at, std::string_view& value)
    {
        const char quote = text[at];
        const size_t close = text.find(quote, at + 1);
        if (close == std::string_view::npos)
            return false;
        value = text.substr(at + 1, close - at - 1);
        at = close + 1;
        return true;
    }

    // To the '>' closing a declaration, over quoted text.
    static bool SkipDeclaration(std::string_view text, size_t& at)
    {
        // A '>' inside quotes does not end the declaration, as in <!ENTITY a ">">.
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"' || c == '\'') {
                std::string_view ignored;
                if (!Quoted(text, at, ignored))
                    return false;
            } else if (c == '>') {
                ++at;
                return true;
            } else {
                ++at;
            }
        }
        return false;
    }

    // Returns a view into text, which is empty, with at unmoved, when no name character stands
    // there.
    static std::string_view Name(std::string_view text, size_t& at)
    {
        const size_t start = at;
        while (at < text.size() && IsDtdNameChar(text[at]))
            ++at;
        return text.substr(start, at - start);
    }

    // The DOCTYPE at text[at], or the replacement text of a parameter
    // entity (depth > 0), as a list of declarations; end is just past it.
    bool Declarations(std::string_view text, size_t at, size_t& end, int depth)
    {
        // Parameter entities carry no state for finding cycles, so this limit is what stops one
        // that refers to itself. The DOCTYPE is depth 0, and replacement texts pass down to depth
        // 16.
        if (depth > kMaxDeclarationDepth)
            return Fail("its parameter entities nest too deeply");
        if (depth == 0) {
            at += 9;
            // The name and the external identifier, up to the internal subset.
            while (at < text.size() && text[at] != '[' && text[at] != '>') {
                // A quoted identifier may hold '[' or '>', which must not be taken for the start
                // of the subset or the end of the DOCTYPE.
                if (text[at] == '"' || text[at] == '\'') {
                    std::string_view ignored;
                    if (!Quoted(text, at, ignored))
                        return Fail("its document type declaration is not closed");
                } else {
                    ++at;
                }
            }
            if (at >= text.size())
                return Fail("its document type declaration is not closed");
            if (text[at] == '>') {
                end = at + 1;
                return true;
            }
            ++at;
        }
        for (;;) {
            SkipSpace(text, at);
            // Running out of text is the normal end of a replacement text, but means an unclosed
            // DOCTYPE at depth 0.
            if (at >= text.size()) {
                if (depth > 0) {
                    end = at;
                    return true;
                }
                return Fail("its document type declaration is not closed");
            }
            // Only the DOCTYPE itself can be closed by ']'. In a replacement text it falls through
            // to the last branch and is refused.
            if (depth == 0 && text[at] == ']') {
                ++at;
                if (!SkipDeclaration(text, at))
                    return Fail("its document type declaration is not closed");
                end = at;
                return true;
            }
            // The tests run from the particular to the general: "<!--", "<!ENTITY" and "<!ATTLIST"
            // also begin with "<!", so the plain "<!" test has to stay behind them.
            if (text.compare(at, 4, "<!--") == 0) {
                if (!Skip(text, at, "-->"))
                    return Fail("a comment in its document type declaration is not closed");
            } else if (text.compare(at, 2, "<?") == 0) {
                if (!Skip(text, at, "?>"))
                    return Fail("a processing instruction in its document type declaration is not closed");
            } else if (text[at] == '%') {
                ++at;
                const std::string name(Name(text, at));
                if (at >= text.size() || text[at] != ';')
                    return Fail("a parameter entity reference in its document type declaration is broken");
                ++at;
                const auto found = m_parameter.find(name);
                // References to undeclared or external parameter entities are passed over, as
                // there is no text to read for them.
                if (found != m_parameter.end() && !found->second.external) {
                    // Each use is charged, before its text is scanned. An entity of 1 MiB may be
                    // used 64 times, and the 65th use goes over the limit. This bounds the work
                    // when entities name others many times over.
                    m_parameterText = AddCapped(m_parameterText, found->second.replacement.size());
                    if (m_parameterText > EntityExpansion::MaxDocumentGrowth)
                        return Fail("its parameter entities expand to too much text");
                    size_t ignored = 0;
                    // The nested call reads a view of a string held in m_parameter while it may
                    // add entries there. That works because std::map does not move its elements on
                    // insertion and emplace leaves an existing entry alone.
                    if (!Declarations(found->second.replacement, 0, ignored, depth + 1))
                        return false;
                }
            } else if (text.compare(at, 8, "<!ENTITY") == 0) {
                at += 8;
                if (!EntityDeclaration(text, at))
                    return false;
            } else if (text.compare(at, 9, "<!ATTLIST") == 0) {
                at += 9;
                if (!AttributeDefaults(text, at))
                    return false;
            } else if (text.compare(at, 2, "<!") == 0) {
                if (!SkipDeclaration(text, at))
                    return Fail("a declaration in its document type declaration is not closed");
            } else {
                return Fail("its document type declaration holds something that is no declaration");
            }
        }
    }

    // Starts just past "<!ENTITY" and leaves at past the closing '>'. A '%' standing before the
    // name makes it a parameter entity.
    bool EntityDeclaration(std::string_view text, size_t& at)
    {
        SkipSpace(text, at);
        bool parameter = false;
        if (at < text.size() && text[at] == '%') {
            parameter = true;
            ++at;
            SkipSpace(text, at);
        }
        const std::string name(Name(text, at));
        SkipSpace(text, at);
        if (name.empty() || at >= text.size())
            return Fail("an entity declaration is broken");
        Entity entity;
        if (text[at] == '"' || text[at] == '\'') {
            std::string_view value;
            if (!Quoted(text, at, value))
                return Fail("the value of entity '" + name + "' is not closed");
            // Parameter references inside a general entity's value are not expanded here, so its
            // size would come out without their text. Any '%' is enough, so a value like "5% off"
            // is refused too.
            if (!parameter && value.find('%') != std::string_view::npos)
                return Fail("the value of entity '" + name + "' refers to a parameter entity");
            entity.replacement = Resolved(value);
        } else {
            // SYSTEM or PUBLIC: never loaded.
            entity.external = true;
        }
        // Also passes over the identifiers of an external entity and whatever else follows the
        // name or value.
        if (!SkipDeclaration(text, at))
            return Fail("an entity declaration is not closed");
        // The first declaration of a name is the one that counts.
        (parameter ? m_parameter : m_general).emplace(name, std::move(entity));
        return true;
    }

    bool AttributeDefaults(std::string_view text, size_t& at)
    {
        while (at < text.size() && text[at] != '>') {
            if (text[at] == '"' || text[at] == '\'') {
                std::string_view value;
                if (!Quoted(text, at, value))
                    return Fail("an attribute list declaration is not closed");
                // Only defaults with an '&' can grow, so others are not kept. The stored view
                // points into the document or into a parameter entity's replacement text, both of
                // which stay in place.
                if (value.find('&') != std::string_view::npos)
                    m_defaults.push_back(value);
            } else {
                ++at;
            }
        }
        if (at >= text.size())
            return Fail("an attribute list declaration is not closed");
        ++at;
        return true;
    }

    // An entity value with its character references resolved: those can
    // write "&" and so make references of their own when the entity is used.
    static std::string Resolved(std::string_view value)
    {
        std::string out;
        out.reserve(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '&' && i + 1 < value.size() && value[i + 1] == '#') {
                // Without a semicolon the '&' is copied as it stands by the last line of the loop.
                const size_t semicolon = value.find(';', i);
                if (semicolon != std::string_view::npos) {
                    const bool hex = i + 2 < value.size() && value[i + 2] == 'x';
                    unsigned long code = 0;
                    // Stopping at 0x110000, one past the last Unicode code point, keeps a long run
                    // of digits from overflowing code.
                    for (size_t k = i + (hex ? 3 : 2); k < semicolon && code < 0x110000; ++k) {
                        const char c = value[k];
                        const int digit = c >= '0' && c <= '9' ? c - '0'
                            : hex && c >= 'a' && c <= 'f'      ? c - 'a' + 10
                            : hex && c >= 'A' && c <= 'F'      ? c - 'A' + 10
                                                               : -1;
                        if (digit < 0) {
                            // A character that is no digit gives the same out-of-range code, so
                            // the broken reference becomes an 'x' below.
                            code = 0x110000;
                            break;
                        }
                        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
                    }
                    // "&#38;" and "&#x26;" both give 38 and so write '&', while "&#xE9;" gives 233
                    // and writes 'x'. The output is not scanned again here, so "&#38;#38;" ends as
                    // "&#38;".
                    out += code < 0x80 ? static_cast<char>(code) : 'x';
                    // The loop's own increment then steps past the semicolon.
                    i = semicolon;
                    continue;
                }
            }
            out += value[i];
        }
        return out;
    }

    // The size text has once every general entity reference in it is
    // expanded (character references count as written).
    bool TextSize(std::string_view text, size_t& size, int depth)
    {
        // Adds literal runs and entity sizes in turn. With c sized at 10, "ab&c;d" gives 2 for ab,
        // 10 for the reference and 1 for d, so 13.
        size = 0;
        size_t at = 0;
        while (at < text.size()) {
            const size_t amp = text.find('&', at);
            if (amp == std::string_view::npos) {
                size = AddCapped(size, text.size() - at);
                break;
            }
            size = AddCapped(size, amp - at);
            at = amp + 1;
            // Only the '&' is dropped; the rest is counted as text on the next pass, so "&#38;"
            // adds 4.
            if (at < text.size() && text[at] == '#')
                continue;
            const std::string name(Name(text, at));
            if (at >= text.size() || text[at] != ';' || name.empty())
                continue;
            ++at;
            if (!SizeOf(name, depth + 1))
                return false;
            const auto found = m_general.find(name);
            // The lookup comes after SizeOf, which has filled in the size by then. A name not in
            // the table counts as one character, which suits predefined ones such as &lt;, and an
            // external entity adds 0.
            size = AddCapped(size, found == m_general.end() ? 1 : found->second.size);
        }
        return true;
    }

    // Sizes an entity once, depth first, and leaves the result in the table, so later references
    // just read it. Entities that multiply each other tenfold over ten levels thus cost ten scans.
    // A name without a declaration is no failure.
    bool SizeOf(const std::string& name, int depth)
    {
        const auto found = m_general.find(name);
        if (found == m_general.end())
            return true;
        Entity& entity = found->second;
        if (entity.state == 2)
            return true;
        if (entity.state == 1)
            return Fail("entity '" + name + "' refers to itself");
        // Comes after the state tests, so it limits only entities still to be sized, and with them
        // the depth of the recursion between SizeOf and TextSize.
        if (depth > kMaxReferenceDepth)
            return Fail("its entities refer to each other too deeply");
        if (entity.external) {
            entity.state = 2;
            return true;
        }
        // Has to be set before the text is sized, so that a reference leading back here is seen as
        // a cycle.
        entity.state = 1;
        size_t size = 0;
        if (!TextSize(entity.replacement, size, depth))
            return false;
        entity.size = size;
        entity.state = 2;
        // Exactly 1 MiB still passes. A text of 1,000 characters referred to 1,100 times gives
        // 1,100,000, which is above 1,048,576 and refused.
        if (size > EntityExpansion::MaxEntitySize)
            return Fail("entity '" + name + "' expands to more than "
                + std::to_string(EntityExpansion::MaxEntitySize >> 20) + " MiB of text");
        return true;
    }

    std::string& m_reason;
    std::map<std::string, Entity> m_general;
    // Kept apart from m_general because the same name may be declared once as each kind.
    std::map<std::string, Entity> m_parameter;
    std::vector<std::string_view> m_defaults;
    // Runs over the whole DOCTYPE, across all nesting levels.
    size_t m_parameterText = 0;
};

} // namespace

bool EntityExpansion::Acceptable(const void* data, size_t length, std::string& reason)
{
    // Clears what an earlier call may have left, so an accepted document comes back with an empty
    // reason.
    reason.clear();
    if (!data || length == 0)
        return true;
    // Declared ahead of the view and the scanner because both may refer to its characters until
    // Check returns.
    std::string narrowed;
    std::string_view text;
    if (!MarkupBytes(static_cast<const unsigned char*>(data), length, narrowed, text, reason))
        return false;
    DtdScanner scanner(reason);
    return scanner.Check(text);
}

} // namespace Voxtal
