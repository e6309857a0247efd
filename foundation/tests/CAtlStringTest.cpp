/*
 * Pins down the observable behaviour of the wide string CAtlString: sharing of blocks until a
 * write, locking, capacity, appends, decoding of 8-bit text, comparison, and conversion to and
 * from QString. Helpers read the contents by length and the reference count from the header in
 * front of the text, so tests can tell a shared block from a copied one. Many checks compare
 * pointers as well as text, because sharing and staying in place are part of the contract. The
 * append and case-insensitive comparison tests run many generated inputs against std::wstring and
 * the C library as references.
 */
#include "CAtlString.h"

#include "StringTestPrinters.h"

#include <QString>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <gtest/gtest.h>
#include <locale.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Built by static initialisers before main: they rely on the empty block
// being ready whatever the order of initialisation between files.
CAtlString g_staticEmpty;
const CAtlString g_staticText(L"built before main");
// Uses g_staticEmpty, which is ready because objects in one file are initialised in the order of
// their definitions.
const CAtlString g_staticCopy = g_staticEmpty + "x";

// Relies on the header lying directly before the first character, which is where GetString()
// points.
const CAtlStringData* header(const CAtlString& s)
{
    return reinterpret_cast<const CAtlStringData*>(s.GetString()) - 1;
}
// Gives 1 for a sole owner and 2 for two sharing strings; -1 marks a locked block and also the
// empty block.
int refCount(const CAtlString& s)
{
    return header(s)->refCount.load();
}

// Copies by length, so characters behind an embedded NUL take part in the comparison.
std::wstring text(const CAtlString& s)
{
    return std::wstring(s.GetString(), s.GetLength());
}

TEST(CAtlStringTest, StaticInitialisersWork)
{
    EXPECT_EQ(g_staticEmpty.GetString(), _afxPchNil);
    EXPECT_EQ(text(g_staticText), L"built before main");
    EXPECT_EQ(text(g_staticCopy), L"x");
}

// Different ways to an empty string must end at the same static block, including a negative repeat
// count. Pointer equality is checked because an equal but separately allocated empty text would
// otherwise go unnoticed.
TEST(CAtlStringTest, EmptyStringsShareTheEmptyBlock)
{
    CAtlString defaulted;
    CAtlString emptied(L"abc");
    emptied.Empty();
    CAtlString fromEmptyText(L"");
    CAtlString copyOfEmpty(defaulted);
    CAtlString negative(L'x', -3);
    for (const CAtlString* s : std::initializer_list<const CAtlString*> {
             &defaulted, &AfxGetEmptyString(), &emptied, &fromEmptyText, &copyOfEmpty, &negative }) {
        EXPECT_EQ(s->GetString(), _afxPchNil);
        EXPECT_EQ(s->GetLength(), 0);
        EXPECT_TRUE(s->IsEmpty());
    }
    // The block is common to all these strings, so its header must come out unchanged: a count
    // that moved, or a length other than 0, would show in unrelated strings.
    EXPECT_EQ(_afxInitData.header.refCount.load(), -1);
    EXPECT_EQ(_afxInitData.header.dataLength, 0);
    EXPECT_EQ(_afxInitData.header.allocLength, 0);
}

TEST(CAtlStringTest, CopiesShareUntilTheFirstWrite)
{
    CAtlString s1(L"abc");
    CAtlString s2;
    s2 = s1;
    EXPECT_EQ(s1.GetString(), s2.GetString());
    EXPECT_EQ(refCount(s1), 2);

    // s2 leaves the common block before it writes, which also takes its reference away: both
    // counts are 1 afterwards.
    s2.SetAt(0, L'x');
    EXPECT_EQ(text(s1), L"abc");
    EXPECT_EQ(text(s2), L"xbc");
    EXPECT_EQ(refCount(s1), 1);
    EXPECT_EQ(refCount(s2), 1);

    // Every kind of write unshares.
    CAtlString s3(s1);
    // Asking for a buffer already unshares, before anything is written, since the caller may write
    // through the pointer at any time.
    s3.GetBuffer(10);
    EXPECT_NE(s3.GetString(), s1.GetString());
    CAtlString s4(s1);
    s4 += L"d";
    EXPECT_EQ(text(s1), L"abc");
    EXPECT_EQ(text(s4), L"abcd");
    CAtlString s5(s1);
    s5.MakeUpper();
    EXPECT_EQ(text(s1), L"abc");
    // s3, s4 and s5 each held a reference to this block for a while; a count of 1 shows that each
    // gave it back.
    EXPECT_EQ(refCount(s1), 1);
}

