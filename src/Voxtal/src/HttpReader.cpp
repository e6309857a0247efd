#include "Voxtal/HttpReader.h"
#include "ServerLogError.h"

#include "Voxtal/Body.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Content.h"
#include "Voxtal/MemoryMapException.h"
#include "Voxtal/Message.h"
#include "Voxtal/Server.h"
#include "Voxtal/Url.h"

#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Voxtal {

using States = Client::ParseData::States;

int seekcrlf(const ByteBuffer& buffer, int from, int end)
{
    end = std::min(end, *buffer.Length);
    if (from < 0 || from + 1 >= end)
        return -1;
    const unsigned char* data = buffer;
    const void* hit = data + from;
    for (int i = from; i + 1 < end; i = static_cast<const unsigned char*>(hit) - data + 1) {
        hit = std::memchr(data + i, '\r', static_cast<size_t>(end - 1 - i));
        if (!hit)
            return -1;
        const int at = static_cast<const unsigned char*>(hit) - data;
        if (data[at + 1] == '\n')
            return at;
    }
    return -1;
}

int seekboundary(const ByteBuffer& buffer, int from, const ByteBuffer& pattern)
{
    const int length = *buffer.Length, n = *pattern.Length;
    if (from < 0 || n < 1)
        return length;
    if (from + n >= length)
        return length;
    // glibc's search is linear in the bytes whatever the pattern: a byte by
    // byte compare took bytes times pattern length on a boundary the peer
    // chose long and near-matched throughout.
    const unsigned char* data = buffer;
    const void* hit = ::memmem(data + from, static_cast<size_t>(length - 1 - from),
        static_cast<const unsigned char*>(pattern), static_cast<size_t>(n));
    return hit ? static_cast<int>(static_cast<const unsigned char*>(hit) - data) : length;
}

namespace {

bool EqualsIgnoreCase(const StringBuffer& a, const char* b)
{
    const char16_t* s = a;
    size_t i = 0;
    for (; s[i] && b[i]; ++i) {
        char16_t c = s[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<unsigned char>(b[i]))
            return false;
    }
    return !s[i] && !b[i];
}

// The values of every field named name, ignoring ASCII case.
std::vector<StringBuffer> Values(const Header::Collection& headers, const char* name)
{
    std::vector<StringBuffer> values;
    for (int i = 0; i < *headers.Count; ++i)
        if (EqualsIgnoreCase(headers(i).Name, name))
            values.push_back(headers(i).Value);
    return values;
}

// Digits only: the value below 2^31, TooLong for 2^31 or more, -1 for
// anything that is not a number.
constexpr long long TooLong = -2;
long long ParseDigits(const char16_t* text)
{
    long long value = 0;
    bool tooLong = false;
    if (!text || !*text)
        return -1;
    for (; *text; ++text) {
        if (*text < u'0' || *text > u'9')
            return -1;
        if (!tooLong)
            value = value * 10 + (*text - u'0');
        tooLong = tooLong || value > 0x7fffffff;
    }
    return tooLong ? TooLong : value;
}

// A field name is a token: letters, digits and "!#$%&'*+-.^_`|~". So a blank
// before the colon, a folded line (which starts with one) and an empty name
// are refused, rather than read as a field nobody recognises.
bool IsToken(const unsigned char* text, int length)
{
    static const std::string marks = "!#$%&'*+-.^_`|~";
    if (length < 1)
        return false;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alphanumeric && (c == 0 || marks.find(static_cast<char>(c)) == std::string::npos))
            return false;
    }
    return true;
}

bool NameIs(const unsigned char* text, int length, const char* name)
{
    const int n = static_cast<int>(std::strlen(name));
    if (length != n)
        return false;
    for (int i = 0; i < n; ++i)
        if ((text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i]) != name[i])
            return false;
    return true;
}

// Fields a trailer may not add to those of the head: they would change how
// the message was framed, routed or is to be read after the fact.
bool ForbiddenInTrailer(const unsigned char* name, int length)
{
    static const char* const names[] = { "content-length", "transfer-encoding", "host", "connection",
        "content-type", "content-encoding", "content-range", "trailer", "te", "expect", "upgrade",
        "authorization", "cookie", "set-cookie", "cache-control" };
    for (const char* forbidden : names)
        if (NameIs(name, length, forbidden))
            return true;
    return false;
}

