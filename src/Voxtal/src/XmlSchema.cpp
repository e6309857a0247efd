/*
 * Turns XML text, bytes and files into Xerces documents, edits and reads their nodes, and prints
 * them back. NewDoc and DocFromFile weigh the entities first, then Parse borrows a pooled parser
 * and returns a handle that holds the document and its parser together. Printing starts by writing
 * the version and standalone flag into the document, then produces bytes in memory, or sends them
 * to a file stream that replaces its target on commit. The node helpers accept null and answer
 * with null, an empty value or the caller's default. Text and CDATA pass through XmlCarriable
 * before they enter the tree.
 */
#include "Voxtal/XmlSchema.h"

#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "CWritableFileStream.h"
#include "EntityExpansion.h"
#include "Voxtal/Globals.h"
#include "Voxtal/TextUtilities.h"
#include "XmlDirectPrinter.h"
#include "XmlParserPool.h"
#include "XmlPrintedAttributes.h"
#include "XmlSchemaParse.h"
#include "XmlText.h"

#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/IOException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>

using namespace xercesc;

namespace Voxtal {

namespace {

// Far above what any document of ours declares, far below what a billion
// laughs needs.
constexpr XMLSize_t EntityExpansionLimit = 100000;

// Only read by parsers, so one serves every thread.
struct BoundedExpansion : SecurityManager {
    BoundedExpansion() { setEntityExpansionLimit(EntityExpansionLimit); }
};

// Built on the first call and kept for the life of the program, so a parser may hold on to the
// reference.
const SecurityManager& Security()
{
    static const BoundedExpansion manager;
    return manager;
}

// Without a handler Xerces returns whatever it built before an error; with
// one, any error makes the whole parse fail.
class ParseErrors : public DOMErrorHandler {
public:
    // Returning true lets the parser go on, false stops it. A stopped parse can still hand back a
    // partial document, so the failure is also kept in a flag that Parse reads afterwards.
    bool handleError(const DOMError& error) override
    {
        if (error.getSeverity() == DOMError::DOM_SEVERITY_WARNING)
            return true;
        failed = true;
        return false;
    }
    bool failed = false;
};

// Xerces objects made by a DOMImplementation are given back through release(), not delete, hence
// deleters for unique_ptr.
struct ReleaseSerializer {
    void operator()(DOMLSSerializer* serializer) const { serializer->release(); }
};
struct ReleaseOutput {
    void operator()(DOMLSOutput* output) const { output->release(); }
};

// Ends in one of two ways: a handle that owns document and parser, or an empty handle with the
// parser discarded. No exception from the parse leaves this function.
XmlSchema::Doc Parse(Globals& globals, const InputSource& source)
{
    DOMImplementation* impl = globals.DomImplementation().get();
    if (!impl)
        return {};
    // Declared outside the try block so that it is still alive when the catch discards a parser
    // that points at it.
    ParseErrors errors;
    DOMLSParser* parser = nullptr;
    try {
        parser = XmlParserPool::Take(impl);
        if (!parser)
            return {};
        DOMConfiguration* config = parser->getDomConfig();
        config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<const void*>(&errors));
        // The wrapper takes a non-const pointer, hence the cast; false leaves the source with the
        // caller, who has it on the stack.
        Wrapper4InputSource input(const_cast<InputSource*>(&source), false);
        DOMDocument* document = parser->parse(&input);
        // The handler dies with this call; the parser lives on in the handle.
        config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<const void*>(nullptr));
        // All three checks count: no document, a document cut short by an error, or one without a
        // root. The document belongs to the parser, so discarding the parser is enough.
        if (!document || errors.failed || !document->getDocumentElement()) {
            XmlParserPool::Discard(parser);
            return {};
        }
        // Its handle gives the parser back to the pool, and so frees the
        // document; from here on the handle has it.
        XmlDocument* handle = new XmlDocument(document, parser, true);
        // The handle owns the parser now. Were the pointer left set, an exception while the Doc is
        // being made would discard a parser that is no longer ours.
        parser = nullptr;
        return XmlSchema::Doc(handle);
    } catch (...) {
        XmlParserPool::Discard(parser);
        return {};
    }
}