TEST(CAtlStringTest, LockedBufferIsNeverShared)
{
    CAtlString locked(L"abc");
    // Locking replaces the count of 1 by -1. Copies made from now on get their own block, so
    // writes through buffer cannot reach them.
    wchar_t* buffer = locked.LockBuffer();
    EXPECT_EQ(refCount(locked), -1);

    CAtlString copied(locked);
    EXPECT_NE(copied.GetString(), buffer);
    EXPECT_EQ(text(copied), L"abc");
    CAtlString assigned;
    assigned = locked;
    EXPECT_NE(assigned.GetString(), buffer);

    // Assigning into the locked string copies into its own block.
    locked = copied;
    EXPECT_EQ(locked.GetString(), buffer);
    EXPECT_EQ(refCount(locked), -1);
    // An unlocked string would go back to the static empty block here. A locked one keeps its
    // block and only sets the length to 0, so buffer stays valid.
    locked.Empty();
    EXPECT_EQ(locked.GetString(), buffer);
    EXPECT_EQ(locked.GetLength(), 0);
    locked = L"xyz";

    // The count returns from -1 to 1, and from here on a copy shares the block again.
    locked.UnlockBuffer();
    EXPECT_EQ(refCount(locked), 1);
    CAtlString shared(locked);
    EXPECT_EQ(shared.GetString(), locked.GetString());
    EXPECT_EQ(refCount(locked), 2);
}

TEST(CAtlStringTest, CapacityIsExact)
{
    CAtlString s(L"0123456789");
    EXPECT_EQ(s.GetAllocLength(), 10);
    // The assignment reuses the block of 10 for two characters; capacity falls only when FreeExtra
    // is called.
    s = L"ab";
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(s.GetAllocLength(), 10);
    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), 2);
    EXPECT_EQ(text(s), L"ab");

    s += L"cde";
    EXPECT_EQ(s.GetAllocLength(), 5);
    EXPECT_EQ((s + L'f').GetAllocLength(), 6);

    // A shared block is never written into, whatever its capacity.
    CAtlString big(L"0123456789");
    big = L"ab";
    CAtlString other(big);
    // big has room for 10, but other reads the same block, so a new one is made. It is sized for
    // the new text, hence a capacity of 2.
    big = L"xy";
    EXPECT_EQ(text(other), L"ab");
    EXPECT_EQ(big.GetAllocLength(), 2);
}

TEST(CAtlStringTest, AppendingToItself)
{
    CAtlString s(L"ab");
    // Source and target are the same block, so the old text must still be readable while the
    // result is built.
    s += s;
    EXPECT_EQ(text(s), L"abab");
    // With room for 20 the next self-append, from 4 to 8 characters, needs no larger block, so
    // growing in place gets exercised too.
    s.GetBuffer(20);
    s += s;
    EXPECT_EQ(text(s), L"abababab");
    // The source points into the string's own text: 8 characters less the first 2 leave 6. Freeing
    // or overwriting the block before the copy would damage them.
    s = s.GetString() + 2;
    EXPECT_EQ(text(s), L"ababab");
}

TEST(CAtlStringTest, RepeatedAppendsKeepTheTextAndAnExactCapacity)
{
    CAtlString s;
    std::wstring expected;
    for (int i = 0; i < 2000; ++i) {
        if (i % 2) {
            s += L"w\u00e9";
            expected += L"w\u00e9";
        } else {
            s += "n\xc3\xa9"; // three bytes, two characters
            expected += L"n\u00e9";
        }
        if (i == 1000) {
            // The snapshot shares the block just as s is about to grow, so the append has to copy.
            // One character of difference shows that the snapshot did not grow along.
            const CAtlString snapshot(s);
            s += L"!";
            expected += L"!";
            EXPECT_EQ(snapshot.GetLength() + 1, s.GetLength());
        }
    }
    EXPECT_EQ(text(s), expected);
    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), s.GetLength());
}