// The comma-separated elements of the values, trimmed, without parameters,
// in lower case; empty elements dropped.
std::vector<std::string> ListElements(const std::vector<StringBuffer>& values)
{
    std::vector<std::string> elements;
    for (const StringBuffer& value : values) {
        std::string text;
        value.toUTF8String(text);
        size_t at = 0;
        while (at <= text.size()) {
            size_t end = text.find(',', at);
            if (end == std::string::npos)
                end = text.size();
            std::string element = text.substr(at, end - at);
            const size_t semicolon = element.find(';');
            if (semicolon != std::string::npos)
                element.erase(semicolon);
            const size_t first = element.find_first_not_of(" \t");
            const size_t last = element.find_last_not_of(" \t");
            element = first == std::string::npos ? std::string() : element.substr(first, last - first + 1);
            for (char& c : element)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            if (!element.empty())
                elements.push_back(element);
            at = end + 1;
        }
    }
    return elements;
}

bool StartsWith(const unsigned char* data, int length, const char* prefix)
{
    const int n = static_cast<int>(std::strlen(prefix));
    return length >= n && std::memcmp(data, prefix, static_cast<size_t>(n)) == 0;
}

std::string Utf8(const StringBuffer& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

using serverlog::LogError;

bool IsMultipart(const Body& body)
{
    const StringBuffer type = body.Headers[u"Content-Type"];
    return std::char_traits<char16_t>::compare(type, u"multipart/", 10) == 0 && type.length() >= 10;
}

// Maps a new, open file of length bytes writable into content: the blocks
// are reserved first, so a full disk fails here rather than while bytes are
// stored. fd stays open.
bool MapNewFile(int fd, const std::string& name, int length, Content& content)
{
    const int reserved = ::posix_fallocate(fd, 0, length);
    if (reserved != 0) {
        LogError("download: " + name + ": " + std::strerror(reserved));
        return false;
    }
    try {
        content.Bytes.MemoryMap(fd, true, 0, length);
    } catch (const MemoryMapException& e) {
        LogError(std::string("download: ") + e.Subject() + ": " + e.Message());
        return false;
    }
    content.Length = length;
    return true;
}

// Written-back steps of a download that is synced at its end: the disk
// works while the rest arrives, so the sync waits only for the last step.
constexpr int kWritebackStep = 8 << 20;

// A new file for one part of a multipart body, under the name the part asks
// for, made free in folder and never through a link planted there.
int CreatePartFile(
    const StringBuffer& folder, const StringBuffer& disposition, const StringBuffer& type, std::string& name)
{
    const COrvanDirectoryPath directory(folder.CreateCAtlString());
    for (int attempt = 0; attempt < 4; ++attempt) {
        const StringBuffer suggested = MediaType::SuggestFileName(disposition, type, folder);
        if (suggested.isEmpty())
            break;
        name = Utf8(suggested);
        if (!directory.ContainsRealPath(COrvanFilePath(suggested.CreateCAtlString())))
            break;
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // Something the name check could not see sits there: a name of our own.
    name = Utf8(folder) + "/download-XXXXXX";
    return ::mkostemp(&name[0], O_CLOEXEC);
}

// The bytes of the header section a Part built from from .. end reads
// (Part's own rules: up to an empty line, a line without ":" or the end);
// -1 when it has more fields or bytes than a message's header section may.
int PartSectionBytes(const ByteBuffer& buffer, int from, int end)
{
    int fields = 0;
    int at = from;
    while (at < end) {
        const int crlf = seekcrlf(buffer, at, end);
        if (crlf < 0 || crlf == at
            || !std::memchr(
                static_cast<const unsigned char*>(buffer) + at, ':', static_cast<size_t>(crlf - at)))
            break;
        at = crlf + 2;
        if (++fields > HttpReader::MaxFields || at - from > HttpReader::MaxSection)
            return -1;
    }
    return at - from;
}

// What a body held in memory costs the budget for length bytes: a body
// sealed as text keeps a UTF-16 copy beside its bytes; a multipart body is
// never sealed (its parts are, and are leased apart).
long long BodyCost(const Body& body, long long length)
{
    return IsMultipart(body) ? length : 3 * length;
}

} // namespace

HttpReader::HttpReader(
    Client::ParseData& data, bool serverSide, int maxBody, const boost::shared_ptr<BodyBudget>& budget)
    : m_data(data)
    , m_serverSide(serverSide)
    , m_maxBody(maxBody)
    , m_budget(budget)
{
}

HttpReader::Result HttpReader::Refusal(long long bytes) const
{
    return bytes > m_budget->Limit() ? TooLarge : Unavailable;
}

HttpReader::Result HttpReader::Lease(Content& content, long long bytes)
{
    m_data.bodyLease.reset();
    if (!m_budget)
        return Wait;
    boost::shared_ptr<BodyBudget::Lease> lease = m_budget->Take(bytes);
    if (!lease)
        return Refusal(bytes);
    content.m_keep = lease;
    m_data.bodyLease = lease;
    return Wait;
}

HttpReader::Result HttpReader::GrowLease(long long capacity)
{
    if (!m_data.bodyLease)
        return Wait;
    const long long bytes = BodyCost(CurrentBody(), capacity);
    return m_data.bodyLease->Resize(std::max(bytes, m_data.bodyLease->Bytes())) ? Wait : Refusal(bytes);
}

Body& HttpReader::CurrentBody() const
{
    return *CurrentBodyPointer();
}

boost::shared_ptr<Body> HttpReader::CurrentBodyPointer() const
{
    const boost::shared_ptr<Message>& message = m_data.incoming.front();
    boost::shared_ptr<Body>& body
        = message->ReadyState == ReadyStates::Open && m_serverSide ? message->Request : message->Response;
    if (!body)
        body.reset(new Body);
    return body;
}

bool HttpReader::StartDownload(Message& message, Body& body, int length)
{
    std::string target = Utf8(message.DownloadPath);
    struct stat st;
    if (IsMultipart(body)) {
        // The folder of the parts; the whole body is kept in it too.
        if (::mkdir(target.c_str(), 0777) != 0 && errno != EEXIST) {
            LogError("download: " + target + ": " + std::strerror(errno));
            return false;
        }
        if (::stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            LogError("download: " + target + ": not a folder");
            return false;
        }
        target += "/_.download";
    }
    mode_t mode = 0600;
    const bool replaces = ::lstat(target.c_str(), &st) == 0;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            LogError("download: " + target + ": a folder is in the way");
            return false;
        }
        mode = st.st_mode & 0777;
    }
    // The old file stays until the new one is whole.
    std::string temp = target + ".XXXXXX.part";
    const int fd = ::mkostemps(&temp[0], 5, O_CLOEXEC);
    if (fd < 0) {
        LogError("download: " + target + ": " + std::strerror(errno));
        return false;
    }
    (void)::fchmod(fd, mode);
    body.Content.reset(new Content);
    if (!MapNewFile(fd, temp, length, *body.Content)) {
        ::close(fd);
        ::unlink(temp.c_str());
        body.Content.reset();
        return false;
    }
    m_data.downloadDescriptor = fd;
    m_data.downloadReplaces = replaces;
    m_data.downloadTemp = temp;
    m_data.downloadTarget = target;
    m_data.fixedContent = true;
    m_data.contentCapacity = length;
    return true;
}