// Entities that would expand a small file into gigabytes are refused
// before the parser builds anything; the reason goes to the log.
bool ExpansionAcceptable(const unsigned char* data, size_t length, const char16_t* path)
{
    std::string reason;
    if (EntityExpansion::Acceptable(data, length, reason))
        return true;
    // The leading space belongs to the name, so the message reads well both ways: "XML document
    // a.xml refused" with a path, "XML document refused" for data from memory.
    const std::string name = path && *path ? " " + std::string(static_cast<const char*>(UTF16to8(path))) : "";
    std::fprintf(stderr, "XML document%s refused: %s\n", name.c_str(), reason.c_str());
    return false;
}

// Serializes with the library's settings; false when the serializer reports
// a failure. Exceptions reach the caller.
bool Serialize(DOMImplementation* impl, DOMNode* node, bool declaration, XMLFormatTarget* target)
{
    // Held by unique_ptr so that an exception from write still releases the serializer, and the
    // output after it.
    std::unique_ptr<DOMLSSerializer, ReleaseSerializer> serializer(impl->createLSSerializer());
    DOMConfiguration* config = serializer->getDomConfig();
    if (declaration)
        config->setParameter(XMLUni::fgDOMXMLDeclaration, true);
    // XmlPrintedAttributes::Reorder expects text laid out by this setting, so the two have to
    // change together.
    config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
    config->setParameter(XMLUni::fgDOMWRTBOM, false);
    std::unique_ptr<DOMLSOutput, ReleaseOutput> output(impl->createLSOutput());
    // ToText decodes the result as UTF-8, and the PrintDocUTF8 methods hand it out as such;
    // another encoding here would break both.
    output->setEncoding(u"UTF-8");
    output->setByteStream(target);
    return serializer->write(node, output.get());
}

// The printed bytes, or false when printing failed in any way.
bool PrintToMemory(DOMNode* node, bool declaration, std::string& bytes)
{
    Globals globals;
    DOMImplementation* impl = globals.DomImplementation().get();
    if (!impl)
        return false;
    try {
        // The number is just the starting capacity; the target grows as the serializer writes.
        MemBufFormatTarget target(1023);
        if (!Serialize(impl, node, declaration, &target))
            return false;
        // Copied out because the raw buffer goes away with the target. On a failure bytes keeps
        // what it held before.
        bytes.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
        return true;
    } catch (...) {
        return false;
    }
}

// Changes the document itself, so printing a document counts as a write to it: two threads must
// not print the same one at once.
void Prepare(DOMDocument* document)
{
    document->setXmlVersion(u"1.0");
    document->setXmlStandalone(true);
}

// Marks text that could not be printed, as distinct from the empty text that PrintDoc and
// PrintElement give when there is nothing to print.
StringBuffer Bogus()
{
    StringBuffer text;
    text.setToBogus();
    return text;
}

StringBuffer ToText(const std::string& bytes)
{
    if (bytes.empty())
        return StringBuffer();
    return UTF8to16(bytes.c_str(), 0, -1);
}

// Feeds the serializer's bytes to a stream that replaces the target file
// only on commit.
class StreamTarget : public XMLFormatTarget {
public:
    explicit StreamTarget(CWritableFileStream* stream)
        : m_stream(stream)
    {
    }
    // The serializer cannot be told of a failed write from here, so the first failure is
    // remembered and later chunks are dropped. DocToFile asks Ok() once the serializer is done.
    void writeChars(const XMLByte* const bytes, const XMLSize_t count, XMLFormatter* const) override
    {
        if (!m_ok || count == 0)
            return;
        unsigned int written = 0;
        if (m_stream->Write(bytes, static_cast<unsigned int>(count), &written) != S_OK)
            m_ok = false;
    }
    // Nothing to do: what counts for the target file is the stream's commit, not a flush by the
    // serializer.
    void flush() override { }
    bool Ok() const { return m_ok; }

private:
    // Borrowed: the stream has to outlive this target, which DocToFile ensures by declaring the
    // stream first.
    CWritableFileStream* m_stream;
    bool m_ok = true;
};

struct ReleaseStream {
    void operator()(CWritableFileStream* stream) const { stream->Release(); }
};

// Lets callers use the result without a null check, and keeps null out of calls such as
// renameNode.
const char16_t* OrEmpty(const char16_t* text)
{
    return text ? text : static_cast<const char16_t*>(EmptyString);
}

