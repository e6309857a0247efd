// The SMTP side of the helpers: the dialogue runs step by step so that a
// refusal at any step is reported instead of taken for success.

#include "SmtpReply.h"
#include "Voxtal/Address.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Formatting.h"
#include "Voxtal/Helpers.h"
#include "Voxtal/TextUtilities.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace Voxtal::Helpers {

namespace {

// Shared by all calls and atomic, so they can be set while another thread is sending.
// EmailFileAsAttachment loads each once per mail.
std::atomic<int> g_port { 25 };
std::atomic<int> g_deadlineMs { 60000 };

using Clock = std::chrono::steady_clock;

// Null and empty text both give an empty string; for the attachment path that means "send without
// attachment".
std::string Utf8(const char16_t* text)
{
    if (!text || !*text)
        return {};
    ByteBuffer bytes = UTF16to8(text);
    return std::string(static_cast<const char*>(bytes), *bytes.Length);
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Owns one socket and closes it on destruction. Open comes first, then Send and Reply in turn. The
// deadline is a fixed point in time shared by every wait, so a server that answers each step
// slowly cannot stretch the whole dialogue beyond it.
class Connection {
public:
    explicit Connection(Clock::time_point deadline)
        : m_deadline(deadline)
    {
    }
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Resolves to IPv4 and tries the first address found, without going on to others. After a
    // failure the destructor still closes a socket that was made.
    bool Open(const std::string& host, int port)
    {
        addrinfo hints {};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
            return false;
        // Copied out because freeaddrinfo releases the list it points into.
        sockaddr_in to = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
        ::freeaddrinfo(found);
        to.sin_port = htons(static_cast<uint16_t>(port));
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0)
            return false;
        // The socket is non-blocking, so connect normally reports EINPROGRESS. Becoming writable
        // only means the attempt has ended; SO_ERROR then says whether it succeeded.
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            if (errno != EINPROGRESS || !Wait(POLLOUT))
                return false;
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
                return false;
        }
        return true;
    }