bool HttpReader::FinishDownload()
{
    if (m_data.downloadTemp.empty())
        return true;
    // A file that takes the place of an older one is on disk first, so a
    // crash cannot leave an empty file where the old one was; a new name
    // risks nothing and is not waited for.
    if ((m_data.downloadReplaces && ::fdatasync(m_data.downloadDescriptor) != 0)
        || ::rename(m_data.downloadTemp.c_str(), m_data.downloadTarget.c_str()) != 0) {
        LogError("download: " + m_data.downloadTarget + ": " + std::strerror(errno));
        m_data.DiscardDownload();
        return false;
    }
    ::close(m_data.downloadDescriptor);
    m_data.downloadDescriptor = -1;
    m_data.downloadTemp.clear();
    m_data.downloadTarget.clear();
    return true;
}

bool HttpReader::WriteDownload(int position, const unsigned char* bytes, int count)
{
    const int fd = m_data.downloadDescriptor;
    for (int done = 0; done < count;) {
        const ssize_t n = ::pwrite(fd, bytes + done, static_cast<size_t>(count - done), position + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            LogError("download: " + m_data.downloadTemp + ": " + std::strerror(n < 0 ? errno : EIO));
            return false;
        }
        done += static_cast<int>(n);
    }
    const int from = position / kWritebackStep * kWritebackStep;
    const int to = (position + count) / kWritebackStep * kWritebackStep;
    if (m_data.downloadReplaces && to > from)
        (void)::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
    return true;
}

