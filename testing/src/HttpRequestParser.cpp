/*
 * Turns the front of a connection's buffer into a request record, or into the error status to
 * answer with. Nothing is remembered between calls: while a request is incomplete, the caller has
 * to add what arrives and parse again from the first byte. The request line comes first, then
 * headers up to the blank line, and only then is the body length worked out.
 */
#include "HttpRequestParser.h"

#include <cstring>

namespace mosaiq::test {

namespace {

bool isTokenChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F)
        return false;
    return !std::strchr("\"(),/:;<=>?@[\\]{}", c);
}

bool isToken(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// Control characters other than tab never belong in a request line or header.
bool hasControl(const QByteArray& s)
{
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            return true;
    }
    return false;
}

QByteArray trimmed(const QByteArray& s)
{
    int from = 0;
    int to = s.size();
    while (from < to && (s[from] == ' ' || s[from] == '\t'))
        ++from;
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t'))
        --to;
    return s.mid(from, to - from);
}

// Takes digits only, so a sign or a list such as "5, 5" fails. The limit of 18 digits keeps v
// below 10^18, so the multiplication cannot overflow a qint64.
bool parseLength(const QByteArray& s, qint64& out)
{
    if (s.isEmpty() || s.size() > 18)
        return false;
    qint64 v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

HttpRequestParser::Result invalid(int status, const QByteArray& line)
{
    HttpRequestParser::Result r;
    r.state = HttpRequestParser::State::Invalid;
    r.errorStatus = status;
    r.request.requestLine = line.left(8192);
    return r;
}

} // namespace

HttpRequestParser::Result HttpRequestParser::parse(const QByteArray& buffer)
{
    Result result;
    HttpRequestRecord& req = result.request;
    int pos = 0;
    bool haveRequestLine = false;

    for (;;) {
        const int nl = buffer.indexOf('\n', pos);
        // Both cases count from the start of the buffer, so stray line ends and the request line
        // use up the limit too. Without the first case an endless line would stay Incomplete
        // forever.
        if (nl < 0 ? buffer.size() >= kMaxHeaderBytes : nl >= kMaxHeaderBytes)
            return invalid(431, haveRequestLine ? req.requestLine : buffer.mid(pos));
        if (nl < 0) {
            if (!haveRequestLine)
                req.requestLine = buffer.mid(pos).left(8192);
            return result; // Incomplete
        }
        QByteArray line = buffer.mid(pos, nl - pos);
        if (line.endsWith('\r'))
            line.chop(1);
        pos = nl + 1;

        if (!haveRequestLine) {
            if (line.isEmpty())
                continue; // stray line ends before a request are allowed
            req.requestLine = line;
            if (hasControl(line))
                return invalid(400, line);
            // split() keeps empty parts: two spaces in a row give four parts and a 400.
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty())
                return invalid(400, line);
            const QByteArray& v = parts[2];
            if (v.size() != 8 || !v.startsWith("HTTP/") || v[6] != '.' || v[5] < '0' || v[5] > '9'
                || v[7] < '0' || v[7] > '9')
                return invalid(400, line);
            if (v[5] != '1')
                return invalid(505, line);
            req.method = parts[0];
            req.target = parts[1];
            req.version = v;
            haveRequestLine = true;
            continue;
        }

        if (line.isEmpty())
            break; // end of the header section

        if (line[0] == ' ' || line[0] == '\t')
            return invalid(400, req.requestLine); // folded header lines are obsolete
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return invalid(400, req.requestLine);
        const QByteArray name = line.left(colon);
        const QByteArray value = trimmed(line.mid(colon + 1));
        // The name is not trimmed, so "Host : x" fails here for the space before its colon.
        if (!isToken(name) || hasControl(value))
            return invalid(400, req.requestLine);
        req.headers.append(qMakePair(name, value));
    }

    qint64 length = 0;
    bool haveLength = false;
    for (const auto& h : req.headers) {
        if (h.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
            Result r = invalid(501, req.requestLine);
            // invalid() keeps only the request line; the record is put back so that method, target
            // and headers stay readable.
            r.request = req;
            return r;
        }
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            qint64 v = 0;
            // Repeated lengths must agree: 5 and 5 pass, 5 and 6 give 400, since the end of the
            // body would be ambiguous.
            if (!parseLength(h.second, v) || (haveLength && v != length)) {
                Result r = invalid(400, req.requestLine);
                r.request = req;
                return r;
            }
            length = v;
            haveLength = true;
        }
    }
    // Tested before waiting for the body, so an oversized request is refused as soon as its
    // headers are in.
    if (length > kMaxBodyBytes) {
        Result r = invalid(413, req.requestLine);
        r.request = req;
        return r;
    }
    if (buffer.size() - pos < length)
        return result; // Incomplete: the body is still arriving

    req.body = buffer.mid(pos, int(length));
    result.state = State::Complete;
    // With "GET / HTTP/1.1", "Content-Length: 3" and CRLF line ends, pos is 16 + 19 + 2 = 37 and
    // consumed is 40; bytes from index 40 on belong to the next request.
    result.consumed = pos + length;
    return result;
}

} // namespace mosaiq::test
