// Command texts from content: parsed within a size cap and a depth limit,
// whole or not at all; whatever does not parse reaches no listener.

#include "CFlashCommandText.h"

#include "CTiXmlParseGuard.h"
#include "CXMLElementReader.h"
#include "ProbeEventManager.h"
#include "ProbeHub.h"

#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>

namespace {

CAtlString wide(const std::wstring& text)
{
    // The length is passed along, so a NUL inside the text is carried over instead of ending it.
    return CAtlString(text.data(), int(text.size()));
}

// An element holding filler so that the whole text takes bytes UTF-8 bytes;
// fillerBytes is 1 or 2 (a, or u with diaeresis).
std::wstring pingOfBytes(size_t bytes, int fillerBytes)
{
    const std::wstring open = L"<Ping>";
    const std::wstring close = L"</Ping>";
    // The tags take 6 and 7 bytes. For 21 bytes of two-byte filler the fill is (21 - 13) / 2 = 4
    // characters. The division rounds down, so with that filler only an odd total is met exactly.
    const size_t fill = (bytes - open.size() - close.size()) / size_t(fillerBytes);
    return open + std::wstring(fill, fillerBytes == 1 ? L'a' : L'\u00fc') + close;
}

// The whole literal, NULs inside included.
template <size_t N> std::wstring withNul(const wchar_t (&text)[N])
{
    // N includes the literal's closing NUL, which is left out: a literal of a, NUL and b has N 4
    // and gives 3 characters.
    return std::wstring(text, N - 1);
}

// Opens depth elements inside one another and closes as many; a depth of 0 gives an empty text.
std::wstring nested(int depth)
{
    std::wstring text;
    for (int i = 0; i < depth; ++i)
        text += L"<e>";
    for (int i = 0; i < depth; ++i)
        text += L"</e>";
    return text;
}

struct TextCase {
    const char* what;
    std::wstring text;
    bool parses;
};

// Shared by two tests: one checks every verdict, the other sends the refused texts through the
// hub.
std::vector<TextCase> textCases()
{
    // Cap and depth limit come from the tested classes, so the edge cases move with them; the
    // fixed 2000 must stay above MaxNestingDepth.
    const size_t cap = CFlashCommandText::MaxBytes;
    return {
        { "exactly the cap", pingOfBytes(cap, 1), true },
        { "one byte over the cap", pingOfBytes(cap + 1, 1), false },
        { "over the cap in bytes, not in characters", pingOfBytes(cap + 1, 2), false },
        { "within the depth limit", nested(CTiXmlParseGuard::MaxNestingDepth), true },
        { "2,000 nested elements", nested(2000), false },
        { "a NUL inside an element", withNul(L"<Ping>a\0b</Ping>"), false },
        { "a NUL after the element", withNul(L"<Ping>a</Ping>\0<x/>"), false },
        { "a lone surrogate", L"<Ping>\xd800</Ping>", false },
        { "no element", L"<!-- nothing -->", false },
        { "text only", L"Ping", false },
        { "white space only", L" \n ", false },
        { "empty", L"", false },
        { "not closed", L"<Ping>", false },
        { "markup in text", L"<Ping>&lt;b&gt;</Ping>", true },
    };
}

TEST(CFlashCommandText, ParsesWithinItsLimits)
{
    for (const TextCase& c : textCases()) {
        // A new document for each case, so that nothing left by one can influence the next.
        TiXmlDocument document;
        TiXmlElement* element = CFlashCommandText::Parse(wide(c.text), document);
        EXPECT_EQ(c.parses, element != nullptr) << c.what;
    }
}

TEST(CFlashCommandText, TextComesBackWhole)
{
    TiXmlDocument document;
    // Blanks at both ends must survive, as must characters of two, three and four UTF-8 bytes; the
    // last of these is a surrogate pair in UTF-16.
    TiXmlElement* element
        = CFlashCommandText::Parse(L"<Ping> gr\u00f6\u00dfe \u20ac\U0001f600 </Ping>", document);
    ASSERT_NE(nullptr, element);
    CAtlString value;
    CXMLElementReader::GetElementValueW(element, value);
    EXPECT_EQ(CAtlString(L" gr\u00f6\u00dfe \u20ac\U0001f600 "), value);
}

TEST(CFlashCommandText, DocumentIsEmptiedFirst)
{
    TiXmlDocument document;
    ASSERT_NE(nullptr, CFlashCommandText::Parse(L"<First/>", document));
    TiXmlElement* element = CFlashCommandText::Parse(L"<Second/>", document);
    ASSERT_NE(nullptr, element);
    EXPECT_STREQ("Second", element->Value());
    // A failed parse must empty the document too; otherwise Second would still be found in it.
    EXPECT_EQ(nullptr, CFlashCommandText::Parse(L"<Third>", document));
    EXPECT_EQ(nullptr, document.FirstChildElement());
}

TEST(CFlashCommandText, WhatDoesNotParseReachesNoListener)
{
    // Declared before the manager, so the hub is there when the event registers and is destroyed
    // after it.
    CProbeHub hub;
    CProbeEventManager manager;
    manager.registerEvent(1, L"probe", L"out", L"");
    int pings = 0;
    int subscriptions = 0;
    manager.getComponent()->addOnPingListener([&pings](int, CAtlString) { ++pings; });
    manager.getComponent()->addOnSubscribeListener([&subscriptions](int, CAtlString) { ++subscriptions; });
    for (const TextCase& c : textCases()) {
        if (c.parses)
            continue;
        hub->FSCommand(1, L"probe", wide(c.text));
        // The counter is not reset between cases, so it must still be 0 after each of them.
        EXPECT_EQ(0, pings) << c.what;
    }
    // Subscriptions have a listener of their own, so they get their own refused texts: one nested
    // too deep, one with a NUL inside.
    hub->FSCommand(1, L"probe", wide(L"<OnSubscribe>" + nested(2000) + L"</OnSubscribe>"));
    hub->FSCommand(1, L"probe", wide(withNul(L"<OnSubscribe>tick\0</OnSubscribe>")));
    EXPECT_EQ(0, subscriptions);
    // Shows that the zeros above come from refusal: the same hub and listener do deliver a text
    // that parses.
    hub->FSCommand(1, L"probe", L"<Ping>a</Ping>");
    EXPECT_EQ(1, pings);
}

} // namespace
