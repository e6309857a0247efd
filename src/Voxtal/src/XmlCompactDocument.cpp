/*
 * Reads XML into flat arrays instead of a DOM tree and prints it back from them. FromFile and
 * FromBytes lead to FromMemory, which hands texts the arrays can't represent to the DOM parser and
 * otherwise lets a SAX parser drive XmlCompactReader. Records refer to names by index and to texts
 * by their offset in one pool, so entries must keep their places once written. Print goes through
 * the records once, in document order, and drives XmlPrettyWriter; PrintUTF8 falls back to a DOM
 * when the writer refuses.
 */
#include "Voxtal/XmlCompactDocument.h"

#include "Voxtal/Globals.h"
#include "XmlPrettyWriter.h"
#include "XmlSchemaParse.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace Voxtal {

namespace {

// Documents the DOM keeps in ways the records do not: XML 1.1, and any
// text that does not open with "<" in ASCII (UTF-16, a byte order mark
// other than UTF-8's, leading white space); a document type is found while
// reading.
bool CompactDocumentFits(const unsigned char* data, size_t length)
{
    std::string_view text(reinterpret_cast<const char*>(data), length);
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (text.empty() || text[0] != '<')
        return false;
    // Without white space after it, "<?xml" begins an ordinary instruction such as
    // "<?xml-stylesheet", so there is no declaration and the version is 1.0.
    if (text.substr(0, 5) != "<?xml" || text.size() < 6
        || (text[5] != ' ' && text[5] != '\t' && text[5] != '\n' && text[5] != '\r'))
        return true;
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const size_t version = declaration.find("version");
    if (version == std::string_view::npos)
        return false;
    // The four characters behind the opening quote must be 1.0 and the same quote again, which
    // turns away both "1.1" and "1.00".
    const size_t quote = declaration.find_first_of("\"'", version);
    return quote != std::string_view::npos
        && declaration.substr(quote + 1, 4) == "1.0" + std::string(1, declaration[quote]);
}

// Thrown by the handler to leave the parser early. It carries nothing: the handler's needsDom and
// failed flags give the reason.
struct CompactDocumentStop { };

bool CompactDocumentDeclaration(std::u16string_view name)
{
    return name == u"xmlns" || name.substr(0, 6) == u"xmlns:";
}

} // namespace

// Fills a document from the parser's events, as Xerces' DOM builder would
// make nodes of them: adjacent character data is one text, each CDATA
// section its own record.
class XmlCompactReader : public xercesc::DefaultHandler {
public:
    explicit XmlCompactReader(XmlCompactDocument& document)
        : m_document(document)
    {
    }