HttpReader::Result HttpReader::StartLine(int crlf)
{
    const unsigned char* line = static_cast<const unsigned char*>(m_data.input) + m_data.readPosition;
    const int length = crlf - m_data.readPosition;
    if (m_serverSide) {
        static const struct {
            const char* prefix;
            Methods::Enumeration method;
        } methods[] = { { "GET ", Methods::GET }, { "POST ", Methods::POST }, { "PUT ", Methods::PUT },
            { "DELETE ", Methods::DELETE }, { "OPTIONS ", Methods::OPTIONS } };
        for (const auto& m : methods) {
            const int prefix = static_cast<int>(std::strlen(m.prefix));
            if (!StartsWith(line, length, m.prefix) || length <= prefix + 9
                || std::memcmp(line + length - 9, " HTTP/1.1", 9) != 0)
                continue;
            // NUL and controls in the target are refused; CR LF cannot occur here.
            for (int i = prefix; i < length - 9; ++i)
                if (line[i] < 0x21 || line[i] == 0x7f)
                    return Violation;
            // Handlers are looked up by the decoded path, and decoding ends
            // text at a NUL: "/app%00x" would reach the handler of "/app".
            for (int i = prefix; i + 2 < length - 9 && line[i] != '?'; ++i)
                if (line[i] == '%' && line[i + 1] == '0' && line[i + 2] == '0')
                    return Violation;
            boost::shared_ptr<Message> message;
            message.swap(m_data.spare);
            // Taken by someone since it was kept: theirs now.
            if (message && message.use_count() == 1) {
                message->OpenCleared(m.method, UTF8to16(line, prefix, length - 9 - prefix));
            } else {
                message.reset(new Message);
                message->Open(m.method, UTF8to16(line, prefix, length - 9 - prefix));
            }
            m_data.hostFields = 0;
            m_data.incoming.push_back(message);
            m_data.state = States::ReadingHeaders;
            m_data.readPosition = crlf + 2;
            return Wait;
        }
        return Violation;
    }
    // A status line answers the oldest request sent; none outstanding is a
    // peer talking out of turn.
    if (m_data.incoming.empty() || length < 12 || !StartsWith(line, length, "HTTP/1.1 ") || line[9] < '1'
        || line[9] > '5' || line[10] < '0' || line[10] > '9' || line[11] < '0' || line[11] > '9')
        return Violation;
    Message& message = *m_data.incoming.front();
    if (!message.Response)
        message.Response.reset(new Body);
    message.Status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    message.StatusText = length > 13 ? UTF8to16(line, 13, length - 13) : StringBuffer(u"");
    m_data.state = States::ReadingHeaders;
    m_data.readPosition = crlf + 2;
    return Wait;
}

HttpReader::Result HttpReader::HeaderLine(int crlf)
{
    const unsigned char* line = static_cast<const unsigned char*>(m_data.input) + m_data.readPosition;
    const int length = crlf - m_data.readPosition;
    m_data.headerBytes += length + 2;
    if (++m_data.headerFields > MaxFields || m_data.headerBytes > MaxSection)
        return HeadersTooLarge;
    const void* colon = std::memchr(line, ':', static_cast<size_t>(length));
    // A NUL would cut the field short wherever it is used as C text.
    if (!colon || std::memchr(line, '\0', static_cast<size_t>(length)))
        return Violation;
    const int nameLength = static_cast<const unsigned char*>(colon) - line;
    if (!IsToken(line, nameLength))
        return Violation;
    int from = nameLength + 1, to = length;
    while (from < to && (line[from] == ' ' || line[from] == '\t'))
        ++from;
    while (to > from && (line[to - 1] == ' ' || line[to - 1] == '\t'))
        --to;
    m_data.readPosition = crlf + 2;
    if (m_data.lastChunkSeen) {
        if (ForbiddenInTrailer(line, nameLength))
            return Wait;
    } else if (m_serverSide && NameIs(line, nameLength, "host")) {
        // Counted before equal fields are merged: two Host fields name two
        // hosts, or one twice, and either way the request is not sound.
        ++m_data.hostFields;
    }
    // Decoded straight into the field that is kept: every request has a few.
    Header field;
    field.Name = UTF8to16(line, 0, nameLength);
    if (from < to)
        field.Value = UTF8to16(line, from, to - from);
    CurrentBody().Headers.AddAnother(std::move(field));
    return Wait;
}

bool HttpReader::Announce(const MessagePtr& message, const boost::shared_ptr<Part>& part, int length)
{
    if (m_events && m_events->headers)
        m_events->headers(message, part, length);
    // The lock was released: an Abort may have reset the connection.
    m_stopped = m_data.incoming.empty() || m_data.incoming.front() != message;
    return !m_stopped;
}

HttpReader::Result HttpReader::CheckCodings(const std::vector<StringBuffer>& values) const
{
    // Chunked must come last, and once: otherwise nothing says where the
    // body ends, and a peer could hide a second message in the first.
    const std::vector<std::string> codings = ListElements(values);
    if (codings.empty() || codings.back() != "chunked")
        return Violation;
    if (std::count(codings.begin(), codings.end(), std::string("chunked")) != 1)
        return Violation;
    // Codings before it (gzip, ...) are not undone here.
    if (codings.size() > 1)
        return m_serverSide ? NotImplemented : Violation;
    return Wait;
}

void HttpReader::Proceed(const MessagePtr& message, const Body& body)
{
    // Only when none of the body has come: a client that sent it anyway
    // needs no invitation.
    if (!m_serverSide || !m_events || !m_events->proceed || m_data.dataEnd > m_data.readPosition)
        return;
    for (const StringBuffer& value : Values(body.Headers, "expect"))
        if (EqualsIgnoreCase(value, "100-continue")) {
            m_events->proceed(message);
            return;
        }
}