// The namespace lookups of the DOM want the name without its prefix: "xlink:href" gives "href",
// and "id" comes back as it is. The result points into name and lives no longer than it does.
const char16_t* LocalPart(const char16_t* name)
{
    for (const char16_t* p = name; *p; ++p) {
        if (*p == u':')
            return p + 1;
    }
    return name;
}

// Takes the first child again each round, since every removal changes the list. The node must not
// be null. Removed nodes are unlinked but not released, so their memory stays with the document.
void RemoveAllChildren(DOMNode* node)
{
    while (DOMNode* child = node->getFirstChild())
        node->removeChild(child);
}

// Sections split between "]]" and ">" so that no section holds
// the sequence that would end it.
DOMCDATASection* AppendCDATA(DOMElement* element, DOMDocument* document, const StringBuffer& data)
{
    // Indices and lengths below refer to this converted copy, not to data, and text points into
    // it, so it has to live until the last section is made.
    const StringBuffer safe = XmlCarriable(data);
    const char16_t* text = safe;
    const int length = safe.length();
    DOMCDATASection* first = nullptr;
    int start = 0;
    for (int i = 0; i + 2 < length; ++i) {
        // Cuts after the second bracket. In "a]]>b" the match is at i = 1, the chunk takes three
        // characters, "a]]", and start becomes 3, which leaves ">b" for the next section.
        if (text[i] == u']' && text[i + 1] == u']' && text[i + 2] == u'>') {
            const StringBuffer chunk(text, start, i + 2 - start);
            DOMCDATASection* section = document->createCDATASection(chunk);
            element->appendChild(section);
            if (!first)
                first = section;
            start = i + 2;
        }
    }
    // Runs even when nothing is left over, so empty data still yields one empty section and the
    // return value is never null for want of text.
    const StringBuffer rest(text, start, length - start);
    DOMCDATASection* section = document->createCDATASection(rest);
    element->appendChild(section);
    // Callers get the first section, from which the others follow as siblings; GetCDATA joins them
    // again.
    return first ? first : section;
}

} // namespace

// ---- Parser settings shared inside the library

const SecurityManager& XmlSchemaParse::ParserSecurity()
{
    return Security();
}

bool XmlSchemaParse::ExpansionFits(const unsigned char* data, size_t length, const char16_t* path)
{
    return ExpansionAcceptable(data, length, path);
}

// Does not weigh the entities itself: ExpansionFits is the separate step for that, to be run
// before this one. The data is borrowed, not copied, and has to stay put until the call returns.
XmlSchema::Doc XmlSchemaParse::DocFromMemory(const unsigned char* data, size_t length, const char* id)
{
    Globals globals;
    try {
        MemBufInputSource source(
            data, static_cast<XMLSize_t>(length), id ? id : "", false, XMLPlatformUtils::fgMemoryManager);
        return Parse(globals, source);
    } catch (...) {
        return {};
    }
}

// ---- Documents

XmlSchema::Doc XmlSchema::NewDoc(const ByteBuffer& bytes)
{
    Globals globals;
    const int length = *bytes.Length;
    // No bytes means a new document without a root, not a failure. It was not parsed, so the
    // handle gets no parser.
    if (length == 0) {
        DOMImplementation* impl = globals.DomImplementation().get();
        if (!impl)
            return {};
        return Doc(new XmlDocument(impl->createDocument(), nullptr, true));
    }
    if (!ExpansionAcceptable(static_cast<const unsigned char*>(bytes), static_cast<size_t>(length), nullptr))
        return {};
    try {
        // Handed over as UTF-16: the narrow form goes through the local code
        // page's transcoder on every parse.
        StringBuffer id = NewId(u"document.");
        MemBufInputSource source(static_cast<const unsigned char*>(bytes), static_cast<XMLSize_t>(length),
            id.getTerminatedBuffer(), false, XMLPlatformUtils::fgMemoryManager);
        return Parse(globals, source);
    } catch (...) {
        return {};
    }
}

