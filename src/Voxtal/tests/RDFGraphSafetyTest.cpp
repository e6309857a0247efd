// RDF/XML from lessons is outside input: the parser must not read local
// files or fetch addresses, whatever the document names.

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/RDFGraph.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using Graph = Voxtal::RDF::Graph;
using Voxtal::StringBuffer;

namespace {

// Stands in the marker file but in none of the documents, so finding it in a graph's text means
// that the file was read.
constexpr const char* kMarker = "MARKER-7f3a-SECRET";

// A listening socket on 127.0.0.1; any connection attempt is seen as a
// pending one.
class Listener {
public:
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port makes bind choose a free one, which getsockname then reports into the
        // same structure.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is set only when every step succeeded; otherwise it stays 0, which the test
        // takes as failure to listen.
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::listen(m_fd, 16) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Port() const { return m_port; }
    bool Contacted() const
    {
        // A timeout of 0 makes this a look, not a wait. A listening socket turns readable when a
        // connection is pending, and since nothing here accepts it, it is still there to be seen
        // after the parser has returned.
        pollfd p { m_fd, POLLIN, 0 };
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

std::string WriteFile(const std::string& name, const std::string& text)
{
    // TMPDIR must be set, because a std::string cannot be made from a null pointer. An existing
    // file of the same name is overwritten, as lesson.rdf is for each document.
    const std::string path = std::string(std::getenv("TMPDIR")) + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

std::string Everything(Graph& graph)
{
    // Format 1 writes the literals out as text that can be searched.
    const StringBuffer text = graph.Serialize(1, Voxtal::Namespaces::Defaults);
    std::string out;
    text.toUTF8String(out);
    return out;
}

TEST(RDFGraphSafetyTest, NoFileOrAddressIsRead)
{
    Listener listener;
    ASSERT_GT(listener.Port(), 0);
    const std::string marker = WriteFile("marker.txt", kMarker);
    const std::string http = "http://127.0.0.1:" + std::to_string(listener.Port());
    // The brackets frame whatever &ext; expands to, so the last check can look for "[inside]" as a
    // whole.
    const std::string body
        = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
          "xmlns:dc='http://purl.org/dc/elements/1.1/'>"
          "<rdf:Description rdf:about='urn:s'><dc:title>[&ext;]</dc:title></rdf:Description></rdf:RDF>";
    // The outside resource is named as a file URL, a plain path, a relative name, an HTTP address,
    // an external DTD and a parameter entity. Where the DTD part names only a parameter entity,
    // ext itself is defined inside the document.
    const std::string documents[] = {
        "<!DOCTYPE rdf:RDF [<!ENTITY ext SYSTEM 'file://" + marker + "'>]>" + body,
        "<!DOCTYPE rdf:RDF [<!ENTITY ext SYSTEM '" + marker + "'>]>" + body,
        "<!DOCTYPE rdf:RDF [<!ENTITY ext SYSTEM 'marker.txt'>]>" + body,
        "<!DOCTYPE rdf:RDF [<!ENTITY ext SYSTEM '" + http + "/entity'>]>" + body,
        "<!DOCTYPE rdf:RDF SYSTEM '" + http + "/dtd'>" + body,
        "<!DOCTYPE rdf:RDF [<!ENTITY % p SYSTEM '" + http + "/param'> %p; <!ENTITY ext 'x'>]>" + body,
        "<!DOCTYPE rdf:RDF [<!ENTITY % p SYSTEM 'file://" + marker + "'> %p; <!ENTITY ext 'x'>]>" + body,
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document.substr(0, 90));
        Graph graph;
        Voxtal::ByteBuffer bytes;
        bytes = document.c_str();
        // The answer is not checked: refusing the document and reading it without the outside text
        // are both accepted. What counts is that neither the marker nor a connection turns up.
        graph.Add(bytes);
        EXPECT_EQ(Everything(graph).find(kMarker), std::string::npos);

        // From a file beside the marker, so relative names reach it too.
        const std::string path = WriteFile("lesson.rdf", document);
        const boost::shared_ptr<Graph> read = Graph::FromFile(Voxtal::UTF8to16(path.c_str(), 0, -1), 0);
        if (read) {
            EXPECT_EQ(Everything(*read).find(kMarker), std::string::npos);
        }
        EXPECT_FALSE(listener.Contacted());
    }
    // Entities of the document itself still work, within bounds.
    std::string laughs = "<!ENTITY a0 'lollollollollollollollollollol'>";
    // Each level refers ten times to the one below, so a1 stands for 10 copies of a0 and a9 for
    // 1,000,000,000.
    for (int i = 1; i < 10; ++i) {
        std::string ten;
        for (int j = 0; j < 10; ++j)
            ten += "&a" + std::to_string(i - 1) + ";";
        laughs += "<!ENTITY a" + std::to_string(i) + " '" + ten + "'>";
    }
    std::string expanding = "<!DOCTYPE rdf:RDF [" + laughs + "<!ENTITY ext '&a9;'>]>" + body;
    Graph bomb;
    Voxtal::ByteBuffer bombBytes;
    bombBytes = expanding.c_str();
    // The document is well formed, so it is the size of the expansion that has to make Add answer
    // false.
    EXPECT_FALSE(bomb.Add(bombBytes));

    Graph graph;
    Voxtal::ByteBuffer bytes;
    bytes = ("<!DOCTYPE rdf:RDF [<!ENTITY ext 'inside'>]>" + body).c_str();
    // A small internal entity has to be expanded, so turning entities off altogether would fail
    // here.
    ASSERT_TRUE(graph.Add(bytes));
    EXPECT_NE(Everything(graph).find("[inside]"), std::string::npos);
}

} // namespace