HttpReader::Result HttpReader::EndOfSection()
{
    const MessagePtr message = m_data.incoming.front();
    Body& body = CurrentBody();
    const bool trailer = m_data.lastChunkSeen;
    m_data.headerFields = m_data.headerBytes = 0;
    if (!m_serverSide && !trailer && message->Status / 100 == 1 && message->Status != 101) {
        // An interim answer (100 Continue, 103 ...) is not the answer: its
        // fields go, and the real status line follows for the same request.
        body.Headers.Clear();
        message->Status = 0;
        m_data.state = States::Waiting;
        return Wait;
    }
    m_data.state = States::ReadingContent;
    bool close = false;
    for (const StringBuffer& value : Values(body.Headers, "connection"))
        close = close || EqualsIgnoreCase(value, "close");
    m_closeRequested = m_closeRequested || close;
    body.Cookies.Read(body.Headers);
    if (trailer) {
        // A chunked body is announced once, after its trailer, whole.
        Announce(message, CurrentBodyPointer(), m_data.contentReceived);
        return Wait;
    }
    // Exactly one Host: a request without one, or with two, could be meant
    // for another host than the one that answers it.
    if (m_serverSide && m_data.hostFields != 1)
        return Violation;
    m_data.contentReceived = 0;
    m_data.contentCapacity = 0;
    m_data.fixedContent = false;
    const std::vector<StringBuffer> codings = Values(body.Headers, "transfer-encoding");
    const std::vector<StringBuffer> lengths = Values(body.Headers, "content-length");
    // Both framings at once: which one the peer meant is anyone's guess, and
    // a body read by the other could carry a smuggled request.
    if (!codings.empty() && !lengths.empty())
        return Violation;
    const bool noBody
        = !m_serverSide && (message->Status == 204 || message->Status == 304 || message->Status == 101);
    if (!codings.empty()) {
        if (const Result r = CheckCodings(codings))
            return r;
        if (!noBody) {
            m_data.state = States::ReadingChunkSize;
            body.Content.reset(new Content);
            body.Content->Length = -1;
            // Leased as it grows, from nothing.
            if (const Result r = Lease(*body.Content, 0))
                return r;
            Proceed(message, body);
            return Wait;
        }
    }
    long long length = 0;
    for (const StringBuffer& value : lengths) {
        const long long v = ParseDigits(value);
        if (v == TooLong)
            return TooLarge;
        if (v < 0 || (&value != &lengths.front() && v != length))
            return Violation;
        length = v;
    }
    if (lengths.empty())
        length = message->Method == Methods::POST && m_serverSide ? -1 : 0;
    if (!m_serverSide && lengths.empty())
        length = -1; // a response without length ends with the connection
    if (noBody)
        length = 0;
    body.Content.reset();
    if (!Announce(message, CurrentBodyPointer(), static_cast<int>(length)))
        return Wait;
    Body& current = CurrentBody();
    if (current.Content) {
        // A slot's own content: read into it, never past its room.
        Content& content = *current.Content;
        const int room = *content.Bytes.Length;
        if (length > room)
            return TooLarge;
        content.Length = static_cast<int>(length);
        m_data.fixedContent = true;
        m_data.contentCapacity = room;
        if (length != 0)
            Proceed(message, current);
        return Wait;
    }
    if (length >= 1 && !message->DownloadPath.isEmpty())
        return StartDownload(*message, current, static_cast<int>(length)) ? Wait : Violation;
    if (length > m_maxBody)
        return TooLarge;
    if (length != 0) {
        current.Content.reset(new Content);
        current.Content->Length = static_cast<int>(length);
        // Before a byte of it is read, and before the peer is asked for it.
        if (const Result r = Lease(*current.Content, length > 0 ? BodyCost(current, length) : 0))
            return r;
        Proceed(message, current);
    }
    return Wait;
}

HttpReader::Result HttpReader::Store(int n)
{
    Content& content = *CurrentBody().Content;
    const long long need = static_cast<long long>(m_data.contentReceived) + n;
    if (m_data.fixedContent) {
        if (need > m_data.contentCapacity)
            return TooLarge;
    } else if (need > m_maxBody) {
        return TooLarge;
    } else if (need > m_data.contentCapacity) {
        // A known length gets its one block at once: its pages come zero
        // from the system and are taken only as bytes arrive. Otherwise
        // doubling keeps the copies linear in the body's size.
        long long capacity = std::max<long long>(need, std::max(8192, m_data.contentCapacity * 2));
        capacity = std::min<long long>(capacity, m_maxBody);
        if (content.Length > 0)
            capacity = content.Length;
        if (const Result r = GrowLease(capacity))
            return r;
        content.Bytes.Resize(static_cast<int>(capacity));
        m_data.contentCapacity = static_cast<int>(capacity);
    }
    if (m_data.downloadDescriptor >= 0) {
        if (!WriteDownload(m_data.contentReceived,
                static_cast<const unsigned char*>(m_data.input) + m_data.readPosition, n))
            return Violation;
    } else {
        content.Bytes.Write(m_data.contentReceived, m_data.input, m_data.readPosition, n, false);
    }
    m_data.contentReceived += n;
    m_data.readPosition += n;
    return Wait;
}