    void startElement(const XMLCh* const uri, const XMLCh* const, const XMLCh* const qname,
        const xercesc::Attributes& attributes) override
    {
        // Has to come before this element is added to m_open, or it would be marked as its own
        // child.
        Child(true);
        XmlCompactDocument::Record record { XmlCompactDocument::Kind::Start };
        // Elements and attributes mostly repeat the names of the element
        // before: those are checked first, the table only searched for
        // new ones.
        record.name = Intern(qname, m_lastElement);
        m_lastElement = record.name;
        record.space = Space(uri);
        // A start record's value is the index of its first attribute; the count attributes from
        // there on belong to it.
        record.value = static_cast<std::uint32_t>(m_document.m_attributes.size());
        const XMLSize_t count = attributes.getLength();
        record.count = static_cast<std::uint32_t>(count);
        bool same = count == m_lastAttributes.size();
        for (XMLSize_t i = 0; i < count; ++i) {
            const XMLCh* name = attributes.getQName(i);
            // Declarations are put in the xmlns namespace here, whatever URI the parser reports
            // for them.
            const std::uint32_t space = CompactDocumentDeclaration(name ? name : u"")
                ? Intern(xercesc::XMLUni::fgXMLNSURIName)
                : Space(attributes.getURI(i));
            const std::uint32_t id
                = Intern(name, i < m_lastAttributes.size() ? m_lastAttributes[i] : XmlCompactDocument::None);
            // If the counts differ, same is false from the start, which also keeps
            // m_lastAttributes from being read past its end.
            same = same && id == m_lastAttributes[i];
            m_document.m_attributes.push_back({ id, space, Store(attributes.getValue(i)) });
        }
        // In the order of Xerces' attribute map: by qualified name. The
        // same names in the same order as before sort the same way.
        auto first = m_document.m_attributes.begin() + record.value;
        if (same) {
            // Reordering in place would overwrite entries still to be moved, so they are read from
            // a copy.
            m_scratch.assign(first, m_document.m_attributes.end());
            for (size_t i = 0; i < count; ++i)
                first[static_cast<std::ptrdiff_t>(i)] = m_scratch[m_lastOrder[i]];
        } else if (count > 0) {
            m_lastAttributes.clear();
            m_lastOrder.clear();
            for (size_t i = 0; i < count; ++i) {
                m_lastAttributes.push_back(first[static_cast<std::ptrdiff_t>(i)].name);
                m_lastOrder.push_back(static_cast<std::uint32_t>(i));
            }
            // m_lastOrder holds, for each sorted place, the position in the document: attributes
            // b, c, a give 2, 0, 1.
            std::sort(m_lastOrder.begin(), m_lastOrder.end(), [this](std::uint32_t a, std::uint32_t b) {
                return m_document.m_names[m_lastAttributes[a]] < m_document.m_names[m_lastAttributes[b]];
            });
            m_scratch.assign(first, m_document.m_attributes.end());
            for (size_t i = 0; i < count; ++i)
                first[static_cast<std::ptrdiff_t>(i)] = m_scratch[m_lastOrder[i]];
        }
        // An index and not a pointer, because the records move as the array grows.
        m_open.push_back(m_document.m_records.size());
        m_document.m_records.push_back(record);
        m_text = false;
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
    {
        const XmlCompactDocument::Record& start = m_document.m_records[m_open.back()];
        XmlCompactDocument::Record record { XmlCompactDocument::Kind::End };
        // Must be copied before the push below, which can move the records and leave start
        // dangling.
        record.name = start.name;
        m_open.pop_back();
        m_document.m_records.push_back(record);
        m_text = false;
    }

    void characters(const XMLCh* const chars, const XMLSize_t length) override
    {
        // Inside a CDATA section the record already exists, made by startCDATA, so each piece is
        // appended to it.
        if (m_cdata) {
            Extend(chars, length);
            return;
        }
        if (length == 0)
            return;
        // The parser may deliver one run of text in pieces: "ab" and then "cd" become a single
        // record "abcd".
        if (m_text) {
            Extend(chars, length);
            return;
        }
        Child(false);
        XmlCompactDocument::Record record { XmlCompactDocument::Kind::Text };
        record.value = Store(chars, length);
        m_document.m_records.push_back(record);
        m_text = true;
    }

    void startCDATA() override
    {
        Child(false);
        XmlCompactDocument::Record record { XmlCompactDocument::Kind::CData };
        // The empty text gives an empty section its record too, and gives Extend a terminator to
        // remove.
        record.value = Store(u"", 0);
        m_document.m_records.push_back(record);
        m_cdata = true;
        // Text after the section must start a record of its own rather than be added to the one
        // before.
        m_text = false;
    }

    void endCDATA() override { m_cdata = false; }

    void comment(const XMLCh* const chars, const XMLSize_t length) override
    {
        Child(false);
        XmlCompactDocument::Record record { XmlCompactDocument::Kind::Comment };
        record.value = Store(chars, length);
        m_document.m_records.push_back(record);
        m_text = false;
    }

    void processingInstruction(const XMLCh* const target, const XMLCh* const data) override
    {
        Child(false);
        XmlCompactDocument::Record record { XmlCompactDocument::Kind::Instruction };
        record.name = Intern(target);
        record.value = Store(data);
        m_document.m_records.push_back(record);
        m_text = false;
    }

    // Entities live in a document type: the DOM keeps their references.
    void startDTD(const XMLCh* const, const XMLCh* const, const XMLCh* const) override
    {
        // Makes FromMemory parse the same bytes again into a DOM; the records gathered so far are
        // dropped.
        needsDom = true;
        throw CompactDocumentStop();
    }

    void warning(const xercesc::SAXParseException&) override { }
    void error(const xercesc::SAXParseException&) override
    {
        // Errors the parser could recover from refuse the document just as fatal ones do.
        failed = true;
        throw CompactDocumentStop();
    }
    void fatalError(const xercesc::SAXParseException&) override
    {
        failed = true;
        throw CompactDocumentStop();
    }

    bool needsDom = false;
    bool failed = false;

private:
    // Marks the innermost open element as having content. Print uses children to choose between an
    // empty tag and a pair, and elements when it places comments. Outside the root there is no
    // parent to mark.
    void Child(bool element)
    {
        if (m_open.empty())
            return;
        XmlCompactDocument::Record& parent = m_document.m_records[m_open.back()];
        parent.children = true;
        parent.elements = parent.elements || element;
    }

    // The name's identifier, the guess checked before the table.
    std::uint32_t Intern(const XMLCh* name, std::uint32_t guess)
    {
        if (name && guess != XmlCompactDocument::None) {
            const std::u16string& known = m_document.m_names[guess];
            size_t i = 0;
            // A shorter name differs at its terminating zero, so the loop stops there; the test
            // below then requires both to end together.
            while (i < known.size() && name[i] == known[i])
                ++i;
            if (i == known.size() && name[i] == 0)
                return guess;
        }
        return Intern(name);
    }

    std::uint32_t Intern(const XMLCh* name)
    {
        if (!name)
            return XmlCompactDocument::None;
        const std::u16string_view view(name);
        const auto found = m_interned.find(view);
        if (found != m_interned.end())
            return found->second;
        const auto id = static_cast<std::uint32_t>(m_document.m_names.size());
        m_document.m_names.emplace_back(view);
        // The key has to view the stored name, as the parser's buffer does not last. This also
        // requires m_names to keep its strings in place while it grows.
        m_interned.emplace(m_document.m_names.back(), id);
        return id;
    }

    // Namespaces come from the scanner's pool: the same address each time.
    std::uint32_t Space(const XMLCh* uri)
    {
        // A missing and an empty URI both mean no namespace and must give the same identifier.
        if (!uri || !*uri)
            return XmlCompactDocument::None;
        for (const auto& [address, id] : m_spaces)
            if (address == uri)
                return id;
        // The same URI at a second address still gets its old identifier, since Intern goes by the
        // text.
        const std::uint32_t id = Intern(uri);
        m_spaces.emplace_back(uri, id);
        return id;
    }

    std::uint32_t Store(const XMLCh* text)
    {
        return Store(text, text ? std::char_traits<char16_t>::length(text) : 0);
    }

    // Returns the offset where the text starts and closes it with a zero. "ab" stored at 10 fills
    // 10 to 12, so the next text starts at 13; a null or empty one takes a single unit.
    std::uint32_t Store(const XMLCh* text, size_t length)
    {
        const auto at = static_cast<std::uint32_t>(m_document.m_pool.size());
        m_document.m_pool.append(text ? text : u"", length);
        m_document.m_pool.push_back(u'\0');
        return at;
    }

    // More of the last text or CDATA section, the last thing in the pool.
    void Extend(const XMLCh* chars, size_t length)
    {
        // The old terminator gives way to the new characters: "ab" extended by "cd" becomes "abcd"
        // at the same offset, so the record needs no change. This works only while nothing else
        // has been stored since, which is why the other events clear m_text.
        m_document.m_pool.pop_back();
        m_document.m_pool.append(chars, length);
        m_document.m_pool.push_back(u'\0');
    }

    XmlCompactDocument& m_document;
    // Indices of the start records not yet closed, innermost last.
    std::vector<size_t> m_open;
    std::unordered_map<std::u16string_view, std::uint32_t> m_interned;
    std::vector<std::pair<const XMLCh*, std::uint32_t>> m_spaces;
    // The last element's name, and the last attribute names in document
    // order with the positions that put them in map order.
    std::uint32_t m_lastElement = XmlCompactDocument::None;
    std::vector<std::uint32_t> m_lastAttributes;
    std::vector<std::uint32_t> m_lastOrder;
    std::vector<XmlCompactDocument::Attribute> m_scratch;
    bool m_text = false;
    bool m_cdata = false;
};

namespace {

struct CompactDocumentReleaseReader {
    void operator()(xercesc::SAX2XMLReader* reader) const { delete reader; }
};

// A Read left as it is created is the answer for input that is refused.
XmlCompactDocument::Read CompactDocumentRefused()
{
    return {};
}

} // namespace

XmlCompactDocument::Read XmlCompactDocument::FromFile(const char16_t* path)
{
    if (IsEmptyString(path))
        return CompactDocumentRefused();
    // As DocFromFile: a regular file, read once and parsed from memory.
    const ByteBuffer local = UTF16to8(path);
    struct stat info;
    // Checked before reading, so that a directory, a pipe or a missing file is refused without
    // being opened.
    if (*local.Length == 0 || ::stat(static_cast<const char*>(local), &info) != 0 || !S_ISREG(info.st_mode))
        return CompactDocumentRefused();
    return FromMemory(BytesFromFile(path), static_cast<const char*>(local), path);
}

XmlCompactDocument::Read XmlCompactDocument::FromBytes(const ByteBuffer& bytes)
{
    // There is no path, so a fixed identifier names the source to the parser.
    return FromMemory(bytes, "document", nullptr);
}

XmlCompactDocument::Read XmlCompactDocument::FromMemory(
    const ByteBuffer& bytes, const char* id, const char16_t* path)
{
    const int length = *bytes.Length;
    // ExpansionFits has to agree before either parser gets the bytes. The length is tested first
    // because a negative one would turn huge as size_t.
    if (length <= 0
        || !XmlSchemaParse::ExpansionFits(
            static_cast<const unsigned char*>(bytes), static_cast<size_t>(length), path))
        return CompactDocumentRefused();
    Read read;
    std::shared_ptr<XmlCompactDocument> document(new XmlCompactDocument);
    document->m_bytes = bytes;
    document->m_id = id;
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (!CompactDocumentFits(data, static_cast<size_t>(length))) {
        read.dom = XmlSchemaParse::DocFromMemory(data, static_cast<size_t>(length), document->m_id.c_str());
        return read;
    }
    Globals globals;
    // Declared outside the try so that it outlives the reader, which points to it, and so that its
    // flags can be read afterwards.
    XmlCompactReader handler(*document);
    try {
        std::unique_ptr<xercesc::SAX2XMLReader, CompactDocumentReleaseReader> reader(
            xercesc::XMLReaderFactory::createXMLReader());
        // The settings of XmlSchema's DOM parser.
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, true);
        // Makes the parser report xmlns attributes as well; without them the records would lose
        // the namespace declarations.
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
        reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
        reader->setFeature(xercesc::XMLUni::fgXercesDynamic, false);
        reader->setFeature(xercesc::XMLUni::fgXercesSchema, false);
        // This scanner handles DTDs but not schemas, in line with the features switched off above.
        reader->setProperty(xercesc::XMLUni::fgXercesScannerName,
            const_cast<void*>(static_cast<const void*>(xercesc::XMLUni::fgDGXMLScanner)));
        // With this and the next setting the parser neither loads an external DTD nor fetches
        // entities by its default means.
        reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
        reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager,
            const_cast<void*>(static_cast<const void*>(&XmlSchemaParse::ParserSecurity())));
        reader->setContentHandler(&handler);
        // Comments, CDATA limits and the start of a document type arrive only through the lexical
        // handler.
        reader->setLexicalHandler(&handler);
        reader->setErrorHandler(&handler);
        // The false leaves ownership of the bytes with the caller.
        xercesc::MemBufInputSource source(data, static_cast<XMLSize_t>(length), document->m_id.c_str(), false,
            xercesc::XMLPlatformUtils::fgMemoryManager);
        // The bytes outlive the parse: read in place, not copied.
        source.setCopyBufToStream(false);
        reader->parse(source);
    } catch (const CompactDocumentStop&) {
    } catch (...) {
        // An exception other than the handler's own stop counts as a failed parse, so a
        // half-filled document is not returned.
        handler.failed = true;
    }
    // Comes before the test for failure: a document type is no error, only a reason to build the
    // other form.
    if (handler.needsDom) {
        read.dom = XmlSchemaParse::DocFromMemory(data, static_cast<size_t>(length), document->m_id.c_str());
        return read;
    }
    if (handler.failed)
        return CompactDocumentRefused();
    // No root: refused as the DOM parser refuses it.
    bool root = false;
    for (const Record& record : document->m_records)
        root = root || record.kind == Kind::Start;
    if (!root)
        return CompactDocumentRefused();
    read.compact = document;
    return read;
}