// Appends reuse room the block was grown with; none of that may show: the
// capacity stays exact, copies still share and are copied before a write,
// and text taken from the string itself survives the append.
TEST(CAtlStringTest, AppendsIntoGrownRoomKeepTheRules)
{
    CAtlString s(L"start");
    for (int i = 0; i < 300; ++i) {
        s += L"ab";
        // Spare room from growing is not reported: the capacity equals the length after each
        // append.
        ASSERT_EQ(s.GetAllocLength(), s.GetLength());
    }
    ASSERT_EQ(s.GetLength(), 605);

    CAtlString copy(s);
    EXPECT_EQ(copy.GetString(), s.GetString());
    copy += L"!";
    EXPECT_EQ(s.GetLength(), 605);
    // The terminator of s is still in place, so the "!" appended to copy did not land in spare
    // room of the block they shared.
    EXPECT_EQ(s[605], L'\0');
    EXPECT_EQ(copy.GetLength(), 606);
    EXPECT_EQ(copy.GetAllocLength(), 606);

    // Text of the string itself, appended while the block has room.
    CAtlString self(L"xy");
    for (int i = 0; i < 20; ++i)
        self += L"z";
    // Built from the pointer and not from self, so it is a separate text that the appends below
    // cannot change.
    const CAtlString before(self.GetString());
    // Appends characters 1 to 5, "yzzzz", taking 22 characters to 27; doubling then gives 54. The
    // source lies in the very block being extended.
    self.Append(self.GetString() + 1, 5);
    EXPECT_EQ(text(self), text(before) + std::wstring(before.GetString() + 1, 5));
    self += self;
    EXPECT_EQ(self.GetLength(), 2 * (before.GetLength() + 5));

    // A locked string takes no room: appending to it copies.
    CAtlString locked(L"abc");
    for (int i = 0; i < 10; ++i)
        locked += L"d";
    locked.LockBuffer();
    locked += L"e";
    EXPECT_EQ(text(locked), L"abcdddddddddde");
    EXPECT_EQ(locked.GetAllocLength(), 14);

    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), 605);
    EXPECT_EQ(text(s).substr(0, 7), L"startab");
}

// The short appends done in line: every length of base and appended text
// around the in-line limits (own text near and far from its end), into blocks with and without room, from
// text of the string itself, into shared and locked blocks, all against the same appends to a std::wstring.
TEST(CAtlStringTest, ShortAppendsOfEveryLengthMatchAWideString)
{
    // The characters at 24 and 25 are beyond ASCII. Bases longer than 24 reach them, and so do
    // pieces that start at 6 and have 19 or 20 characters.
    const std::wstring pool = L"0123456789abcdefghijklmn\u00e9\u4e2dopqrstuvwxyzABCDEFGHIJKLMN";
    enum Kind { Pointer, Counted, String, Character, OwnText, OwnCounted };
    for (int kind = Pointer; kind <= OwnCounted; ++kind) {
        for (int base = 0; base <= 40; ++base) {
            for (int n = 0; n <= 20; ++n) {
                // State 0 is a fresh string, 1 has had longer text, 2 shares its block with other,
                // and 3 is locked.
                for (int state = 0; state < 4; ++state) {
                    SCOPED_TRACE(::testing::Message()
                        << "kind " << kind << " base " << base << " n " << n << " state " << state);
                    CAtlString s(pool.substr(0, static_cast<size_t>(base)).c_str());
                    if (state == 1) {
                        // Room from earlier appends, then shrunk back.
                        s += pool.c_str();
                        s.Truncate(base);
                    }
                    CAtlString other;
                    if (state == 2)
                        other = s; // shared
                    if (state == 3)
                        s.LockBuffer();
                    std::wstring expected = text(s);
                    const int allocBefore = s.GetAllocLength();
                    const std::wstring piece
                        = pool.substr(static_cast<size_t>(base % 7), static_cast<size_t>(n));
                    switch (kind) {
                    case Pointer:
                        s += piece.c_str();
                        expected += piece;
                        break;
                    case Counted:
                        s.Append(piece.c_str(), n);
                        expected += piece;
                        break;
                    case String:
                        s += CAtlString(piece.c_str());
                        expected += piece;
                        break;
                    // An empty piece becomes L'\0', which is appended as a real character: the
                    // length still grows by one.
                    case Character:
                        s += piece.empty() ? L'\0' : piece[0];
                        expected += piece.empty() ? L'\0' : piece[0];
                        break;
                    // Appends the second half of the string from a pointer into its own buffer.
                    // For base 5, from is 2 and three characters are added.
                    case OwnText: {
                        const int from = base / 2;
                        expected += expected.substr(static_cast<size_t>(from));
                        s += s.GetString() + from;
                        break;
                    }
                    case OwnCounted: {
                        // Limited to base so that the counted append does not read beyond the
                        // string's own text.
                        const int count = std::min(n, base);
                        expected += expected.substr(0, static_cast<size_t>(count));
                        s.Append(s.GetString(), count);
                        break;
                    }
                    }
                    ASSERT_EQ(text(s), expected);
                    ASSERT_EQ(s.GetString()[s.GetLength()], L'\0');
                    if (state != 3) {
                        // An append keeps a capacity that is large enough and otherwise ends at
                        // exactly the new length: a fresh base of 3 plus a piece of 5 gives 8.
                        ASSERT_EQ(s.GetAllocLength(), std::max(allocBefore, s.GetLength()));
                    }
                    if (state == 2) {
                        // The sharer must still hold the original base, whichever way the text was
                        // appended.
                        ASSERT_EQ(text(other), pool.substr(0, static_cast<size_t>(base)));
                    }
                    if (state == 3)
                        s.UnlockBuffer();
                }
            }
        }
    }
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::wstring expected;
};

