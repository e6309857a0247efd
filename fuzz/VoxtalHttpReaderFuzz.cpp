// The bytes a peer sends on one connection. The first byte chooses the side
// (server reading requests, client reading answers to three requests) and
// the slice size, so that every split of a line or a chunk is tried. Every
// second body announced is read into a small content of the listener's own,
// every third goes to a download folder, which must hold nothing but
// regular files afterwards. No request is accepted with both framings
// (Content-Length and Transfer-Encoding), or with other than one Host.
// The header fields of every message read, and a few of raw UTF-16 units
// from the input, go out again as an answer's header block: it is either
// refused, when a field holds CR, LF, NUL or a lone surrogate, or exactly
// the fields in UTF-8, and the fields read come back the same. A request's
// Url, parsed into the message of the request before, equals a new parse.
// A server's bodies lease a budget of a size the last byte chooses; what
// they hold never passes it and is all given back once the connection is
// reset. Every other multipart body is left whole; none has more than
// MaxParts parts.

#include "FuzzSupport.h"
#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/Enumerations.h"
#include "Voxtal/HttpReader.h"
#include "Voxtal/HttpWriter.h"
#include "Voxtal/Message.h"
#include "Voxtal/Url.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

using namespace Voxtal;

namespace {

// The text as UTF-8, encoded here; false when it cannot go out in a header
// block: CR, LF, NUL or a lone surrogate.
bool VoxtalHttpReaderFuzzUtf8(const StringBuffer& text, std::string& out)
{
    const char16_t* p = text.getBuffer();
    const int n = p ? text.length() : 0;
    for (int i = 0; i < n; ++i) {
        uint32_t c = p[i];
        if (c == u'\r' || c == u'\n' || c == 0)
            return false;
        if (c >= 0xd800 && c <= 0xdfff) {
            if (c >= 0xdc00 || i + 1 >= n || p[i + 1] < 0xdc00 || p[i + 1] > 0xdfff)
                return false;
            c = 0x10000 + ((c - 0xd800) << 10) + (p[i + 1] - 0xdc00u);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return true;
}

// The fields as an answer's header block through the writer: refused
// exactly when a field cannot go out, otherwise exactly the fields. With
// readBack, the block read as an answer gives the same fields again.
void VoxtalHttpReaderFuzzAnswer(const Header::Collection& fields, bool readBack)
{
    Message answer;
    answer.Response.reset(new Body);
    answer.Response->Headers = fields;
    answer.Status = 200;
    answer.StatusText = u"OK";
    answer.ReadyState = ReadyStates::Loaded;
    std::string expected = "HTTP/1.1 200 OK\r\n";
    bool sound = true;
    for (int i = 0; i < *fields.Count && sound; ++i) {
        sound = VoxtalHttpReaderFuzzUtf8(fields(i).Name, expected);
        expected += ": ";
        sound = sound && VoxtalHttpReaderFuzzUtf8(fields(i).Value, expected);
        expected += "\r\n";
    }
    expected += "\r\n";
    const ByteBuffer head = HttpWriter::Head(answer);
    const std::string written(static_cast<const char*>(head), static_cast<size_t>(std::max(*head.Length, 0)));
    if (!sound) {
        FUZZ_CHECK(written.empty());
        return;
    }
    FUZZ_CHECK(written == expected);
    if (!readBack || written.size() > 16384)
        return;
    Client::ParseData parse;
    boost::shared_ptr<Message> m(new Message);
    m->Open(Methods::GET, u"http://127.0.0.1/");
    m->ReadyState = ReadyStates::Sent;
    parse.incoming.push_back(m);
    HttpReader reader(parse, false, 1 << 20);
    parse.input.Write(
        0, reinterpret_cast<const unsigned char*>(written.data()), 0, static_cast<int>(written.size()), true);
    parse.dataEnd = static_cast<int>(written.size());
    reader.Read(false, HttpReader::Events());
    FUZZ_CHECK(m->Response);
    const Header::Collection& back = m->Response->Headers;
    FUZZ_CHECK(*back.Count == *fields.Count);
    for (int i = 0; i < *back.Count; ++i)
        FUZZ_CHECK(back(i) == fields(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    const bool server = (data[0] & 1) != 0;
    const size_t step = 1 + (data[0] >> 1);
    Client::ParseData parse;
    if (!server)
        for (int i = 0; i < 3; ++i) {
            boost::shared_ptr<Message> m(new Message);
            m->Open(Methods::GET, u"http://127.0.0.1/");
            m->ReadyState = ReadyStates::Sent;
            parse.incoming.push_back(m);
        }
    // Raw units as fields of arbitrary content, across the writer's blocks.
    {
        std::u16string raw(std::min<size_t>((size - 1) / 2, 96), u' ');
        if (!raw.empty())
            std::memcpy(&raw[0], data + 1, 2 * raw.size());
        const size_t cut = raw.size() / 3;
        const StringBuffer name(raw.data(), static_cast<int>(cut));
        const StringBuffer value(raw.data() + cut, static_cast<int>(raw.size() - cut));
        Header::Collection fields;
        fields.AddAnother(Header(u"X-Orvan", u"lesson"));
        fields.AddAnother(Header(u"Content-Language", value));
        fields.AddAnother(Header(name, value));
        VoxtalHttpReaderFuzzAnswer(fields, false);
    }
    boost::shared_ptr<BodyBudget> budget;
    if (server)
        budget.reset(new BodyBudget(1024LL << (data[size - 1] % 12)));
    HttpReader reader(parse, server, 1 << 20, budget);
    static const std::string folder = mosaiq::fuzz::FreshDir("downloads");
    int announced = 0;
    int asked = 0;
    bool cut = true;
    HttpReader::Events events;
    events.parts = [&](const boost::shared_ptr<Message>&) { return cut = ++asked % 2 == 1; };
    events.headers = [&](const boost::shared_ptr<Message>& m, const boost::shared_ptr<Part>& part, int) {
        ++announced;
        if (announced % 2 == 0 && !part->Content)
            part->Content.reset(new Content(reinterpret_cast<const unsigned char*>("0123456789abcdef"), 16));
        else if (announced % 3 == 0)
            m->DownloadPath = StringBuffer((folder + "/target").c_str());
    };
    events.complete = [&](const boost::shared_ptr<Message>& m) {
        const Body& body = server ? *m->Request : *m->Response;
        VoxtalHttpReaderFuzzAnswer(body.Headers, true);
        if (server) {
            int lengths = 0, codings = 0, hosts = 0;
            for (int i = 0; i < *body.Headers.Count; ++i) {
                const StringBuffer& name = body.Headers(i).Name;
                lengths += name.caseCompare(u"Content-Length", 0) == 0;
                codings += name.caseCompare(u"Transfer-Encoding", 0) == 0;
                hosts += name.caseCompare(u"Host", 0) == 0;
            }
            if ((lengths > 0 && codings > 0) || hosts != 1)
                std::abort();
            // A request read into the message of the one before keeps
            // nothing of that one's target: its Url is a new parse of its own.
            if (m->Url) {
                const Url& url = *m->Url;
                const Url fresh(*url.Text);
                bool same = *url.Text == *fresh.Text && *url.Scheme == *fresh.Scheme
                    && *url.HasScheme == *fresh.HasScheme && *url.HostName == *fresh.HostName
                    && *url.HasHost == *fresh.HasHost && *url.Port == *fresh.Port
                    && *url.HasPort == *fresh.HasPort && *url.Path == *fresh.Path
                    && *url.Resource == *fresh.Resource && *url.Fragment == *fresh.Fragment
                    && *url.Query->Count == *fresh.Query->Count;
                for (int i = 0; same && i < *url.Query->Count; ++i)
                    same = (*url.Query)(i) == (*fresh.Query)(i);
                if (!same)
                    std::abort();
            }
        }
        // A stored body is never longer than what its buffer holds.
        if (body.Content && body.Content->Length > 0 && body.Content->Length > *body.Content->Bytes.Length)
            std::abort();
        FUZZ_CHECK(*body.Parts.Count <= HttpReader::MaxParts);
        FUZZ_CHECK(cut || *body.Parts.Count == 0);
        cut = true;
        FUZZ_CHECK(!budget || budget->Held() <= budget->Limit());
    };
    size_t at = 1;
    while (at < size) {
        const size_t n
            = std::min({ step, size - at, static_cast<size_t>(parse.inputCapacity - parse.dataEnd) });
        if (n == 0)
            break;
        parse.input.Write(parse.dataEnd, data, static_cast<int>(at), static_cast<int>(n), false);
        parse.dataEnd += static_cast<int>(n);
        at += n;
        if (reader.Read(false, events) != HttpReader::Wait)
            break;
        if (parse.readPosition < 0 || parse.readPosition > parse.dataEnd
            || parse.dataEnd > parse.inputCapacity)
            std::abort();
    }
    reader.Read(true, events);
    parse.ResetAll();
    FUZZ_CHECK(!budget || budget->Held() == 0);
    // Downloads stay in their folder: files only, no link, no sub-folder
    // but the one a multipart body asks for.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat st;
            if (::lstat((folder + "/" + name).c_str(), &st) != 0 || S_ISLNK(st.st_mode))
                std::abort();
        }
        ::closedir(dir);
    }
    mosaiq::fuzz::Remove(folder + "/target");
    return 0;
}
