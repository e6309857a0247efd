// Reading gallery-item links: the query fields, the links' own value
// encoding and the addresses that may be fetched.

#include "CFileManipulator.h"
#include "CGalleryDownload.h"

#include <QUrl>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The link alphabet (RFC 4648's URL-safe order); shared with whatever
// writes the links.
constexpr char GalleryLinkAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Fills the table slots that stand for no digit; real digits end at 63, so the two cannot be
// confused.
constexpr uint8_t GalleryLinkNotInAlphabet = 0xFF;

// Turns the alphabet round so that Decode can look a character up by its code: "A" gives 0, "a"
// gives 26, "_" gives 63. It is built once, on the first call, and the caller must check that its
// index is below 128.
const std::array<uint8_t, 128>& GalleryLinkReverseTable()
{
    static const std::array<uint8_t, 128> table = [] {
        std::array<uint8_t, 128> t {};
        t.fill(GalleryLinkNotInAlphabet);
        for (int i = 0; i < 64; ++i)
            t[size_t(uint8_t(GalleryLinkAlphabet[i]))] = uint8_t(i);
        return t;
    }();
    return table;
}

// Undoes percent escapes in plain values: "%41" becomes 4 * 16 + 1 = 65, which is "A". Each escape
// gives one character with a code up to 255, and "+" is left alone rather than read as a space.
CAtlString GalleryLinkUnescape(const CAtlString& value)
{
    const auto hex = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (c >= L'a' && c <= L'f')
            return c - L'a' + 10;
        if (c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        return -1;
    };
    CAtlString result;
    for (int i = 0; i < value.GetLength(); ++i) {
        // A "%" without two hexadecimal digits after it stays as it is.
        if (value[i] == L'%' && i + 2 < value.GetLength() && hex(value[i + 1]) >= 0
            && hex(value[i + 2]) >= 0) {
            const int code = hex(value[i + 1]) * 16 + hex(value[i + 2]);
            // "%00" is dropped, so that no null character gets into the string.
            if (code != 0)
                result += wchar_t(code);
            i += 2;
        } else {
            result += value[i];
        }
    }
    return result;
}

// The leading decimal number (digits with at most one point), read the
// same in every locale; 0 when there is none.
float GalleryLinkNumber(const CAtlString& text)
{
    QString digits;
    bool point = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            digits += QChar(char(c));
        } else if (c == L'.' && !point) {
            point = true;
            digits += QChar('.');
        } else {
            break;
        }
    }
    // "12.5pt" gives 12.5 and "1.2.3" gives 1.2; "abc" or a lone "." does not convert and gives 0.
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? float(value) : 0.0f;
}

