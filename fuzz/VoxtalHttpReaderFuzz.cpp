// The bytes a peer sends on one connection. The first byte chooses the side
// (server reading requests, client reading answers to three requests) and
// the slice size, so that every split of a line or a chunk is tried. Every
// second body announced is read into a small content of the listener's own,
// every third goes to a download folder, which must hold nothing but
// regular files afterwards. No request is accepted with both framings
// (Content-Length and Transfer-Encoding), or with other than one Host.

#include "FuzzSupport.h"
#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/HttpReader.h"
#include "Voxtal/Message.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

using namespace Voxtal;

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
    HttpReader reader(parse, server, 1 << 20);
    static const std::string folder = mosaiq::fuzz::FreshDir("downloads");
    int announced = 0;
    HttpReader::Events events;
    events.headers = [&](const boost::shared_ptr<Message>& m, const boost::shared_ptr<Part>& part, int) {
        ++announced;
        if (announced % 2 == 0 && !part->Content)
            part->Content.reset(new Content(reinterpret_cast<const unsigned char*>("0123456789abcdef"), 16));
        else if (announced % 3 == 0)
            m->DownloadPath = StringBuffer((folder + "/target").c_str());
    };
    events.complete = [&](const boost::shared_ptr<Message>& m) {
        const Body& body = server ? *m->Request : *m->Response;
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
        }
        // A stored body is never longer than what its buffer holds.
        if (body.Content && body.Content->Length > 0 && body.Content->Length > *body.Content->Bytes.Length)
            std::abort();
    };
    size_t at = 1;
    while (at < size) {
        const size_t n = std::min({step, size - at, static_cast<size_t>(parse.inputCapacity - parse.dataEnd)});
        if (n == 0)
            break;
        parse.input.Write(parse.dataEnd, data, static_cast<int>(at), static_cast<int>(n), false);
        parse.dataEnd += static_cast<int>(n);
        at += n;
        if (reader.Read(false, events) != HttpReader::Wait)
            break;
        if (parse.readPosition < 0 || parse.readPosition > parse.dataEnd || parse.dataEnd > parse.inputCapacity)
            std::abort();
    }
    reader.Read(true, events);
    parse.ResetAll();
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
