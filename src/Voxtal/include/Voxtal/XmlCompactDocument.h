#pragma once

// A document read without building a DOM: its bytes and the elements,
// attributes, text, CDATA sections, comments and processing instructions
// the parser reported, in order. Read with the parser and entity limits of
// XmlSchema::DocFromFile, it accepts and refuses what DocFromFile does; it
// prints the bytes XmlSchema::PrintDocUTF8 prints for the DOM of the same
// bytes, and gives that DOM when a caller needs one. For large documents
// that are often loaded and saved whole but seldom edited.

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/XmlSchema.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Voxtal {

class XmlCompactDocument {
public:
    // The rank of an attribute in print by the namespaces and local names
    // of its element and itself; see XmlSchema::AttributeRank.
    using NameRank = std::function<int(const char16_t* elementSpace, const char16_t* elementLocal,
        const char16_t* space, const char16_t* local)>;

    struct Read {
        // The document, read without a DOM.
        std::shared_ptr<const XmlCompactDocument> compact;
        // Or its DOM, for documents only the DOM keeps whole: a document
        // type (entities), XML 1.1, a text that does not start with its
        // declaration or root in ASCII.
        XmlSchema::Doc dom;
        // Neither: refused as DocFromFile refuses (not a regular file,
        // empty, not well-formed, entities beyond the limits).
        explicit operator bool() const { return compact || dom; }
    };
    static Read FromFile(const char16_t* path);
    // The same for bytes in memory (the empty text is refused).
    static Read FromBytes(const ByteBuffer& bytes);

    // The DOM DocFromFile builds of the same bytes; null only when memory
    // runs out.
    XmlSchema::Doc ToDoc() const;
    // PrintDocUTF8(ToDoc(), true, rank) without building the DOM.
    ByteBuffer PrintUTF8(const NameRank& rank) const;
    // The attribute rank of PrintDocUTF8 for a name rank.
    static XmlSchema::AttributeRank DomRank(const NameRank& rank);

    XmlCompactDocument(const XmlCompactDocument&) = delete;
    XmlCompactDocument& operator=(const XmlCompactDocument&) = delete;

    // Records, filled by the reader.
    enum class Kind : std::uint8_t { Start, End, Text, CData, Comment, Instruction };
    static constexpr std::uint32_t None = 0xFFFFFFFFu;
    struct Record {
        Kind kind;
        bool children = false; // Start: any child node
        bool elements = false; // Start: an element among the children
        std::uint32_t name = None; // Start, End: qualified name; Instruction: target
        std::uint32_t space = None; // Start: namespace
        std::uint32_t value = None; // text in the pool; Start: first attribute
        std::uint32_t count = 0; // Start: attributes
    };
    struct Attribute {
        std::uint32_t name;
        std::uint32_t space;
        std::uint32_t value;
    };

private:
    XmlCompactDocument() = default;
    friend class XmlCompactReader;
    static Read FromMemory(const ByteBuffer& bytes, const char* id, const char16_t* path);

    const char16_t* Name(std::uint32_t id) const { return id == None ? nullptr : m_names[id].c_str(); }
    const char16_t* Text(std::uint32_t at) const { return at == None ? nullptr : m_pool.data() + at; }
    bool Print(const NameRank& rank, std::string& out) const;

    ByteBuffer m_bytes;
    std::string m_id;
    std::vector<Record> m_records;
    std::vector<Attribute> m_attributes;
    std::deque<std::u16string> m_names; // names and namespaces, each once
    std::u16string m_pool; // values, each ended by a null
};

} // namespace Voxtal