// Reads the leading digits and stops at anything else, so a sign or an empty text gives 0. Too
// large a number is held at INT64_MAX.
int64_t GalleryLinkInteger(const CAtlString& text)
{
    int64_t value = 0;
    for (int i = 0; i < text.GetLength() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const int digit = text[i] - L'0';
        // Tested before multiplying, because signed overflow is undefined. With 922337203685477580
        // read so far, a 7 still fits and gives exactly INT64_MAX, while an 8 is caught here.
        if (value > (INT64_MAX - digit) / 10)
            return INT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// A size too large for a float counts as not given.
float GalleryLinkFinite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Takes either two numbers, as in "640x480", or a single factor that scales a side of 400.
void GalleryLinkSize(const CAtlString& value, MarketplaceDownloadSpecifier& spec)
{
    const int x = value.FindOneOf(L"xX");
    if (x >= 0) {
        spec.width = GalleryLinkFinite(GalleryLinkNumber(value.Left(x)));
        CAtlString rest = value.Mid(x + 1);
        const int backslash = rest.Find(L'\\');
        if (backslash >= 0)
            rest = rest.Left(backslash);
        spec.height = GalleryLinkFinite(GalleryLinkNumber(rest));
        return;
    }
    // 0.75 gives 300 by 400 and 1.5 gives 400 by 600. Text without a number counts as 0 and gives
    // a width of 0.
    const float f = GalleryLinkNumber(value);
    if (f < 1) {
        spec.width = 400 * f;
        spec.height = 400;
    } else {
        // The product can overflow even when the factor itself fits a float, so the check comes
        // after the multiplication.
        spec.width = 400;
        spec.height = GalleryLinkFinite(400 * f);
    }
}

// Makes a full address from a field. A short value is put between the base and the two suffixes,
// and both kinds pass through SafeAddress, which empties whatever it turns down.
CAtlString GalleryLinkComplete(
    const CAtlString& value, const CAtlString& base, const MarketplaceDownloadSpecifier& spec)
{
    // A missing field must stay empty; otherwise the base and suffixes alone would form an
    // address.
    if (value.IsEmpty())
        return value;
    if (value.Find(L"http:") >= 0 || value.Left(8).CompareNoCase(L"https://") == 0)
        return CGalleryDownload::SafeAddress(value);
    return CGalleryDownload::SafeAddress(base + value + spec.suffixO + spec.suffixT);
}

} // namespace

CAtlString CGalleryDownload::SafeAddress(const CAtlString& address)
{
    int rest = 0;
    if (address.Left(7).CompareNoCase(L"http://") == 0)
        rest = 7;
    else if (address.Left(8).CompareNoCase(L"https://") == 0)
        rest = 8;
    else
        return CAtlString();
    // The prefix test above looks at the text alone; this makes sure that Qt reads the same text
    // as a valid address with a host.
    const QUrl url(QString(address), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return CAtlString();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return CAtlString();
    // The rest is copied from the original text, not from the parsed QUrl, so its spelling is
    // unchanged.
    return CAtlString(L"https://") + address.Mid(rest);
}

// Decodes a value in two stages: four link characters become three bytes, then the bits of those
// bytes are regrouped into 7-bit characters, starting from the last byte. An empty result stands
// for failure as well as for no text.
CAtlString CGalleryDownload::Decode(const CAtlString& text)
{
    // Groups of four must be complete, since there is no padding character to mark a short one.
    if (text.IsEmpty() || text.GetLength() % 4 != 0)
        return CAtlString();
    const std::array<uint8_t, 128>& table = GalleryLinkReverseTable();
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(text.GetLength()) / 4 * 3);
    for (int i = 0; i < text.GetLength(); i += 4) {
        uint32_t v = 0;
        for (int j = 0; j < 4; ++j) {
            const uint32_t c = uint32_t(text[i + j]);
            // Anything outside the alphabet spoils the whole value.
            if (c >= 128 || table[c] == GalleryLinkNotInAlphabet)
                return CAtlString();
            v = (v << 6) | table[c];
        }
        bytes.push_back(uint8_t(v >> 16));
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
    }
    // At most two trailing bytes of value 26 are removed. This has to come before n is taken,
    // because n sets where the bit reading starts.
    for (int dropped = 0; dropped < 2 && !bytes.empty() && bytes.back() == 26; ++dropped)
        bytes.pop_back();
    const size_t n = bytes.size();
    if (n == 0)
        return CAtlString();
    CAtlString result;
    unsigned character = 0;
    int bits = 0;
    // Bytes are read last to first and each from its lowest bit up, while the character is filled
    // from its highest bit down.
    for (size_t i = n; i-- > 0;) {
        // Skipping n % 7 bits of the last byte leaves a multiple of 7, so no character is cut
        // short: 3 bytes hold 24 bits, 3 are skipped, and 21 bits make 3 characters.
        const int first = i == n - 1 ? int(n % 7) : 0;
        for (int bit = first; bit < 8; ++bit) {
            character = (character << 1) | ((bytes[i] >> bit) & 1u);
            if (++bits == 7) {
                // Codes outside printable ASCII are dropped, and the rest of the text is kept.
                if (character >= 0x20 && character <= 0x7E)
                    result += wchar_t(character);
                character = 0;
                bits = 0;
            }
        }
    }
    result.Replace(L"+", L"http://");
    return result;
}

// Splits the query into fields, stores them by key, and completes the four addresses at the end. A
// link without "?" gives a default specifier; when a key is repeated, the last value that is not
// empty wins.
MarketplaceDownloadSpecifier CGalleryDownload::ParseMarketplaceUrl(const CAtlString& link)
{
    MarketplaceDownloadSpecifier spec;
    const int question = link.Find(L'?');
    if (question < 0)
        return spec;
    const CAtlString query = link.Mid(question + 1);
    CAtlString base;
    bool plain = false;
    int start = 0;
    // Fields end at a space or "&". After the last one, start passes the end of the query, which
    // stops the loop.
    while (start < query.GetLength()) {
        int end = -1;
        for (int i = start; i < query.GetLength(); ++i) {
            if (query[i] == L' ' || query[i] == L'&') {
                end = i;
                break;
            }
        }
        if (end < 0)
            end = query.GetLength();
        const CAtlString token = query.Mid(start, end - start);
        start = end + 1;
        const int equals = token.Find(L'=');
        if (equals <= 0)
            continue;
        // Only the first character of the name counts, so any name beginning with "a" sets the
        // title.
        const wchar_t key = token[0];
        CAtlString raw = token.Mid(equals + 1);
        raw.TrimLeft(L'"');
        const int quote = raw.Find(L'"');
        if (quote >= 0)
            raw = raw.Left(quote);
        if (raw.IsEmpty())
            continue;
        // The "d" field is read as plain text whatever the mode, since it is the one that sets the
        // mode.
        const CAtlString value = (key == L'd' || plain) ? GalleryLinkUnescape(raw) : Decode(raw);
        if (value.IsEmpty())
            continue;
        switch (key) {
        case L'a':
            spec.title = value;
            break;
        case L'b':
            base = value;
            break;
        case L'c':
            spec.contentUrl = value;
            break;
        case L'm':
            spec.metadataUrl = value;
            break;
        case L'o':
            spec.suffixO = value;
            break;
        case L'p':
            spec.previewUrl = value;
            break;
        case L'r':
            spec.reportUrl = value;
            break;
        case L't':
            spec.suffixT = value;
            break;
        case L'd':
            // The switch affects the fields after it, so the position of "d" in the link matters:
            // "no" makes later values plain and "yes" returns to the encoded form.
            if (value.Find(L"yes") >= 0)
                plain = false;
            else if (value.Find(L"no") >= 0)
                plain = true;
            break;
        case L's':
            GalleryLinkSize(value, spec);
            break;
        case L'z':
            spec.size = GalleryLinkInteger(value);
            break;
        default:
            break;
        }
    }
    // Done after the loop because the base and the suffixes may come later in the link than the
    // addresses that need them.
    spec.previewUrl = GalleryLinkComplete(spec.previewUrl, base, spec);
    spec.metadataUrl = GalleryLinkComplete(spec.metadataUrl, base, spec);
    spec.contentUrl = GalleryLinkComplete(spec.contentUrl, base, spec);
    spec.reportUrl = GalleryLinkComplete(spec.reportUrl, base, spec);
    return spec;
}

// Looks for the marker anywhere in the link, and in lower case only.
bool CGalleryDownload::IsDownloadRequired(const CAtlString& link)
{
    return link.Find(L"insertinscrivlet") >= 0;
}

// A shortcut that gives no address needs no download.
bool CGalleryDownload::IsDownloadRequired(const COrvanFilePath& shortcut)
{
    const CAtlString link = GetUrlFromFile(shortcut);
    return !link.IsEmpty() && IsDownloadRequired(link);
}

CAtlString CGalleryDownload::GetUrlFromFile(const COrvanFilePath& shortcut)
{
    return CFileManipulator::ResolveURLShortcut(shortcut);
}
