// Entities that a small file expands into gigabytes: every XML and RDF/XML
// reader refuses them before building anything, and the process stays small.
// Each hostile case runs in a fresh run of this program so that its peak
// memory is its own.

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Globals.h"
#include "Voxtal/RDFGraph.h"
#include "Voxtal/XmlSchema.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using Voxtal::ByteBuffer;
using Voxtal::XmlSchema;
using Graph = Voxtal::RDF::Graph;

namespace {

constexpr long kMaxPeakKiB = 256 * 1024;

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// An RDF/XML document (so that every reader takes it) with the given
// internal subset and title content.
std::string Rdf(const std::string& subset, const std::string& title, const std::string& extra = "")
{
    return "<?xml version='1.0'?>\n<!DOCTYPE rdf:RDF [" + subset
        + "]>\n<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
          "xmlns:dc='http://purl.org/dc/elements/1.1/'>"
          "<rdf:Description rdf:about='urn:s'><dc:title>"
        + title + "</dc:title>" + extra + "</rdf:Description></rdf:RDF>";
}

std::string BigEntity()
{
    return "<!ENTITY big '" + std::string(100 * 1024, 'x') + "'>";
}

std::string Utf16(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

struct HostileCase {
    const char* name;
    std::function<std::string()> document;
};

const HostileCase kHostile[] = {
    // 800 MB of text from 8,000 references to one 100 KiB entity.
    { "one entity many times", [] { return Rdf(BigEntity(), Repeat("&big;", 8000)); } },
    // The same in attribute values.
    { "in attribute values",
        [] {
            return Rdf(BigEntity(), "t",
                Repeat("<dc:subject rdf:resource='urn:&big;'/>", 20)
                    + Repeat("<dc:creator dc:n='&big;&big;'/>", 4000));
        } },
    // A billion laughs: each level ten times the one below.
    { "nested",
        [] {
            std::string subset = "<!ENTITY l0 'laugh'>";
            for (int i = 1; i <= 9; ++i) {
                subset += "<!ENTITY l" + std::to_string(i) + " '"
                    + Repeat("&l" + std::to_string(i - 1) + ";", 10) + "'>";
            }
            return Rdf(subset, "&l9;");
        } },
    // A reference built from character references in the value.
    { "made by character references",
        [] {
            return Rdf(BigEntity() + "<!ENTITY hidden '&#38;big;&#x26;big;'>", Repeat("&hidden;", 4000));
        } },
    // Declared through a parameter entity.
    { "parameter entity",
        [] { return Rdf("<!ENTITY % decl \"" + BigEntity() + "\">%decl;", Repeat("&big;", 8000)); } },
    // Attribute defaults copied into every element.
    { "attribute defaults",
        [] {
            return Rdf(
                BigEntity() + "<!ATTLIST dc:creator dc:n CDATA '&big;'>", "t", Repeat("<dc:creator/>", 8000));
        } },
    { "UTF-16", [] { return Utf16(Rdf(BigEntity(), Repeat("&big;", 8000))); } },
    // External entities are never read, whatever they name.
    { "external", [] { return Rdf("<!ENTITY ext SYSTEM 'file:///etc/passwd'>", Repeat("&ext;", 1000)); } },
};

struct EntityReader {
    const char* name;
    // True when the reader took the document.
    std::function<bool(const std::string& document, const std::string& path)> read;
};

ByteBuffer EntityBytes(const std::string& text)
{
    return ByteBuffer(reinterpret_cast<const unsigned char*>(text.data()), 0, static_cast<int>(text.size()));
}

std::u16string Wide(const std::string& path)
{
    return std::u16string(path.begin(), path.end());
}

const EntityReader kReaders[] = {
    { "document from bytes",
        [](const std::string& d, const std::string&) { return bool(XmlSchema::NewDoc(EntityBytes(d))); } },
    { "document from text",
        [](const std::string& d, const std::string&) {
            const Voxtal::StringBuffer text = Voxtal::UTF8to16(d.data(), 0, static_cast<int>(d.size()));
            return !text.isEmpty() && bool(XmlSchema::NewDoc(static_cast<const char16_t*>(text)));
        } },
    { "document from file",
        [](const std::string&, const std::string& p) {
            return bool(XmlSchema::DocFromFile(Wide(p).c_str()));
        } },
    { "RDF from file",
        [](const std::string&, const std::string& p) {
            return bool(Graph::FromFile(Wide(p).c_str(), Graph::SerializationFormats::RdfXml));
        } },
    { "RDF from bytes",
        [](const std::string& d, const std::string&) {
            Graph graph;
            return graph.Add(EntityBytes(d));
        } },
    // An empty graph contains nothing: only the memory tells here.
    { "RDF containment",
        [](const std::string& d, const std::string&) {
            Graph graph;
            graph.ifContains(EntityBytes(d));
            return false;
        } },
};

std::string WriteTemporary(const std::string& document)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/entitiesXXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return {};
    const bool written
        = ::write(fd, document.data(), document.size()) == static_cast<ssize_t>(document.size());
    ::close(fd);
    return written ? path : std::string();
}

// Runs in the fresh process: exit 0 when the reader refused and the
// process stayed small.
[[noreturn]] void ReadAndReport(const HostileCase& hostile, const EntityReader& reader)
{
    Voxtal::Globals globals;
    const std::string document = hostile.document();
    const std::string path = WriteTemporary(document);
    const bool taken = reader.read(document, path);
    ::unlink(path.c_str());
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "taken %d, peak %ld KiB\n", taken ? 1 : 0, usage.ru_maxrss);
    std::fflush(stderr);
    // The external case may parse (with the reference failing or left out)
    // but never reads the file.
    const bool refusedEnough = !taken || std::string(hostile.name) == "external";
    std::_Exit(!refusedEnough ? 2 : usage.ru_maxrss > kMaxPeakKiB ? 3 : 0);
}

} // namespace

