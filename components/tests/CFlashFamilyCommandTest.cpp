// The command reading every family shares, on the family of the tests: what
// is parsed, which word it has and which subscriptions go on.

#include "CFlashFamilyCommand.h"

#include "PathNameFunctions.h"
#include "ProbeEventManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Checks how a command text is read into a word, a root and a component, and whether a
// subscription reaches the family's listeners. Each row of the table runs through one
// parameterised test, which builds the manager when the row asks for it, hooks a listener that
// records flash id and name, reads the text and compares every result. A separate test destroys
// the manager between reading and passing on, so that the lookup at the time of the pass is
// covered too.
struct FamilyCommandCase {
    const char* what;
    bool familyStands;
    const wchar_t* text;
    const char* word; // "" when there is no request
    bool subscription;
    const char* heard; // the subscription delegate's, "" for none
};

// Google Test finds this overload by the argument's type and shows the description in a failure
// instead of the raw bytes.
void PrintTo(const FamilyCommandCase& c, std::ostream* out)
{
    *out << c.what;
}

const FamilyCommandCase kFamilyCommands[] = {
    { "subscription", true, L"<OnSubscribe>tick</OnSubscribe>", "OnSubscribe", true, "7:tick" },
    { "word in capitals", true, L"<ONSUBSCRIBE>Tick</ONSUBSCRIBE>", "ONSUBSCRIBE", true, "7:Tick" },
    { "subscription without text", true, L"<OnSubscribe/>", "OnSubscribe", true, "7:" },
    { "text beyond ASCII", true, L"<OnSubscribe>t\u00e9ck</OnSubscribe>", "OnSubscribe", true,
        "7:t\u00e9ck" },
    { "another word", true, L"<Ping>x</Ping>", "Ping", false, "" },
    { "subscription as a child only", true, L"<Ping><OnSubscribe>tick</OnSubscribe></Ping>", "Ping", false,
        "" },
    { "text that does not parse", true, L"<OnSubscribe>tick", "", false, "" },
    { "no element", true, L"just text", "", false, "" },
    { "no family component", false, L"<OnSubscribe>tick</OnSubscribe>", "", false, "" },
};

class CFlashFamilyCommandCases : public ::testing::TestWithParam<FamilyCommandCase> { };

TEST_P(CFlashFamilyCommandCases, ReadsTheWordAndPassesSubscriptionsOn)
{
    const FamilyCommandCase& c = GetParam();
    std::unique_ptr<CProbeEventManager> family;
    std::vector<std::string> heard;
    // The manager has to stand before the text is read: without it even a well-formed subscription
    // gives an empty word, as the last row expects.
    if (c.familyStands) {
        family = std::make_unique<CProbeEventManager>();
        family->OnSubscribe.addEventListener([&heard](int flashId, CAtlString name) {
            heard.push_back(
                std::to_string(flashId) + ":" + MakeUTF8StringFromUnicodeString(name).GetString());
        });
    }

    const CFlashFamilyCommand<IProbeLibComponent> request(UUID_IProbeLibComponent, c.text);
    EXPECT_EQ(std::string(c.word), request.word().GetString());
    EXPECT_EQ(*c.word != '\0', request.root() != nullptr);
    EXPECT_EQ(*c.word != '\0', request.component() != nullptr);
    // The word is asked for in small letters, so "ONSUBSCRIBE" must match "onsubscribe". In rows
    // without a request the argument is "", which must not match either.
    EXPECT_EQ(*c.word != '\0', request.is(CAtlStringA(c.word).MakeLower()));
    EXPECT_FALSE(request.is("OnSubscribeX"));
    EXPECT_EQ(c.subscription, request.passSubscribe(7));
    EXPECT_EQ(*c.heard ? std::vector<std::string> { c.heard } : std::vector<std::string> {}, heard);
}

INSTANTIATE_TEST_SUITE_P(Table, CFlashFamilyCommandCases, ::testing::ValuesIn(kFamilyCommands));

// A component that leaves the registry after the command was read gets
// nothing: each pass looks it up again.
TEST(CFlashFamilyCommandLife, ComponentGoneAfterReadingGetsNothing)
{
    auto family = std::make_unique<CProbeEventManager>();
    int heard = 0;
    family->OnSubscribe.addEventListener([&heard](int, CAtlString) { ++heard; });
    const CFlashFamilyCommand<IProbeLibComponent> request(
        UUID_IProbeLibComponent, L"<OnSubscribe>tick</OnSubscribe>");
    ASSERT_NE(nullptr, request.root());
    family.reset();
    EXPECT_EQ(nullptr, request.component());
    // The result says that the command was a subscription, not that anyone received it: it stays
    // true while the listener's count stays 0.
    EXPECT_TRUE(request.passSubscribe(7));
    EXPECT_EQ(0, heard);
}

} // namespace
