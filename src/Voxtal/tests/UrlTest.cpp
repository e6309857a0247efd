/*
 * Exercises URL parsing, copying, joining, percent-coding and file-path conversion with tables of
 * inputs and exact expected results. A URL is built from UTF-16 text, and its parts are then read
 * through pointer-like members such as `*url.Text`, which is why nearly every check dereferences.
 * Two helpers turn ICU strings and the query collection into standard types that compare simply
 * and print readably on failure. The tests share no state and can run in any order.
 */
#include "Voxtal/Url.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Voxtal::Header;
using Voxtal::StringBuffer;
using Voxtal::Url;

namespace {

using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

std::string Utf8(const icu::UnicodeString& text)
{
    std::string out;
    return text.toUTF8String(out);
}

// Walks the collection by index, so comparing two results checks the order of parameters as well
// as their content. Each string is copied up to its terminating zero.
Pairs PairsOf(const Header::Collection& headers)
{
    Pairs pairs;
    for (int i = 0; i < *headers.Count; ++i)
        pairs.emplace_back(
            static_cast<const char16_t*>(headers(i).Name), static_cast<const char16_t*>(headers(i).Value));
    return pairs;
}

struct ParseCase {
    const char16_t* text;
    int scheme;
    bool hasScheme;
    const char* host;
    bool hasHost;
    int port;
    bool hasPort;
    const char* path;
    const char* resource;
    Pairs query;
};

TEST(UrlTest, ParsesByPrefixAuthorityPathAndQuery)
{
    const ParseCase cases[] = {
        { u"http://server/a%20b?x=1&y=two+words", 0, true, "server", true, 80, false, "/a b",
            "/a%20b?x=1&y=two+words", { { u"x", u"1" }, { u"y", u"two words" } } },
        { u"https://h:8443", 1, true, "h", true, 8443, true, "/", "/", {} },
        { u"http://h:abc/x", 0, true, "h", true, 0, true, "/x", "/x", {} },
        { u"file:///tmp/f", 2, true, "localhost", false, 0, false, "/tmp/f", "/tmp/f", {} },
        { u"urn:com.orvanco.voxtal:ABC", 3, true, "com.orvanco.voxtal", true, 0, false, "ABC", "ABC", {} },
        { u"urn:x", 3, true, "x", true, 0, false, "", "", {} },
        { u"/a/b?k", 0, false, "", false, 0, false, "/a/b", "/a/b?k", { { u"k", u"" } } },
        { u"a/b", 0, false, "a", true, 0, false, "/b", "/b", {} },
        // "?" does not end a host.
        { u"?x", 0, false, "?x", true, 0, false, "/", "/", {} },
        { u"/?x", 0, false, "", false, 0, false, "/", "/?x", { { u"x", u"" } } },
        { u":9/p", 0, false, "", false, 0, false, "/:9/p", ":9/p", {} },
        { u"", 0, false, "", false, 0, false, "/", "/", {} },
        { nullptr, 0, false, "", false, 0, false, "/", "/", {} },
        // A repeated name keeps its first place and takes the last value.
        { u"/p?a=1&b=2&a=3&c", 0, false, "", false, 0, false, "/p", "/p?a=1&b=2&a=3&c",
            { { u"a", u"3" }, { u"b", u"2" }, { u"c", u"" } } },
        { u"/p?=v&&n=", 0, false, "", false, 0, false, "/p", "/p?=v&&n=", { { u"", u"" }, { u"n", u"" } } },
        { u"/p?a%26b=c%3Dd", 0, false, "", false, 0, false, "/p", "/p?a%26b=c%3Dd", { { u"a&b", u"c=d" } } },
        // Invalid hexadecimal counts as 0, and %00 ends the text there.
        { u"/%zz", 0, false, "", false, 0, false, "/", "/%zz", {} },
        { u"/%4zx", 0, false, "", false, 0, false, "/@x", "/%4zx", {} },
        { u"/é%20x", 0, false, "", false, 0, false, "/é x", "/é%20x", {} },
        // Ports that no number of digits can overflow.
        { u"http://h:65535/", 0, true, "h", true, 65535, true, "/", "/", {} },
        { u"http://h:65536/", 0, true, "h", true, 0, true, "/", "/", {} },
        { u"http://h:99999999999999999999/x", 0, true, "h", true, 0, true, "/x", "/x", {} },
        { u"https://h:/x", 1, true, "h", true, 0, true, "/x", "/x", {} },
        { u"https://h:12ab/x", 1, true, "h", true, 12, true, "/x", "/x", {} },
    };
    for (const ParseCase& c : cases) {
        // Names the failing row in each message. Null needs its own label because it would
        // otherwise look the same as the empty-string row.
        SCOPED_TRACE(c.text ? Utf8(icu::UnicodeString(c.text)) : std::string("(null)"));
        const Url url(c.text);
        // Null input is expected to read back as empty text.
        EXPECT_EQ(*url.Text, c.text ? c.text : u"");
        EXPECT_EQ(*url.Scheme, c.scheme);
        EXPECT_EQ(*url.HasScheme, c.hasScheme);
        EXPECT_EQ(Utf8(*url.HostName), c.host);
        EXPECT_EQ(*url.HasHost, c.hasHost);
        EXPECT_EQ(*url.Port, c.port);
        EXPECT_EQ(*url.HasPort, c.hasPort);
        EXPECT_EQ(Utf8(*url.Path), c.path);
        EXPECT_EQ(Utf8(*url.Resource), c.resource);
        EXPECT_EQ(PairsOf(*url.Query), c.query);
        // No row contains a "#", so the fragment must stay empty throughout.
        EXPECT_TRUE(url.Fragment->isEmpty());
    }
}

TEST(UrlTest, EmptyUrlAndCopiesPointAtTheirOwnFields)
{
    const Url empty;
    EXPECT_TRUE(empty.Text->isEmpty());
    EXPECT_FALSE(*empty.HasScheme);
    EXPECT_EQ(*empty.Scheme, 0);
    EXPECT_EQ(*empty.Port, 0);

    // Held on the heap so that `reset()` really ends its lifetime and releases its storage while
    // both copies live on.
    auto original = std::make_unique<Url>(u"https://h:8443/p?a=1&b=2");
    const Url copy(*original);
    // Built empty first so that the next line runs assignment; initialising it from `*original`
    // would run the copy constructor a second time.
    Url assigned;
    assigned = *original;
    original.reset(); // the copies must not lean on the original's fields
    for (const Url* url : std::initializer_list<const Url*> { &copy, &assigned }) {
        EXPECT_EQ(*url->Text, u"https://h:8443/p?a=1&b=2");
        EXPECT_EQ(*url->HostName, u"h");
        EXPECT_EQ(*url->Port, 8443);
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ(PairsOf(*url->Query), (Pairs { { u"a", u"1" }, { u"b", u"2" } }));
        // Every read-only member points inside the object itself.
        const auto inside = [url](const void* field) {
            const char* begin = reinterpret_cast<const char*>(url);
            const char* at = static_cast<const char*>(field);
            // The range is half-open: an address equal to `begin + sizeof(Url)` already lies past
            // the object.
            return at >= begin && at < begin + sizeof(Url);
        };
        EXPECT_TRUE(inside(url->Text) && inside(url->HostName) && inside(url->Path) && inside(url->Query)
            && inside(url->Resource) && inside(url->Port) && inside(url->HasPort) && inside(url->Fragment));
    }
    // Compares the pointers, not the strings they lead to, which are equal here.
    EXPECT_NE(copy.Text, assigned.Text);
    EXPECT_NE(copy.Query, assigned.Query);
}

TEST(UrlTest, JoinsBaseAndRelative)
{
    struct Case {
        const char16_t* base;
        const char16_t* relative;
        const char* text;
        int port;
    };
    const Case cases[] = {
        { u"http://h/dir/", u"/f?a=1", "http://h/dir/f?a=1", 80 },
        { u"http://h/dir", u"/f", "http://h/dir/f", 80 },
        { u"https://h:8443/dir/", u"/f", "https://h:8443/dir/f", 8443 },
        { u"/dir/", u"http://r:81/f", "http://r:81/dir/f", 81 },
        // Both queries: the relative's value replaces one of the same name.
        { u"http://h/d?a=1&b=2", u"/f?b=3&c=4", "http://h/d/f?a=1&b=3&c=4", 80 },
        // Names are encoded like values, so "a&b" stays one parameter.
        { u"http://h/", u"/f?a%26b=x%20y", "http://h/f?a%26b=x%20y", 80 },
        // A decoded "?" or space in the path is written encoded again.
        { u"http://h/", u"/a%3Fb%20c/d", "http://h/a%3Fb%20c/d", 80 },
        { u"", u"", "/", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(icu::UnicodeString(c.base)) + " + " + Utf8(icu::UnicodeString(c.relative)));
        const Url joined = Url(c.base) + Url(c.relative);
        EXPECT_EQ(Utf8(*joined.Text), c.text);
        EXPECT_EQ(*joined.Port, c.port);
        // What was joined reads back as the same parts.
        const Url reread(*joined.Text);
        // Catches separators written back unescaped. The path "/a?b c/d", if written raw, would
        // reread as "/a" plus a query.
        EXPECT_EQ(*reread.Path, *joined.Path);
        EXPECT_EQ(PairsOf(*reread.Query), PairsOf(*joined.Query));
    }
}

TEST(UrlTest, NamesItsScheme)
{
    // The expected names carry their own letter case and a colon without slashes, so they differ
    // from the prefixes that are parsed.
    EXPECT_EQ(Url(u"http://h/").GetScheme(), "HTTP:");
    EXPECT_EQ(Url(u"https://h/").GetScheme(), "HTTPS:");
    EXPECT_EQ(Url(u"file:///x").GetScheme(), "File:");
    EXPECT_EQ(Url(u"urn:a:b").GetScheme(), "URN:");
}

TEST(UrlTest, EncodesAndDecodes)
{
    const std::pair<const char16_t*, const char16_t*> encoded[] = {
        { u"a b/c", u"a%20b%2Fc" }, { u"abc-_.~!*'()", u"abc-_.~!*'()" }, { u"é", u"%C3%A9" },
        { u"a&b=c", u"a%26b%3Dc" }, { u"", u"" }, { nullptr, u"" },
        { u"\xD800x", u"" }, // a lone surrogate is no text
    };
    for (const auto& [text, expected] : encoded) {
        EXPECT_EQ(Url::Encode(text), expected) << Utf8(icu::UnicodeString(expected));
        // Null has no text to compare with, and the lone surrogate encodes to nothing, so neither
        // can make the round trip.
        if (text && *expected) {
            EXPECT_EQ(Url::Decode(Url::Encode(text)), text);
        }
    }

    // An escape cut short by the end of the text stays literal, as in "100%4", whereas two stray
    // digits yield a zero byte. "Ł" is U+0141, whose low byte is "A", so taking low bytes would
    // turn "Ł+x" into "A x".
    const std::pair<const char16_t*, const char16_t*> decoded[] = {
        { u"%41%42", u"AB" },
        { u"%4a%4A", u"JJ" },
        { u"100%", u"100%" },
        { u"100%4", u"100%4" },
        { u"a+b", u"a b" },
        { u"a%00b", u"a" },
        { u"%zz", u"" }, // a zero byte from stray digits ends the text
        { u"%C3%A9", u"é" },
        { u"%C3", u"" }, // ill-formed UTF-8
        { u"é", u"é" }, // nothing to decode: a copy
        // Other units are taken as their UTF-8 bytes, not their low byte.
        { u"é%20", u"é " },
        { u"Ł+x", u"Ł x" },
        { u"\U0001F600+", u"\U0001F600 " },
        { u"\xDC00+", u"" },
        { nullptr, u"" },
    };
    for (const auto& [text, expected] : decoded)
        EXPECT_EQ(Url::Decode(text), expected) << Utf8(icu::UnicodeString(text ? text : u""));
}

TEST(UrlTest, UnreservedCharacters)
{
    std::string kept;
    // Ascending order makes `kept` come out in ASCII order, as the expected string is written, and
    // shows that nothing from 128 up is kept.
    for (int ch = 0; ch < 256; ++ch) {
        if (Voxtal::isunreserved(ch))
            kept += static_cast<char>(ch);
    }
    EXPECT_EQ(kept, "!'()*-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz~");
    // 0x161 has the low byte of "a", so a check that narrowed its argument to a byte would accept
    // it.
    EXPECT_FALSE(Voxtal::isunreserved(0x100 + 'a'));
    EXPECT_FALSE(Voxtal::isunreserved(-1));
}

TEST(UrlTest, FileUrlsAndPathsRoundTrip)
{
    const StringBuffer url = Url::FileUrlFromPath(u"/tmp/a folder/é.txt");
    // The path is prefixed without escaping, so the space and "é" stay as they are; the reverse
    // conversion must accept both this form and the escaped one.
    EXPECT_EQ(url, u"file:///tmp/a folder/é.txt");
    EXPECT_EQ(Url::PathFromFileUrl(url), u"/tmp/a folder/é.txt");
    EXPECT_EQ(Url::PathFromFileUrl(u"file:///tmp/a%20folder/%C3%A9.txt"), u"/tmp/a folder/é.txt");
    // A URL of another scheme gives an empty path, not the path part "/x".
    EXPECT_EQ(Url::PathFromFileUrl(u"http://h/x"), u"");
    EXPECT_EQ(Url::PathFromFileUrl(nullptr), u"");
    EXPECT_EQ(Url::FileUrlFromPath(nullptr), u"");
}

} // namespace
