#include "Voxtal/HttpDispatch.h"

#include "Voxtal/Body.h"
#include "Voxtal/Content.h"
#include "Voxtal/Enumerations.h"
#include "Voxtal/Message.h"

#include <string>

namespace Voxtal {

namespace {

// The decimal digits of a length, made directly in UTF-16.
StringBuffer HttpDispatchDecimal(long long value)
{
    char16_t digits[24];
    int at = 24;
    unsigned long long rest = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        digits[--at] = static_cast<char16_t>(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0)
        digits[--at] = u'-';
    return StringBuffer(digits + at, 24 - at);
}

} // namespace

StringBuffer HttpDispatch::RoutingKey(const StringBuffer& base, const StringBuffer& path)
{
    if (base == u"/")
        return path;
    // Whole segments only: "/digest" takes "/digest" and "/digest/a", not
    // "/digestX/a".
    const int n = base.length();
    if (n == 0 || path.length() < n || path.compare(0, n, base) != 0)
        return path;
    return path.length() == n || base[n - 1] == u'/' || path[n] == u'/' ? base : path;
}

void HttpDispatch::FinishResponse(Message& message)
{
    if (!message.Response)
        message.Response.reset(new Body);
    Body& body = *message.Response;
    if (!body.Content && *body.Parts.Count > 0)
        body.FormatMultipartMessage();
    // A field that is not there is appended by the look-up itself: one scan
    // each, not two.
    if (body.Content) {
        const int fields = *body.Headers.Count;
        StringBuffer& type = body.Headers[u"Content-Type"];
        if (*body.Headers.Count != fields)
            type = body.Content->GuessType();
        if (!body.Content->IsSealed())
            body.Content->Sealed(type);
        body.Type.SetTo(type);
    }
    if (message.Status < 100 || message.Status > 999)
        message.Status = StatusCodes::NotFound;
    const bool empty = !body.Content || *body.Content->Bytes.Length == 0 || body.Content->Length < 0;
    body.Headers[u"Content-Length"] = HttpDispatchDecimal(empty ? 0 : body.Content->Length);
    const int fields = *body.Headers.Count;
    StringBuffer& cache = body.Headers[u"Cache-Control"];
    if (*body.Headers.Count != fields) {
        static const StringBuffer noCache(u"no-cache");
        cache = noCache;
    }
    if (!*static_cast<const char16_t*>(message.StatusText)) {
        // Nearly every answer is 200: its phrase is copied, not made again.
        static const StringBuffer ok = StatusCodes::DefaultReasonPhrase(StatusCodes::OK);
        if (message.Status == StatusCodes::OK)
            message.StatusText = ok;
        else
            message.StatusText = StatusCodes::DefaultReasonPhrase(message.Status);
    }
    // Without cookies only a handler's own Set-Cookie fields are dropped:
    // most answers have neither, and writing nothing still scans.
    if (*body.Cookies.Count > 0 || body.Headers.Contains(u"Set-Cookie"))
        body.Cookies.Write(u"Set-Cookie", body.Headers);
    message.ReadyState = ReadyStates::Loaded;
}

} // namespace Voxtal