// Decoding keeps the good characters before the first bad sequence and drops the rest, with no
// replacement character. "ab", FF, "cd" therefore gives "ab", and a bad first byte gives an empty
// text.
TEST(CAtlStringTest, EightBitTextDecodesAsUtf8UpToTheFirstBadSequence)
{
    // C0 80 would be a two-byte spelling of NUL, which UTF-8 forbids, and E2 82 lacks its third
    // byte. The split literals keep hex escapes from swallowing the letters that follow.
    const Utf8Case cases[] = {
        { "two-byte sequences", "\xc3\xa9t\xc3\xa9", L"\u00e9t\u00e9" },
        { "four-byte sequence", "a\xf0\x9f\x98\x80", L"a\U0001F600" },
        { "bad byte mid text",
            "ab\xff"
            "cd",
            L"ab" },
        { "lone continuation byte",
            "ab\x80"
            "cd",
            L"ab" },
        { "overlong form", "a\xc0\x80z", L"a" },
        { "truncated at the end", "ab\xe2\x82", L"ab" },
        { "bad first byte",
            "\xfe"
            "abc",
            L"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const char* bytes = c.bytes.c_str();
        const int n = static_cast<int>(c.bytes.size());
        EXPECT_EQ(text(CAtlString(bytes)), c.expected);
        EXPECT_EQ(text(CAtlString(bytes, n)), c.expected);
        EXPECT_EQ(text(CAtlString(CAtlStringA(bytes))), c.expected);
        CAtlString assigned(L"old");
        // Assignment replaces "old" even when nothing can be decoded: with a bad first byte the
        // string ends up empty.
        assigned = bytes;
        EXPECT_EQ(text(assigned), c.expected);
        CAtlString appended(L">");
        appended += bytes;
        EXPECT_EQ(text(appended), L">" + c.expected);
        CAtlString appendedN(L">");
        appendedN.Append(bytes, n);
        EXPECT_EQ(text(appendedN), L">" + c.expected);
        EXPECT_EQ(text(CAtlString(L">") + bytes), L">" + c.expected);
        EXPECT_EQ(text(bytes + CAtlString(L"<")), c.expected + L"<");
    }
    // The block is sized by the byte count.
    EXPECT_EQ(CAtlString("\xc3\xa9t\xc3\xa9").GetAllocLength(), 5);
}

TEST(CAtlStringTest, SingleEightBitCharactersWidenBySign)
{
    EXPECT_EQ(CAtlString('a', 3), L"aaa");
    // A single character is not decoded as UTF-8 but converted by value: E9 in a signed char is
    // -23, and the wide character keeps that number.
    EXPECT_EQ(CAtlString('\xe9', 1).GetAt(0), static_cast<wchar_t>(-23));
    CAtlString s;
    s = 'x';
    s += 'y';
    EXPECT_EQ(s, L"xy");
    EXPECT_EQ('<' + s + '>', L"<xy>");
}

TEST(CAtlStringTest, EmbeddedNulCountsForLengthButNotForComparison)
{
    const wchar_t withNul[] = { L'a', 0, L'b' };
    const wchar_t withOtherNul[] = { L'a', 0, L'c' };
    CAtlString s(withNul, 3);
    EXPECT_EQ(s.GetLength(), 3);
    // Equality stops at the first NUL, so 'b' and 'c' behind it are never compared, although both
    // lengths are 3.
    EXPECT_TRUE(s == CAtlString(withOtherNul, 3));
    EXPECT_EQ(CAtlString(s).GetLength(), 3);
    EXPECT_EQ((s + L"x").GetLength(), 4);
    // The conversion to QString ends at the NUL as well, unlike the copy and the concatenation
    // above.
    EXPECT_EQ(QString(s), QString("a"));
    s.LockBuffer();
    CAtlString privateCopy(s); // a locked source is copied up to its first NUL
    EXPECT_EQ(privateCopy.GetLength(), 1);
}

struct ReleaseBufferCase {
    const char* name;
    std::wstring initial;
    int request;
    std::wstring written; // copied with its terminator
    int releaseWith;
    std::wstring expected;
};

TEST(CAtlStringTest, ReleaseBuffer)
{
    // With -1 only a string that was empty is measured; "xyz" keeps its length of 3, so "abcdef"
    // reads as "abc". In the last case the four characters fill the buffer with no terminator, and
    // measuring has to stop at the capacity.
    const ReleaseBufferCase cases[] = {
        { "empty string measures", L"", 100, L"abc", -1, L"abc" },
        { "non-empty string keeps its length", L"xyz", 100, L"abcdef", -1, L"abc" },
        { "explicit length", L"xyz", 100, L"abcdef", 5, L"abcde" },
        { "explicit shorter length", L"xyz", 0, L"", 1, L"x" },
        { "measuring stops at the capacity", L"", 4, L"abcd", -1, L"abcd" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAtlString s(c.initial.c_str());
        // Holds a reference to the same block, so that writing into the buffer would show here if
        // GetBuffer did not unshare.
        CAtlString sharer(s);
        wchar_t* buffer = s.GetBuffer(c.request);
        EXPECT_GE(s.GetAllocLength(), c.request);
        // The terminator is copied only where the request leaves room: "abc" into 100 copies four
        // characters, "abcd" into 4 copies just four and no NUL.
        wmemcpy(
            buffer, c.written.c_str(), c.written.size() + (static_cast<int>(c.written.size()) < c.request));
        s.ReleaseBuffer(c.releaseWith);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_EQ(s.GetString()[s.GetLength()], 0);
        EXPECT_EQ(text(sharer), c.initial);
    }

    CAtlString set(L"ab");
    // The length is set to 4 at once and "ab" is kept, so only the two new characters are filled
    // in and no ReleaseBuffer follows.
    wchar_t* p = set.GetBufferSetLength(4);
    p[2] = L'c';
    p[3] = L'd';
    EXPECT_EQ(text(set), L"abcd");
    set.Truncate(1);
    EXPECT_EQ(text(set), L"a");
    // Truncate only shortens: a length beyond the text changes nothing.
    set.Truncate(10);
    EXPECT_EQ(text(set), L"a");
}

TEST(CAtlStringTest, Comparison)
{
    const CAtlString abc(L"abc");
    EXPECT_EQ(abc.CompareNoCase(L"ABC"), 0);
    EXPECT_EQ(abc.CompareNoCase(CAtlString(L"ABC")), 0);
    EXPECT_EQ(abc.CollateNoCase(L"ABD") < 0, true);
    EXPECT_GT(abc.Compare(L"ABC"), 0);
    EXPECT_LT(abc.Compare(L"abd"), 0);
    // With true as the second argument case matters: "abc" still matches itself but no longer
    // "ABC".
    EXPECT_EQ(abc.Collate(L"abc", true), 0);
    EXPECT_NE(abc.Collate(L"ABC", true), 0);
    // A null pointer is accepted and sorts before a text that is not empty.
    EXPECT_EQ(abc.Compare(nullptr) > 0, true);
    EXPECT_EQ(CAtlString(L"\u00c9T\u00c9").CompareNoCase(L"\u00e9t\u00e9"), 0);

    EXPECT_TRUE(abc == L"abc");
    EXPECT_TRUE(L"abc" == abc);
    EXPECT_TRUE(abc != L"abd");
    EXPECT_TRUE(L"abb" < abc);
    EXPECT_TRUE(abc < L"abd");
    EXPECT_TRUE(L"abd" > abc);
    EXPECT_TRUE(abc >= L"abc");
    EXPECT_TRUE(L"abc" <= abc);
    EXPECT_TRUE(CAtlString(L"a") < CAtlString(L"b"));
    // By code point value, not by any locale's collation.
    EXPECT_TRUE(CAtlString(L"Z") < CAtlString(L"a"));
    EXPECT_TRUE(CAtlString(L"z") < CAtlString(L"\u00e0"));
}

TEST(CAtlStringTest, CaseInsensitivityIgnoresTheProcessLocale)
{
    // Copied into a std::string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "C");
    // The "C" locale knows no case for accented letters, so this match shows that the process
    // locale is not consulted.
    EXPECT_EQ(CAtlString(L"\u00c9t\u00c9").CompareNoCase(L"\u00e9T\u00e9"), 0);
    CAtlString upper(L"stra\u00dfe \u00e9");
    upper.MakeUpper();
    // The sharp s has no single upper-case character in the C library's mapping and stays as it
    // is, so the length does not change.
    EXPECT_EQ(text(upper), L"STRA\u00dfE \u00c9");
    setlocale(LC_ALL, saved.c_str());
}

TEST(CAtlStringTest, QStringConversions)
{
    const QString withPair = QString::fromUtf8("a\xf0\x9f\x98\x80"
                                               "b");
    CAtlString fromQt(withPair);
    // The surrogate pair in the QString becomes one wide character, and the conversion back
    // restores the pair.
    EXPECT_EQ(text(fromQt), L"a\U0001F600b");
    EXPECT_EQ(QString(fromQt), withPair);

    QString lone;
    // A surrogate without its partner turns into U+FFFD on the way from QString, while the 'x'
    // after it is kept.
    lone.append(QChar(0xD800));
    lone.append(QChar('x'));
    EXPECT_EQ(text(CAtlString(lone)), L"\uFFFDx");

    CAtlString assigned(L"previous");
    assigned = QString();
    EXPECT_TRUE(assigned.IsEmpty());
    assigned = QStringLiteral("n\u00e9w");
    EXPECT_EQ(text(assigned), L"n\u00e9w");
    // Qt treats null and empty strings as equal here, so this does not tell which of the two the
    // conversion returns.
    EXPECT_EQ(QString(CAtlString()), QString());
}

TEST(CAtlStringTest, Concatenation)
{
    const CAtlString ab(L"ab");
    EXPECT_EQ(text(ab + CAtlString(L"cd")), L"abcd");
    EXPECT_EQ(text(ab + L"cd"), L"abcd");
    EXPECT_EQ(text(L"cd" + ab), L"cdab");
    EXPECT_EQ(text(ab + L'c'), L"abc");
    EXPECT_EQ(text(L'c' + ab), L"cab");
    EXPECT_EQ(text(ab + "\xc3\xa9"), L"ab\u00e9");
    EXPECT_EQ(text("\xc3\xa9" + ab), L"\u00e9ab");
    EXPECT_EQ((CAtlString() + L"").GetString(), _afxPchNil);

    CAtlString s;
    // Append returns the string itself, so calls chain. The counts cut "abc" to "ab" and "gh" to
    // "g"; a negative count, as below, adds nothing.
    s.Append(L"abc", 2).Append(L"cd").Append(CAtlString(L"e")).Append("f").Append("gh", 1);
    EXPECT_EQ(text(s), L"abcdefg");
    s.Append(L"x", -1);
    EXPECT_EQ(text(s), L"abcdefg");
}

TEST(CAtlStringTest, SharedStringsCanBeCopiedOnSeveralThreads)
{
    CAtlString shared(L"shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Captured by value, so each thread owns a string that shares the one block, and the
        // copies inside race on its reference count.
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i) {
                CAtlString copy(shared);
                CAtlString other;
                other = copy;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // After the joins only the original is left. A lost or doubled update of the count would leave
    // a number other than 1.
    EXPECT_EQ(refCount(shared), 1);
}

TEST(CAtlStringTest, AsciiNarrowingKeepsTheLowByte)
{
    const char* first = CAtlStringToAscii(L"caf\u00e9");
    EXPECT_STREQ(first, "caf\xe9");
    // Called for its side effect alone: the pointer from the first call must still give its old
    // text afterwards.
    CAtlStringToAscii(CAtlString(L"other overload"));
    EXPECT_STREQ(first, "caf\xe9");
    EXPECT_STREQ(CAtlStringToAscii(CAtlString(L"x\u0141")), "xA");
}

TEST(CAtlStringTest, ElementFunctions)
{
    alignas(CAtlString) unsigned char raw[3 * sizeof(CAtlString)];
    CAtlString* elements = reinterpret_cast<CAtlString*>(raw);
    // raw is bare storage, so the strings must be constructed before use and destructed by hand
    // below. CopyElements assigns to live strings and would otherwise work on garbage.
    ConstructElements(elements, 3);
    EXPECT_EQ(elements[2].GetString(), _afxPchNil);
    const CAtlString source[3] = { L"a", L"b", L"c" };
    CopyElements(elements, source, 3);
    EXPECT_EQ(elements[1].GetString(), source[1].GetString());
    EXPECT_EQ(refCount(source[1]), 2);
    DestructElements(elements, 3);
    // Destructing the elements gives back their references, leaving the source as sole owner.
    EXPECT_EQ(refCount(source[1]), 1);
}

} // namespace

// CompareNoCase takes ASCII from a table: every result, sign and size alike,
// must stay the C library's under the string locale, for ASCII, letters
// whose lower case is ASCII (the Kelvin sign), other scripts and values that
// are no characters; and texts it finds equal have one HashNoCase.
TEST(CAtlStringTest, CompareNoCaseGivesTheCLibrarysResults)
{
    // The reference locale is opened separately, so the process locale does not enter into the
    // expected values.
    const locale_t locale = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(locale, static_cast<locale_t>(nullptr));
    // Characters such as @, [, ` and { lie just outside the ASCII letter ranges, where a table is
    // easily off by one. The last two values lie beyond the last code point.
    const wchar_t alphabet[] = { L'a', L'A', L'z', L'Z', L'k', L'K', L'0', L'/', L'.', L'_', L'[', L'@', L'`',
        L'{', 0x7F, 0xE9, 0xC9, 0x130, 0x131, 0x212A, 0x3A3, 0x3C3, 0x3C2, 0xDF, 0x4E2D, 0xD800, 0x10FFFF,
        0x110000, static_cast<wchar_t>(-5) };
    const int letters = int(sizeof alphabet / sizeof alphabet[0]);
    // A fixed seed repeats the same texts on each run, so the round printed on failure can be
    // found again.
    std::srand(7);
    for (int round = 0; round < 20000; ++round) {
        std::wstring a, b;
        const int length = std::rand() % 12;
        for (int i = 0; i < length; ++i) {
            a += alphabet[std::rand() % letters];
            // Mostly the same text in another case, so comparing goes far.
            b += std::rand() % 4 ? static_cast<wchar_t>(towupper_l(static_cast<wint_t>(a.back()), locale))
                                 : alphabet[std::rand() % letters];
        }
        // About one round in three cuts b to a random length from 0 to its full size, so that one
        // text ending before the other is covered.
        if (std::rand() % 3 == 0)
            b.resize(static_cast<size_t>(std::rand()) % (b.size() + 1));
        const int expected = wcscasecmp_l(a.c_str(), b.c_str(), locale);
        ASSERT_EQ(CAtlString(a.c_str()).CompareNoCase(b.c_str()), expected) << round;
        // The swapped order goes through the CAtlString argument, so both overloads and both signs
        // of a difference are checked.
        ASSERT_EQ(CAtlString(b.c_str()).CompareNoCase(CAtlString(a.c_str())),
            wcscasecmp_l(b.c_str(), a.c_str(), locale));
        // What compares equal hashes equal: routes by name rely on it.
        if (expected == 0) {
            ASSERT_EQ(CAtlString(a.c_str()).HashNoCase(), CAtlString(b.c_str()).HashNoCase()) << round;
        }
    }
    freelocale(locale);
}