// Null and empty text differ: null asks for a new document without a root, as PrintElement does,
// while empty text is a failed parse and gives an empty handle.
XmlSchema::Doc XmlSchema::NewDoc(const char16_t* text)
{
    if (!text)
        return NewDoc(ByteBuffer());
    const ByteBuffer bytes = UTF16to8(text);
    // The empty text, or one that is not UTF-16, has no root.
    if (*bytes.Length == 0)
        return {};
    return NewDoc(bytes);
}

XmlSchema::Doc XmlSchema::DocFromFile(const char16_t* path)
{
    if (IsEmptyString(path))
        return {};
    // Xerces leaks its reader when the path is a folder; anything but a
    // regular file cannot be a document anyway.
    const ByteBuffer local = UTF16to8(path);
    struct stat info;
    // The order matters: info holds something to test only after stat has succeeded. stat follows
    // links, so a link to a regular file is accepted.
    if (*local.Length == 0 || ::stat(static_cast<const char*>(local), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // Read once, looked at, then parsed from memory: the file cannot
    // change between the look and the parse.
    const ByteBuffer bytes = BytesFromFile(path);
    const int length = *bytes.Length;
    // An empty file is no document. Passed on to NewDoc, the same empty buffer would have produced
    // a fresh document instead.
    if (length == 0
        || !ExpansionAcceptable(static_cast<const unsigned char*>(bytes), static_cast<size_t>(length), path))
        return {};
    Globals globals;
    try {
        // The path serves as the system id, which is what relative references inside the document
        // are resolved against.
        MemBufInputSource source(static_cast<const unsigned char*>(bytes), static_cast<XMLSize_t>(length),
            static_cast<const char*>(local), false, XMLPlatformUtils::fgMemoryManager);
        return Parse(globals, source);
    } catch (...) {
        return {};
    }
}

// Empty text means there is no document or no root; bogus text means that printing failed.
StringBuffer XmlSchema::PrintDoc(const Doc& doc, bool declaration)
{
    if (!DocumentElement(doc))
        return StringBuffer();
    Prepare(doc->Document());
    std::string bytes;
    if (!PrintToMemory(doc->Document(), declaration, bytes))
        return Bogus();
    return ToText(bytes);
}

// An empty buffer stands both for a missing root and for failed printing. A caller who must tell
// them apart can check DocumentElement first.
ByteBuffer XmlSchema::PrintDocUTF8(const Doc& doc, bool declaration)
{
    if (!DocumentElement(doc))
        return ByteBuffer();
    Prepare(doc->Document());
    std::string bytes;
    // Straight from the DOM when it can, attributes in the DOM's order: the
    // bytes Xerces' printer makes, without its set-up for every document
    // (a server prints one for nearly every answer).
    if (!XmlDirectPrinter::PrintInDomOrder(doc->Document(), bytes)
        && (!PrintToMemory(doc->Document(), declaration, bytes) || bytes.empty()))
        return ByteBuffer();
    return ByteBuffer(
        reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()));
}

ByteBuffer XmlSchema::PrintDocUTF8(const Doc& doc, bool declaration, const AttributeRank& rank)
{
    if (!DocumentElement(doc))
        return ByteBuffer();
    Prepare(doc->Document());
    std::string bytes;
    // Straight from the DOM when it can; Xerces and a reordering pass
    // otherwise, with the same bytes.
    if (!XmlDirectPrinter::Print(doc->Document(), rank, bytes)) {
        if (!PrintToMemory(doc->Document(), declaration, bytes) || bytes.empty())
            return ByteBuffer();
        // The result can be ignored: when tags and elements do not line up, the bytes stay as
        // Xerces printed them, complete but with the attributes in its own order.
        XmlPrintedAttributes::Reorder(doc->Document(), bytes, rank);
    }
    return ByteBuffer(
        reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()));
}

StringBuffer XmlSchema::PrintElement(DOMElement* element, bool asDocument)
{
    if (!element)
        return StringBuffer();
    if (asDocument) {
        // Null text gives a document without a root, so Import makes the copy its root. The
        // element's own document is not touched, as Prepare then writes to the scratch one.
        const Doc doc = NewDoc(static_cast<const char16_t*>(nullptr));
        if (!Import(doc, element))
            return StringBuffer();
        return PrintDoc(doc, true);
    }
    std::string bytes;
    if (!PrintToMemory(element, false, bytes))
        return Bogus();
    return ToText(bytes);
}