TEST(EntityLimitsTest, EveryReaderRefusesExpandingDocumentsAndStaysSmall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const HostileCase& hostile : kHostile) {
        for (const EntityReader& reader : kReaders) {
            SCOPED_TRACE(std::string(hostile.name) + " / " + reader.name);
            EXPECT_EXIT(ReadAndReport(hostile, reader), ::testing::ExitedWithCode(0), "");
        }
    }
}

TEST(EntityLimitsTest, ModestEntitiesStillRead)
{
    Voxtal::Globals globals;
    const std::string subset = "<!ENTITY org 'Orvan Schools'><!ENTITY both '&org; &amp; friends'>"
                               "<!ENTITY mid '"
        + std::string(500 * 1024, 'm') + "'>";
    const std::string document = Rdf(subset, "&both; " + Repeat("&mid;", 20));
    const std::string path = WriteTemporary(document);
    ASSERT_FALSE(path.empty());
    for (const EntityReader& reader : kReaders) {
        if (std::string(reader.name) == "RDF containment")
            continue;
        EXPECT_TRUE(reader.read(document, path)) << reader.name;
    }
    Graph graph;
    ASSERT_TRUE(graph.Add(EntityBytes(document)));
    const auto found = graph.FindOneTriple(u"urn:s", u"dc:title", Voxtal::RDF::Node::Types::Uri);
    ASSERT_TRUE(found);
    const std::u16string title = static_cast<const char16_t*>(*(*found->ObjectNode)->Text);
    EXPECT_EQ(title.substr(0, 30), u"Orvan Schools & friends mmmmmm");
    EXPECT_EQ(title.size(), 24u + 20u * 500u * 1024u);
    ::unlink(path.c_str());
}

TEST(EntityLimitsTest, OneEntityOverTheLimitIsRefusedEvenOnce)
{
    Voxtal::Globals globals;
    const std::string half
        = "<!ENTITY half '" + std::string(600 * 1024, 'h') + "'><!ENTITY whole '&half;&half;'>";
    for (const std::string& title : { std::string("&whole;"), std::string("&half;") }) {
        const std::string document = Rdf(half, title);
        EXPECT_FALSE(XmlSchema::NewDoc(EntityBytes(document))) << title;
        Graph graph;
        EXPECT_FALSE(graph.Add(EntityBytes(document))) << title;
    }
    // A cycle is refused, not followed.
    const std::string cycle = Rdf("<!ENTITY a '&b;'><!ENTITY b '&a;'>", "&a;");
    EXPECT_FALSE(XmlSchema::NewDoc(EntityBytes(cycle)));
}