    bool Send(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            if (!Wait(POLLOUT))
                return false;
            // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
            // into an error return instead of a SIGPIPE that could end the process.
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // The code of the next complete reply (its last line has a space or
    // nothing after the code), or -1 when the server closes or goes silent.
    int Reply()
    {
        for (;;) {
            // Looks in the bytes already held before waiting, since one recv can bring more than
            // one reply and the server may then send nothing further.
            const int code = TakeSmtpReply(m_in);
            if (code != 0)
                return code;
            if (!Wait(POLLIN))
                return -1;
            char area[10000];
            const ssize_t n = ::recv(m_fd, area, sizeof area - 1, 0);
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (n <= 0)
                return -1;
            m_in.append(area, static_cast<size_t>(n));
        }
    }

private:
    bool Wait(short events)
    {
        for (;;) {
            // Worked out again on each pass, so an interrupted poll resumes with the time that
            // remains. The check below also keeps a negative value from poll, which would take it
            // as "wait forever".
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p { m_fd, events, 0 };
            const int r = ::poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            if (p.revents & events)
                return true;
            return false;
        }
    }

    int m_fd = -1;
    Clock::time_point m_deadline;
    // Received bytes not yet taken as a reply; a partial line stays here until the rest arrives.
    std::string m_in;
};

// A line holding a single dot ends the mail in SMTP, so a dot at the start of a line is doubled
// and the receiver removes one: ".\r\nHi" is sent as "..\r\nHi". The first character counts as a
// line start too.
std::string DotStuffed(const std::string& body)
{
    std::string out;
    out.reserve(body.size() + 16);
    bool lineStart = true;
    for (char c : body) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

// Accepts both separators, so "/tmp/a.pdf" and "C:\tmp\a.pdf" both give "a.pdf".
std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name goes between double quotes in a header, where an unescaped quote would end it early:
// a"b becomes a\"b.
std::string QuotedFileName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

// Returns the code of the first finished reply and removes it from buffer, 0 when more bytes are
// needed, or -1 for a bad or oversized one. With "250-one\r\n250 two\r\n354 go" it skips the
// "250-" line, returns 250 and leaves "354 go".
int TakeSmtpReply(std::string& buffer)
{
    size_t start = 0;
    for (size_t end; (end = buffer.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string_view line(buffer.data() + start, end - start);
        if (line.size() >= 3 && (line.size() == 3 || line[3] == ' ')) {
            // A copy, because line points into buffer and the erase below moves those bytes.
            const std::string digits(line.substr(0, 3));
            buffer.erase(0, end + 2);
            if (digits.find_first_not_of("0123456789") != std::string::npos)
                return -1;
            // "000" is no reply code either, and 0 means "more needed".
            const int code = std::stoi(digits);
            return code > 0 ? code : -1;
        }
    }
    // No final line yet. The size cap stops a server that keeps sending continuation lines from
    // growing the buffer without end.
    return buffer.size() > kMaxSmtpReply ? -1 : 0;
}

void SetMailServerForTesting(int port, int deadlineMilliseconds)
{
    g_port = port;
    g_deadlineMs = deadlineMilliseconds;
}

// Checks the header values, builds the whole message, and only then connects, so refused input
// causes no network traffic. True means the server answered the message itself with an accepting
// code.
bool EmailFileAsAttachment(const char16_t* server, const char16_t* fromAddress, const char16_t* fromName,
    const char16_t* toAddress, const char16_t* toName, const char16_t* subject, const char16_t* body,
    const char16_t* attachmentPath, const char16_t* attachmentType)
{
    const std::string from = Utf8(fromAddress), to = Utf8(toAddress);
    const std::string fromN = Utf8(fromName), toN = Utf8(toName), subj = Utf8(subject);
    const std::string type = Utf8(attachmentType), path = Utf8(attachmentPath);
    const std::string name = FileName(path);
    // A line break in a header value would let the caller's text add
    // headers or SMTP commands.
    for (const std::string* value : { &from, &to, &fromN, &toN, &subj, &type, &name })
        if (HasLineBreak(*value))
            return false;

    const bool attach = !path.empty();
    std::string encoded, boundary;
    if (attach) {
        const ByteBuffer content = BytesFromFile(attachmentPath);
        encoded = Utf8(Encode64(content, 0, -1, 998));
        boundary = Utf8(NewId(u""));
    }

    std::string message;
    message.reserve(Utf8(body).size() + encoded.size() + 1024);
    message += "MIME-Version: 1.0\r\n";
    message += attach ? "Content-Type: multipart/mixed; boundary=" + boundary : "Content-Type: text/plain";
    message += "\r\nSubject: " + subj + "\r\nFrom: " + fromN + " <" + from + ">\r\nTo: " + toN + " <" + to
        + ">\r\nDate: " + Utf8(CurrentTimestamp(0, 5));
    message += attach ? "\r\n\r\n--" + boundary + "\r\nContent-Type: text/plain\r\n\r\n" : "\r\n\r\n";
    // Only the body is stuffed: the lines around it start with fixed text or base64, whose
    // alphabet has no dot.
    message += DotStuffed(Utf8(body));
    if (attach) {
        message += "\r\n--" + boundary + "\r\nContent-Type: " + type
            + "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\""
            + QuotedFileName(name) + "\"\r\n\r\n" + encoded + "\r\n--" + boundary + "--\r\n";
    } else {
        message += "\r\n";
    }
    // Both branches above end in a line break, so this dot stands alone on its line: the body "Hi"
    // ends as "Hi\r\n.\r\n".
    message += ".\r\n";

    // The clock starts here, after the attachment has been read and encoded, so that work does not
    // use up the time for the dialogue.
    Connection link(Clock::now() + std::chrono::milliseconds(g_deadlineMs.load()));
    if (!link.Open(Utf8(server), g_port))
        return false;
    const Address local(u"localhost");
    // Each command goes out only after the previous reply was accepted. The first is empty because
    // the server speaks first, with its 220 greeting; 354 invites the message.
    const struct Step {
        std::string command;
        int expected;
    } steps[] = {
        { "", 220 },
        { "HELO " + Utf8(local) + "\r\n", 250 },
        { "MAIL FROM:<" + from + ">\r\n", 250 },
        { "RCPT TO:<" + to + ">\r\n", 250 },
        { "DATA\r\n", 354 },
        { message, 250 },
    };
    for (const Step& step : steps) {
        if (!step.command.empty() && !link.Send(step.command))
            return false;
        const int code = link.Reply();
        // 251: the server forwards the mail, which is still acceptance.
        if (code != step.expected && !(step.expected == 250 && code == 251))
            return false;
    }
    // The mail is already accepted, so a failed QUIT does not change the result and its reply is
    // not awaited.
    link.Send("QUIT\r\n");
    return true;
}

} // namespace Voxtal::Helpers