// Failure shows in two ways: a file that cannot be opened throws an IOException, while failed
// printing, writing or committing returns false. Callers need to handle both.
bool XmlSchema::DocToFile(const Doc& doc, const char16_t* path)
{
    if (!DocumentElement(doc) || IsEmptyString(path))
        return false;
    Globals globals;
    DOMImplementation* impl = globals.DomImplementation().get();
    if (!impl)
        return false;
    Prepare(doc->Document());
    const CAtlString wide = StringBuffer(path).CreateCAtlString();
    std::unique_ptr<CWritableFileStream, ReleaseStream> stream(
        new CWritableFileStream(COrvanFilePath(wide), 0));
    // The stream is already held by its unique_ptr, so the throw releases it.
    if (wide.IsEmpty() || !stream->IsOpened())
        ThrowXMLwithMemMgr1(
            IOException, XMLExcepts::File_CouldNotOpenFile, path, XMLPlatformUtils::fgMemoryManager);
    StreamTarget target(stream.get());
    bool written = false;
    try {
        written = Serialize(impl, doc->Document(), true, &target);
    } catch (...) {
        // Swallowed here so that the code below discards the half-written stream instead of
        // leaving by an exception.
        written = false;
    }
    // Both answers are needed, since the serializer may report success although a chunk never
    // reached the stream.
    if (!written || !target.Ok()) {
        stream->Discard();
        return false;
    }
    // Up to this point the old file is still in place; a failed commit is reported like a failed
    // write.
    return stream->Commit(0) == S_OK;
}

DOMDocument* XmlSchema::DocumentNode(const Doc& doc)
{
    return doc ? doc->Document() : nullptr;
}

// Null for an empty handle as well as for a document without a root, so the printing methods use
// it as their one check for something to print.
DOMElement* XmlSchema::DocumentElement(const Doc& doc)
{
    DOMDocument* document = DocumentNode(doc);
    return document ? document->getDocumentElement() : nullptr;
}

// ---- Node types

DOMElement* XmlSchema::NodeAsElement(DOMNode* node)
{
    if (!node)
        return nullptr;
    // The node type decides before the cast. A document answers with its root element, which lets
    // callers pass either one.
    if (node->getNodeType() == DOMNode::ELEMENT_NODE)
        return static_cast<DOMElement*>(node);
    if (node->getNodeType() == DOMNode::DOCUMENT_NODE)
        return static_cast<DOMDocument*>(node)->getDocumentElement();
    return nullptr;
}

DOMDocument* XmlSchema::NodeAsDocument(DOMNode* node)
{
    return node && node->getNodeType() == DOMNode::DOCUMENT_NODE ? static_cast<DOMDocument*>(node) : nullptr;
}

// CDATA sections do not count, although DOMCDATASection derives from DOMText: their node type is a
// different one.
DOMNode* XmlSchema::NodeAsText(DOMNode* node)
{
    return node && node->getNodeType() == DOMNode::TEXT_NODE ? node : nullptr;
}

DOMNode* XmlSchema::NodeAsAttribute(DOMNode* node)
{
    return node && node->getNodeType() == DOMNode::ATTRIBUTE_NODE ? node : nullptr;
}

DOMDocument* XmlSchema::OwnerDocument(DOMNode* node)
{
    if (!node)
        return nullptr;
    // Asked first because a document's own getOwnerDocument() is null.
    if (DOMDocument* document = NodeAsDocument(node))
        return document;
    return node->getOwnerDocument();
}

// ---- Navigation

DOMNode* XmlSchema::Parent(DOMNode* node)
{
    return node ? node->getParentNode() : nullptr;
}

DOMNode* XmlSchema::FirstChild(DOMNode* node)
{
    return node ? node->getFirstChild() : nullptr;
}

DOMNode* XmlSchema::LastChild(DOMNode* node)
{
    return node ? node->getLastChild() : nullptr;
}

DOMNode* XmlSchema::NextSibling(DOMNode* node)
{
    return node ? node->getNextSibling() : nullptr;
}

DOMNode* XmlSchema::PreviousSibling(DOMNode* node)
{
    return node ? node->getPreviousSibling() : nullptr;
}