void HttpReader::Compact(bool full)
{
    const int end = m_data.dataEnd;
    if (m_data.readPosition == m_data.dataEnd) {
        m_data.readPosition = m_data.dataEnd = 0;
    } else if (m_data.readPosition > m_data.inputCapacity / 2 || (full && m_data.readPosition > 0)) {
        unsigned char* data = m_data.input;
        std::memmove(
            data, data + m_data.readPosition, static_cast<size_t>(m_data.dataEnd - m_data.readPosition));
        m_data.dataEnd -= m_data.readPosition;
        m_data.readPosition = 0;
    } else {
        return;
    }
    // Only what was written: clearing the whole buffer after every request
    // cost more than reading it.
    unsigned char* data = m_data.input;
    const int dirty = std::min(std::max(m_data.inputClean, end), *m_data.input.Length);
    if (dirty > m_data.dataEnd)
        std::memset(data + m_data.dataEnd, 0, static_cast<size_t>(dirty - m_data.dataEnd));
    m_data.inputClean = m_data.dataEnd;
}

HttpReader::Result HttpReader::CutParts(const MessagePtr& message, Body& body, const StringBuffer& type)
{
    // The delimiter is the boundary parameter, unquoted, up to the next ";".
    const char16_t* t = type;
    const char16_t* at = nullptr;
    for (const char16_t* p = t; *p && !at; ++p)
        if (std::char_traits<char16_t>::compare(p, u"boundary=", 9) == 0)
            at = p + 9;
    if (!at)
        return Wait;
    const char16_t* end = at;
    while (*end && *end != u';')
        ++end;
    while (end > at && (end[-1] == u' ' || end[-1] == u'\t'))
        --end;
    if (end - at >= 2 && *at == u'"' && end[-1] == u'"') {
        ++at;
        --end;
    }
    std::string d = "--";
    for (const char16_t* p = at; p < end; ++p) {
        if (*p > 0x7e || *p < 0x20)
            return Wait; // boundaries are plain ASCII
        d += static_cast<char>(*p);
    }
    // Only for those that read the parts: each costs far more than its bytes.
    if (m_events && m_events->parts && !m_events->parts(message))
        return Wait;
    const ByteBuffer delimiter(
        reinterpret_cast<const unsigned char*>(d.data()), 0, static_cast<int>(d.size()));
    // The whole body stays in its content; each part gets a copy of its own.
    const boost::shared_ptr<Content> whole = body.Content;
    const ByteBuffer& bytes = whole->Bytes;
    const int length = std::min(whole->Length, *bytes.Length);
    const int n = static_cast<int>(d.size());

    // Where the parts lie, and what they will cost, before any is made.
    struct Section {
        int from;
        int to;
    };
    std::vector<Section> sections;
    long long overhead = 0;
    long long copies = 0;
    int p = seekboundary(bytes, 0, delimiter);
    if (p >= length)
        return Wait;
    p += n + 2;
    while (p < length) {
        const int q = seekboundary(bytes, p, delimiter);
        if (q >= length)
            break; // a part without its closing delimiter is not a part
        if (p + 2 < q) {
            const int head = PartSectionBytes(bytes, p, q - 2);
            if (head < 0 || static_cast<int>(sections.size()) == MaxParts)
                return TooLarge;
            overhead += PartOverhead + head;
            copies += PartOverhead + 3LL * (q - 2 - p);
            sections.push_back(Section { p, q - 2 });
        }
        if (q + n + 3 < *bytes.Length && bytes[q + n] == '-' && bytes[q + n + 1] == '-')
            break;
        p = q + n + 2;
    }
    if ((bytes.IsMapped() ? 0 : length) + overhead > m_maxBody)
        return TooLarge;
    // Parts written to files hold little memory; the others are leased.
    boost::shared_ptr<BodyBudget::Lease> lease;
    if (m_budget && message->DownloadPath.isEmpty() && !sections.empty()) {
        lease = m_budget->Take(copies);
        if (!lease)
            return Refusal(copies);
    }

    for (const Section& section : sections) {
        int position = section.from;
        boost::shared_ptr<Part> part(new Part(bytes, position, section.to));
        const int size = section.to - position;
        body.Parts.Add(part);
        if (size <= 0)
            continue;
        if (!Announce(message, part, size))
            return Wait;
        bool inFile = false;
        if (part->Content) {
            Content& given = *part->Content;
            const bool mapped = given.Bytes.IsMapped();
            if (mapped && *given.Bytes.Length < size)
                return Violation;
            given.Bytes.Write(0, bytes, position, size, !mapped);
            given.Length = size;
        } else if (!message->DownloadPath.isEmpty()) {
            // Read through the const view: looking a field up must not add
            // it (and move the others).
            const Header::Collection& headers = part->Headers;
            std::string name;
            const int fd = CreatePartFile(
                message->DownloadPath, headers[u"Content-Disposition"], headers[u"Content-Type"], name);
            if (fd < 0) {
                LogError("download: " + Utf8(message->DownloadPath) + ": " + std::strerror(errno));
                return Violation;
            }
            part->Content.reset(new Content);
            const bool mapped = MapNewFile(fd, name, size, *part->Content);
            ::close(fd);
            if (!mapped) {
                ::unlink(name.c_str());
                part->Content.reset();
                return Violation;
            }
            part->Content->Bytes.Write(0, bytes, position, size, false);
            inFile = true;
        } else {
            part->Content.reset(new Content(static_cast<const unsigned char*>(bytes) + position, size));
            part->Content->m_keep = lease;
        }
        if (!part->Headers.Contains(u"Content-Type"))
            part->Headers[u"Content-Type"] = part->Content->GuessType();
        const StringBuffer partType = part->Headers[u"Content-Type"];
        // A part received into its file stays there, as a whole body does:
        // its text would take twice its size in memory.
        if (!inFile)
            part->Content->Sealed(partType);
        part->Type = MediaType(partType);
    }
    return Wait;
}