// Wraps a rank by names for use on DOM nodes, so both ways of printing ask the same function. It
// gives -1 without a rank, as Print does.
XmlSchema::AttributeRank XmlCompactDocument::DomRank(const NameRank& rank)
{
    // Captures a copy, since the returned function outlives the argument.
    return [rank](const xercesc::DOMElement* element, const xercesc::DOMAttr* attribute) {
        if (!rank)
            return -1;
        // Attributes made without namespaces have no local name; their full name serves instead.
        const char16_t* local = attribute->getLocalName() ? attribute->getLocalName() : attribute->getName();
        return rank(element->getNamespaceURI(), element->getLocalName(), attribute->getNamespaceURI(), local);
    };
}

bool XmlCompactDocument::Print(const NameRank& rank, std::string& out) const
{
    out.clear();
    // The input's size plus 4096 bytes for added indentation, to avoid growing the output again
    // and again.
    out.reserve(static_cast<size_t>(*m_bytes.Length) + (1 << 12));
    XmlPrettyWriter writer(out);
    writer.Declaration(u"1.0", true);
    // What the end tag needs from its start tag, kept until the end record is reached.
    struct Open {
        std::uint32_t name;
        int tagLine;
        bool elements;
    };
    std::vector<Open> open;
    // Ranks already asked for, since the same attributes on the same elements tend to recur.
    std::unordered_map<std::uint64_t, int> ranks;
    const auto localPart = [](const char16_t* name) {
        const char16_t* colon
            = std::char_traits<char16_t>::find(name, std::char_traits<char16_t>::length(name), u':');
        return colon ? colon + 1 : name;
    };
    for (size_t i = 0; i < m_records.size(); ++i) {
        const Record& record = m_records[i];
        // The number of open elements is the depth at which this record is printed.
        const int level = static_cast<int>(open.size());
        switch (record.kind) {
        case Kind::Start: {
            const char16_t* name = Name(record.name);
            const char16_t* local = localPart(name);
            // For "p:a" local is two units in, and without the colon one remains: "p". A name
            // without a colon gives an empty prefix.
            const std::u16string_view prefix(name, local == name ? 0 : static_cast<size_t>(local - name - 1));
            const char16_t* space = Name(record.space);
            const int tagLine = writer.StartTag(level, name, prefix, space);
            for (std::uint32_t a = record.value; a < record.value + record.count; ++a) {
                const Attribute& attribute = m_attributes[a];
                const char16_t* attributeName = Name(attribute.name);
                const char16_t* attributeLocal = localPart(attributeName);
                const std::u16string_view attributePrefix(attributeName,
                    attributeLocal == attributeName
                        ? 0
                        : static_cast<size_t>(attributeLocal - attributeName - 1));
                // The rank is passed as a function, so it is worked out only if the writer calls
                // it.
                writer.Attribute(attributeName, Name(attribute.space), attributePrefix, attributeLocal,
                    Text(attribute.value), [&] {
                        // Packs four identifiers of 16 bits each: element name 1, its namespace 2,
                        // attribute name 3 and its namespace 4 give 0x0001000200030004.
                        const std::uint64_t key = (std::uint64_t(record.name) << 48)
                            ^ (std::uint64_t(record.space & 0xFFFF) << 32)
                            ^ (std::uint64_t(attribute.name & 0xFFFF) << 16)
                            ^ std::uint64_t(attribute.space & 0xFFFF);
                        // Larger identifiers would lose their upper bits and share a key, 0x10001
                        // looking like 1, so their rank is asked for each time.
                        const bool cached = record.name < 0xFFFF && attribute.name < 0xFFFF
                            && (record.space < 0xFFFF || record.space == None)
                            && (attribute.space < 0xFFFF || attribute.space == None);
                        if (cached) {
                            const auto found = ranks.find(key);
                            if (found != ranks.end())
                                return found->second;
                        }
                        const int value
                            = rank ? rank(space, local, Name(attribute.space), attributeLocal) : -1;
                        if (cached)
                            ranks.emplace(key, value);
                        return value;
                    });
            }
            // An element without children is finished here. It is not added to open, and its end
            // record, which must be the very next one, is skipped.
            writer.EndStartTag(record.children);
            if (record.children)
                open.push_back({ record.name, tagLine, record.elements });
            else
                ++i; // its end
            break;
        }
        case Kind::End:
            // The element itself still counts in level, so its tag belongs one step further out:
            // for the root, level is 1 and the tag goes at 0.
            writer.EndTag(level - 1, open.back().tagLine, Name(open.back().name));
            open.pop_back();
            break;
        case Kind::Text:
            writer.Text(Text(record.value));
            break;
        case Kind::CData:
            writer.CData(Text(record.value));
            break;
        case Kind::Comment:
            // Outside the root nothing is open, so level is tested before open.back() is used.
            writer.Comment(level, level > 0 && open.back().elements, Text(record.value));
            break;
        case Kind::Instruction:
            writer.ProcessingInstruction(level, Name(record.name), Text(record.value));
            break;
        }
    }
    writer.Finish();
    return true;
}

ByteBuffer XmlCompactDocument::PrintUTF8(const NameRank& rank) const
{
    std::string bytes;
    bool printed = false;
    try {
        printed = Print(rank, bytes);
    } catch (const XmlPrettyWriter::Refused&) {
        // The writer may refuse halfway through; what it has written by then is dropped.
        printed = false;
    }
    if (!printed)
        return XmlSchema::PrintDocUTF8(ToDoc(), true, DomRank(rank));
    return ByteBuffer(
        reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()));
}

} // namespace Voxtal