bool XmlSchema::HasChildren(DOMNode* node)
{
    return node && node->hasChildNodes();
}

// Skips text, comments and other nodes. Children are never documents, so NodeAsElement cannot jump
// to a root here.
DOMElement* XmlSchema::FirstChildElement(DOMNode* node)
{
    for (DOMNode* child = FirstChild(node); child; child = child->getNextSibling()) {
        if (DOMElement* element = NodeAsElement(child))
            return element;
    }
    return nullptr;
}

DOMElement* XmlSchema::LastChildElement(DOMNode* node)
{
    for (DOMNode* child = LastChild(node); child; child = child->getPreviousSibling()) {
        if (DOMElement* element = NodeAsElement(child))
            return element;
    }
    return nullptr;
}

DOMElement* XmlSchema::NextElement(DOMElement* element)
{
    for (DOMNode* node = NextSibling(element); node; node = node->getNextSibling()) {
        if (DOMElement* next = NodeAsElement(node))
            return next;
    }
    return nullptr;
}

DOMElement* XmlSchema::PreviousElement(DOMElement* element)
{
    for (DOMNode* node = PreviousSibling(element); node; node = node->getPreviousSibling()) {
        if (DOMElement* previous = NodeAsElement(node))
            return previous;
    }
    return nullptr;
}

// The list is a snapshot, so a caller may remove or move nodes while going through it.
XmlNodeList XmlSchema::GetAllChildNodes(DOMNode* node)
{
    XmlNodeList list;
    for (DOMNode* child = FirstChild(node); child; child = child->getNextSibling())
        list.Add(child);
    return list;
}

// Direct children only; GetElementsByTagName is the one that looks at all depths.
XmlElementList XmlSchema::GetAllChildElements(DOMElement* element)
{
    XmlElementList list;
    for (DOMElement* child = FirstChildElement(element); child; child = NextElement(child))
        list.Add(child);
    return list;
}

// ---- Tree edits

void XmlSchema::RemoveChild(DOMNode* node)
{
    // A node without a parent is left as it is. A removed node is not released, so it can be
    // inserted again in the same document.
    if (DOMNode* parent = Parent(node))
        parent->removeChild(node);
}

// Returns oldNode in every case, even when it had no parent and nothing was replaced. A null
// newNode turns the call into a plain removal.
DOMNode* XmlSchema::ReplaceChild(DOMNode* newNode, DOMNode* oldNode)
{
    if (!newNode) {
        RemoveChild(oldNode);
        return oldNode;
    }
    if (DOMNode* parent = Parent(oldNode))
        parent->replaceChild(newNode, oldNode);
    return oldNode;
}

// Puts node right behind after. With children a, b and c, after a means before b; after c, or with
// no after, it goes to the end. When both are given, after should be a child of parent.
DOMNode* XmlSchema::AppendChild(DOMNode* node, DOMNode* parent, DOMNode* after)
{
    if (!node)
        return nullptr;
    if (!parent)
        parent = Parent(after);
    if (!parent)
        return nullptr;
    if (DOMNode* next = NextSibling(after))
        parent->insertBefore(node, next);
    else
        parent->appendChild(node);
    return node;
}

DOMNode* XmlSchema::InsertChild(DOMNode* node, DOMNode* parent, DOMNode* before)
{
    if (!node)
        return nullptr;
    if (!parent)
        parent = Parent(before);
    if (!parent)
        return nullptr;
    // Without before, node goes to the front. In a parent with no children the reference is null,
    // and insertBefore then appends.
    parent->insertBefore(node, before ? before : parent->getFirstChild());
    return node;
}

DOMElement* XmlSchema::Import(const Doc& doc, DOMElement* element)
{
    DOMDocument* document = DocumentNode(doc);
    if (!document || !element)
        return nullptr;
    // A node belongs to the document that made it, so a deep copy is made for this one and the
    // original stays where it was.
    DOMNode* copy = document->importNode(element, true);
    DOMNode* parent = document->getDocumentElement();
    // A document can have just one root: the first import becomes the root, later ones become its
    // last child.
    if (!parent)
        parent = document;
    parent->appendChild(copy);
    return static_cast<DOMElement*>(copy);
}