HttpReader::Result HttpReader::Read(bool final, const std::function<void(const MessagePtr&)>& complete)
{
    Events events;
    events.complete = complete;
    return Read(final, events);
}

HttpReader::Result HttpReader::Read(bool final, const Events& events)
{
    if (m_data.state == States::Refused)
        return Violation;
    m_events = &events;
    m_stopped = false;
    m_paused = false;
    const Result result = ReadItems(final);
    m_events = nullptr;
    if (m_stopped)
        return Wait;
    // Whatever state a refusal left half made stays unread.
    if (result != Wait)
        m_data.state = States::Refused;
    return result;
}

bool HttpReader::ReportProgress(const MessagePtr& message, int length)
{
    if (m_events->progress)
        m_events->progress(message, m_data.contentReceived, length);
    m_stopped = m_data.incoming.empty() || m_data.incoming.front() != message;
    return !m_stopped;
}

HttpReader::Result HttpReader::ReadItems(bool final)
{
    m_data.dataEnd = std::min(m_data.dataEnd, *m_data.input.Length);
    for (;;) {
        // Upgraded to a web socket: the rest are frames, not HTTP.
        if (m_data.upgraded)
            return Wait;
        const int waiting = m_data.dataEnd - m_data.readPosition;
        if (m_data.state == States::Waiting && waiting > 0 && m_events && m_events->full
            && m_events->full()) {
            // The answers already queued go out first; the bytes wait here.
            m_paused = true;
            Compact();
            return Wait;
        }
        switch (m_data.state) {
        case States::Waiting:
        case States::ReadingHeaders:
        case States::ReadingChunkSize:
        case States::ReadingChunkEnd: {
            const int crlf = seekcrlf(m_data.input, m_data.readPosition, m_data.dataEnd);
            if (crlf < 0) {
                // A line that can never fit: the buffer is full without CR LF.
                if (m_data.dataEnd - m_data.readPosition >= m_data.inputCapacity)
                    return m_data.state == States::ReadingHeaders ? HeadersTooLarge : Violation;
                Compact(m_data.dataEnd >= m_data.inputCapacity);
                return Wait;
            }
            // A CR or LF on its own inside a line: one peer would read it
            // as a line end, another not, and they would disagree on where
            // the message ends.
            {
                const unsigned char* line
                    = static_cast<const unsigned char*>(m_data.input) + m_data.readPosition;
                const size_t length = static_cast<size_t>(crlf - m_data.readPosition);
                if (std::memchr(line, '\r', length) || std::memchr(line, '\n', length))
                    return Violation;
            }
            Result r = Wait;
            if (m_data.state == States::Waiting) {
                r = StartLine(crlf);
            } else if (m_data.state == States::ReadingHeaders) {
                if (crlf == m_data.readPosition) {
                    m_data.readPosition = crlf + 2;
                    r = EndOfSection();
                } else {
                    r = HeaderLine(crlf);
                }
            } else if (m_data.state == States::ReadingChunkEnd) {
                if (crlf != m_data.readPosition)
                    return Violation;
                m_data.readPosition = crlf + 2;
                m_data.state = States::ReadingChunkSize;
            } else {
                const unsigned char* line
                    = static_cast<const unsigned char*>(m_data.input) + m_data.readPosition;
                const int length = crlf - m_data.readPosition;
                long long size = 0;
                int digits = 0;
                for (; digits < length && std::isxdigit(line[digits]); ++digits) {
                    if (digits == MaxChunkDigits)
                        return Violation;
                    const unsigned char c = line[digits];
                    size = size * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
                }
                if (digits == 0
                    || (digits < length && line[digits] != ';' && line[digits] != ' '
                        && line[digits] != '\t'))
                    return Violation;
                m_data.readPosition = crlf + 2;
                if (size == 0) {
                    Content& content = *CurrentBody().Content;
                    content.Length = m_data.contentReceived;
                    content.Bytes.Resize(m_data.contentReceived);
                    m_data.lastChunkSeen = true;
                    m_data.state = States::ReadingHeaders;
                } else {
                    if (size + m_data.contentReceived > m_maxBody)
                        return TooLarge;
                    m_data.chunkRemaining = static_cast<int>(size);
                    m_data.state = States::ReadingChunk;
                }
            }
            if (r != Wait || m_stopped)
                return r;
            continue;
        }
        case States::ReadingChunk: {
            if (m_data.chunkRemaining == 0) {
                m_data.state = States::ReadingChunkEnd;
                continue;
            }
            if (waiting == 0) {
                Compact();
                return Wait;
            }
            const int n = std::min(waiting, m_data.chunkRemaining);
            if (!ReportProgress(m_data.incoming.front(), -1))
                return Wait;
            if (const Result r = Store(n))
                return r;
            m_data.chunkRemaining -= n;
            continue;
        }
        case States::ReadingContent: {
            const MessagePtr message = m_data.incoming.front();
            Content* content = CurrentBody().Content.get();
            bool done = !content || content->Length == 0 || m_data.lastChunkSeen;
            if (!done && content->Length > 0) {
                if (m_data.contentReceived == content->Length) {
                    done = true;
                } else if (waiting == 0) {
                    Compact();
                    return Wait;
                } else {
                    if (!ReportProgress(message, content->Length))
                        return Wait;
                    if (const Result r = Store(std::min(waiting, content->Length - m_data.contentReceived)))
                        return r;
                    continue;
                }
            } else if (!done) {
                if (waiting > 0) {
                    if (!ReportProgress(message, -1))
                        return Wait;
                    if (const Result r = Store(waiting))
                        return r;
                    continue;
                }
                if (!final) {
                    Compact();
                    return Wait;
                }
                content->Length = m_data.contentReceived;
                if (!content->Bytes.IsMapped())
                    content->Bytes.Resize(m_data.contentReceived);
                done = true;
            }
            if (content && content->Length != 0 && !ReportProgress(message, content->Length))
                return Wait;
            if (content && content->Length > 0 && !m_data.fixedContent && !message->DownloadPath.isEmpty()) {
                // A body of unknown length was gathered in memory; its file
                // is written whole now.
                const boost::shared_ptr<Content> received = CurrentBody().Content;
                if (!StartDownload(*message, CurrentBody(), received->Length)
                    || !WriteDownload(0, received->Bytes, received->Length))
                    return Violation;
            }
            if (!FinishDownload())
                return Violation;
            Body& body = CurrentBody();
            content = body.Content.get();
            m_data.fixedContent = false;
            if (content && content->Length > 0 && !content->IsSealed()) {
                if (!body.Headers.Contains(u"Content-Type"))
                    body.Headers[u"Content-Type"] = content->GuessType();
                const StringBuffer type = body.Headers[u"Content-Type"];
                if (!IsMultipart(body) && content->Bytes.IsMapped() && !message->DownloadPath.isEmpty()) {
                    // A body received into its file stays there: decoding it
                    // as text would put twice its size in memory.
                    body.Type = MediaType(type);
                } else if (!IsMultipart(body)) {
                    content->Sealed(type);
                    body.Type = MediaType(type);
                } else if (const Result r = CutParts(message, body, type)) {
                    return r;
                }
                if (m_stopped)
                    return Wait;
            }
            m_data.incoming.pop_front();
            // The content holds its lease from here on.
            m_data.bodyLease.reset();
            m_data.state = States::Waiting;
            m_data.lastChunkSeen = false;
            m_data.contentReceived = m_data.contentCapacity = m_data.chunkRemaining = 0;
            if (m_events->complete)
                m_events->complete(message);
            // Answered and let go by the handler, the writer and every slot:
            // emptied now, so a large answer is not held while the
            // connection idles, and kept for the next request.
            if (m_serverSide && message.use_count() == 1 && message->ClearForReuse())
                m_data.spare = message;
            continue;
        }
        default:
            return Violation;
        }
    }
}

} // namespace Voxtal