DOMElement* XmlSchema::Import(DOMElement* target, DOMElement* element)
{
    DOMDocument* document = OwnerDocument(target);
    if (!document || !element)
        return nullptr;
    DOMNode* copy = document->importNode(element, true);
    target->appendChild(copy);
    return static_cast<DOMElement*>(copy);
}

// Afterwards the list holds the copies in target, no longer the originals, and elements that could
// not be imported are gone from it.
void XmlSchema::Import(DOMElement* target, XmlElementList& list)
{
    if (!target)
        return;
    for (int i = 0; i < *list.Count;) {
        DOMElement* copy = nullptr;
        try {
            copy = Import(target, list[i]);
        } catch (const DOMException&) {
            copy = nullptr;
        }
        if (copy) {
            list[i] = copy;
            ++i;
        } else {
            // The index stays, because the next element moves into this place: if B fails in A, B,
            // C, then C is at index 1 for the next round. Count is read anew each time for the
            // same reason.
            list.RemoveAt(i);
        }
    }
}

// Adds a text node behind the existing children; SetTextContent is the one that replaces them.
DOMText* XmlSchema::CreateText(DOMElement* element, const char16_t* text)
{
    DOMDocument* document = OwnerDocument(element);
    if (!document)
        return nullptr;
    DOMText* node = document->createTextNode(XmlCarriable(text));
    element->appendChild(node);
    return node;
}

void XmlSchema::RemoveAllChildrenAndAttributes(DOMElement* element)
{
    if (!element)
        return;
    RemoveAllChildren(element);
    // Collected into a list first: the element's own attribute map shrinks with every removal, and
    // walking it by index would skip entries.
    const XmlAttributeList attributes = GetAttributes(element);
    for (int i = 0; i < *attributes.Count; ++i)
        element->removeAttributeNode(attributes[i]);
}

void XmlSchema::RenameNode(DOMNode* node, const char16_t* qualifiedName, const char16_t* namespaceUri)
{
    // A document has no owner document, so calling this on one does nothing.
    DOMDocument* document = node ? node->getOwnerDocument() : nullptr;
    if (!document)
        return;
    document->renameNode(node, OrEmpty(namespaceUri), OrEmpty(qualifiedName));
}

// ---- Text and CDATA

const char16_t* XmlSchema::GetTextContent(DOMNode* node, const char16_t* defaultText)
{
    if (!node)
        return OrEmpty(defaultText);
    if (DOMElement* element = NodeAsElement(node)) {
        DOMNode* first = element->getFirstChild();
        // A lone text child is the whole content. Xerces would copy it into
        // the document's heap, which keeps every copy until it is released:
        // each reading of a value would grow the document.
        if (first && !first->getNextSibling() && first->getNodeType() == DOMNode::TEXT_NODE)
            return OrEmpty(first->getNodeValue());
        bool hasText = false;
        for (DOMNode* child = first; child && !hasText; child = child->getNextSibling())
            hasText = child->getNodeType() == DOMNode::TEXT_NODE;
        if (!hasText)
            return OrEmpty(defaultText);
    } else if (node->getNodeType() == DOMNode::ATTRIBUTE_NODE) {
        // An attribute's value is its one text child, or nothing at all.
        DOMNode* first = node->getFirstChild();
        // An attribute that is present but empty gives the empty string; the default is left for a
        // missing one.
        if (!first)
            return u"";
        if (!first->getNextSibling() && first->getNodeType() == DOMNode::TEXT_NODE)
            return OrEmpty(first->getNodeValue());
    }
    // Reached by mixed content, by attribute values in several pieces and by other node types,
    // where Xerces has to assemble the text.
    return OrEmpty(node->getTextContent());
}

void XmlSchema::SetTextContent(DOMNode* node, const char16_t* text)
{
    if (node)
        node->setTextContent(XmlCarriable(text));
}

// Each byte becomes the character of the same number, without decoding: 0xE9 becomes U+00E9, and
// GetCDATA narrows it back. Null bytes leave the element with one empty section.
DOMCDATASection* XmlSchema::SetCDATA(DOMElement* element, const unsigned char* bytes, int length)
{
    DOMDocument* document = OwnerDocument(element);
    if (!document)
        return nullptr;
    RemoveAllChildren(element);
    StringBuffer data;
    // A zero byte ends the data, as it would end the section's text.
    for (int i = 0; bytes && i < length && bytes[i] != 0; ++i)
        data.append(static_cast<char16_t>(bytes[i]));
    return AppendCDATA(element, document, data);
}

DOMCDATASection* XmlSchema::SetCDATA(DOMElement* element, StringBuffer text)
{
    DOMDocument* document = OwnerDocument(element);
    if (!document)
        return nullptr;
    // Everything inside the element goes, child elements and plain text included; its attributes
    // stay.
    RemoveAllChildren(element);
    return AppendCDATA(element, document, text);
}

// Reads the element's own CDATA sections and passes over ordinary text.
ByteBuffer XmlSchema::GetCDATA(DOMElement* element)
{
    if (!element)
        return ByteBuffer();
    // Joined first: a text split over sections comes back whole.
    std::u16string data;
    for (DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() == DOMNode::CDATA_SECTION_NODE) {
            if (const XMLCh* value = child->getNodeValue())
                data += value;
        }
    }
    if (data.empty())
        return ByteBuffer();
    // If every unit fits in a byte, the units are the bytes: 41 E9 comes back as those two. A
    // single larger unit, such as 20AC, switches the whole text to UTF-8, and E9 then becomes C3
    // A9.
    bool narrow = true;
    for (char16_t unit : data)
        narrow = narrow && unit <= 0xFF;
    if (!narrow)
        return UTF16to8(data.c_str());
    // Narrowing unit by unit loses nothing, since the check above let through values up to 0xFF.
    std::string bytes(data.begin(), data.end());
    return ByteBuffer(
        reinterpret_cast<const unsigned char*>(bytes.data()), 0, static_cast<int>(bytes.size()));
}

// ---- Attributes

bool XmlSchema::HasAttribute(DOMElement* element, const char16_t* name, const char16_t* namespaceUri)
{
    if (!element || IsEmptyString(name))
        return false;
    // With a namespace, the prefix in name is dropped and the URI decides. Without one, name has
    // to match as written in the document, prefix included.
    if (!IsEmptyString(namespaceUri))
        return element->hasAttributeNS(namespaceUri, LocalPart(name));
    return element->hasAttribute(name);
}

DOMAttr* XmlSchema::GetAttributeNode(DOMElement* element, const char16_t* name, const char16_t* namespaceUri)
{
    if (!element || IsEmptyString(name))
        return nullptr;
    if (!IsEmptyString(namespaceUri))
        return element->getAttributeNodeNS(namespaceUri, LocalPart(name));
    return element->getAttributeNode(name);
}

const char16_t* XmlSchema::GetAttribute(
    DOMElement* element, const char16_t* name, const char16_t* namespaceUri, const char16_t* defaultText)
{
    // A missing attribute arrives as a null node, which is how GetTextContent comes to return
    // defaultText.
    return GetTextContent(GetAttributeNode(element, name, namespaceUri), defaultText);
}

XmlAttributeList XmlSchema::GetAttributes(DOMNode* node)
{
    XmlAttributeList list;
    // Null for nodes that are not elements, which then give an empty list.
    DOMNamedNodeMap* attributes = node ? node->getAttributes() : nullptr;
    if (!attributes)
        return list;
    const XMLSize_t count = attributes->getLength();
    for (XMLSize_t i = 0; i < count; ++i)
        list.Add(static_cast<DOMAttr*>(attributes->item(i)));
    return list;
}

XmlElementList XmlSchema::GetElementsByTagName(
    DOMElement* element, const char16_t* name, const char16_t* namespaceUri)
{
    XmlElementList list;
    if (!element || IsEmptyString(name))
        return list;
    // The DOM's list is live and follows later edits; copying it gives the caller a fixed set. It
    // holds descendants at any depth, without element itself.
    DOMNodeList* nodes = !IsEmptyString(namespaceUri)
        ? element->getElementsByTagNameNS(namespaceUri, LocalPart(name))
        : element->getElementsByTagName(name);
    if (!nodes)
        return list;
    const XMLSize_t count = nodes->getLength();
    for (XMLSize_t i = 0; i < count; ++i)
        list.Add(static_cast<DOMElement*>(nodes->item(i)));
    return list;
}

} // namespace Voxtal
