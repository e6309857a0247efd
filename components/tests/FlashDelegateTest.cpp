// The per-operation delegates: ids by place, never reused; removing,
// blocking and unblocking by id; firing in the order of adding.

#include "CFlashDelegate.h"
#include "FlashCommunicationComponent.h"
#include "FlashCommunicationDelegates.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CProbeDelegate = CFlashDelegate<void(int, CAtlString)>;

// Runs a script on a fresh delegate. Words: "+X" adds listener X and notes
// its id, "=X" adds it with +=, "rN" removes id N, "~N" removes it with -=,
// "bN" and "uN" block and unblock, "B" and "U" block and unblock all, "!"
// fires, each called listener writing its letter and each firing a "|".
struct ScriptRun {
    // Ids returned for the "+X" words, separated by blanks; "=X" adds nothing here, since += is
    // used without looking at an id.
    std::string ids;
    std::string calls;
};

// The listeners keep a reference to this function's own run. After the return the delegate may
// still be asked about its ids, as the test does, but must not be fired.
ScriptRun runScript(CProbeDelegate& delegate, const std::string& script)
{
    ScriptRun run;
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        const char op = word[0];
        // Empty for the one-letter words "B", "U" and "!", which take no argument. The id may be
        // negative: "r-1" removes id -1.
        const std::string rest = word.substr(1);
        if (op == '+' || op == '=') {
            const char letter = rest.at(0);
            const auto listener = [&run, letter](int, CAtlString) { run.calls += letter; };
            if (op == '+') {
                run.ids += (run.ids.empty() ? "" : " ") + std::to_string(delegate.addEventListener(listener));
            } else {
                delegate += listener;
            }
        } else if (op == 'r') {
            delegate.removeEventListener(std::stoi(rest));
        } else if (op == '~') {
            delegate -= std::stoi(rest);
        } else if (op == 'b') {
            delegate.block(std::stoi(rest));
        } else if (op == 'u') {
            delegate.unblock(std::stoi(rest));
        } else if (op == 'B') {
            delegate.blockAll();
        } else if (op == 'U') {
            delegate.unblockAll();
        } else if (op == '!') {
            delegate(1, CAtlString(L"text"));
            // Written even when no listener was called, so a firing that reaches nobody shows as a
            // lone "|".
            run.calls += '|';
        } else {
            // Fails the test but goes on with the next word, so a mistyped script still shows what
            // its other words did.
            ADD_FAILURE() << "unknown word " << word;
        }
    }
    return run;
}

// A test name made of the case's description.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    // Parameter names in gtest may hold only letters, digits and underscores and must differ
    // within a suite. Other characters are dropped and the next letter is raised: "first gets 0,
    // fifth gets 4" becomes "FirstGets0FifthGets4". Two descriptions that differ only in
    // punctuation or blanks would therefore clash.
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        // The cast matters because isalnum and toupper are undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

struct ScriptCase {
    const char* what;
    const char* script;
    const char* ids;
    const char* calls;
    // The highest id given out so far, -1 when there was none; removing a listener does not lower
    // it.
    int lastConnection;
    // Ids that validateID must accept. A removed id still belongs here, as the case "ids are not
    // reused" shows with id 0.
    std::vector<int> valid;
    std::vector<int> invalid;
};

// gtest finds this overload by the argument's type and prints the description where it would
// otherwise dump the bytes of the struct.
void PrintTo(const ScriptCase& c, std::ostream* out)
{
    *out << c.what;
}

class FlashDelegateTest : public ::testing::TestWithParam<ScriptCase> { };

TEST_P(FlashDelegateTest, Script)
{
    const ScriptCase& c = GetParam();
    CProbeDelegate delegate;
    const ScriptRun run = runScript(delegate, c.script);
    EXPECT_EQ(c.ids, run.ids) << c.what;
    EXPECT_EQ(c.calls, run.calls) << c.what;
    EXPECT_EQ(c.lastConnection, delegate.getLastConnection()) << c.what;
    for (int id : c.valid)
        EXPECT_TRUE(delegate.validateID(id)) << c.what << ": " << id;
    for (int id : c.invalid)
        EXPECT_FALSE(delegate.validateID(id)) << c.what << ": " << id;
}

// Blocking is a flag and not a count: after "b0 b0" a single "u0" lets A be called again. Removal
// is final: in "+A +B r0 b0 u1 ! u0 !" neither unblocking nor a second firing brings A back,
// giving "B|B|". In "+A +B +C B +D ! U !" the B word touches only the three listeners present, so
// the first firing calls D alone and the second calls all four in the order of adding.
INSTANTIATE_TEST_SUITE_P(Edges, FlashDelegateTest,
    ::testing::Values(ScriptCase { "first gets 0, fifth gets 4", "+A +B +C +D +E", "0 1 2 3 4", "", 4,
                          { 0, 4 }, { -1, 5 } },
        ScriptCase { "never a listener", "", "", "", -1, {}, { 0, -1 } },
        ScriptCase { "ids are not reused", "+A +B r0 +C !", "0 1 2", "BC|", 2, { 0 }, { 3 } },
        ScriptCase { "removing twice, -1 or the count", "+A +B r1 r1 r-1 r2 !", "0 1", "A|", 1, {}, { 2 } },
        ScriptCase { "blocking a removed one, unblocking an unblocked one", "+A +B r0 b0 u1 ! u0 !", "0 1",
            "B|B|", 1, {}, {} },
        ScriptCase {
            "a blocked listener keeps its place", "+A +B +C b1 ! u1 !", "0 1 2", "AC|ABC|", 2, {}, {} },
        ScriptCase {
            "blockAll spares later listeners", "+A +B +C B +D ! U !", "0 1 2 3", "D|ABCD|", 3, {}, {} },
        ScriptCase { "the same listener twice", "+A +A !", "0 1", "AA|", 1, {}, {} },
        ScriptCase { "firing without listeners", "!", "", "|", -1, {}, {} },
        ScriptCase { "the operators", "=A =B ~0 !", "", "B|", 1, { 1 }, {} },
        ScriptCase { "unblockAll leaves removed ones out", "+A +B B r0 U !", "0 1", "B|", 1, {}, {} },
        ScriptCase { "blocking twice, one unblock", "+A b0 b0 u0 !", "0", "A|", 0, {}, {} }),
    caseName<ScriptCase>);

// The first listener alters its parameter. The second one and the caller's string must still hold
// "text", so a delegate that handed one shared string along would fail here.
TEST(FlashDelegate, EachListenerGetsItsOwnCopy)
{
    CProbeDelegate delegate;
    std::vector<CAtlString> seen;
    delegate += [&seen](int, CAtlString text) {
        text += L"changed";
        seen.push_back(text);
    };
    delegate += [&seen](int, CAtlString text) { seen.push_back(text); };
    const CAtlString sent(L"text");
    delegate(3, sent);
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(CAtlString(L"textchanged"), seen[0]);
    EXPECT_EQ(CAtlString(L"text"), seen[1]);
    EXPECT_EQ(CAtlString(L"text"), sent);
}

TEST(FlashDelegate, HubPassesEveryOperationToItsDelegates)
{
    // Declared before the hub, which is given its address below, so that it is destroyed after the
    // hub.
    CFlashCommunicationDelegates delegates;
    CFlashCommunicationComponent hub;
    std::vector<std::wstring> heard;
    // Makes a listener that notes its label, the flash id and both texts. The label is kept as a
    // pointer, which is enough for string literals, and is widened character by character, so it
    // should stay plain ASCII.
    const auto record = [&heard](const char* which) {
        return [&heard, which](int flashId, CAtlString a, CAtlString b) {
            heard.push_back(std::wstring(which, which + std::char_traits<char>::length(which)) + L" "
                + std::to_wstring(flashId) + L" " + a.GetString() + L" " + b.GetString());
        };
    };

    // Without a holder nothing is connected and nothing fires.
    EXPECT_EQ(-1, hub.addFSCommandListener(record("lost")));
    hub.FSCommand(1, L"a", L"b");
    hub.removeFSCommandListener(0);

    // From here on the listeners are kept in the holder. The attempt made before it was set used
    // up no id, so the first real listener gets 0.
    hub.setDelegates(&delegates);
    EXPECT_EQ(0, hub.addFSCommandListener(record("command")));
    // Gets 0 as well, because each operation numbers its listeners by itself.
    EXPECT_EQ(0, hub.addSetVariableListener(record("variable")));
    hub.FSCommand(7, L"probe", L"<Ping/>");
    hub.SetVariable(7, L"probe:out", L"<tick/>");
    // The flash ids mark the phases: 7 is sent while connected, 8 while blocked, 9 after
    // unblocking and 10 after removal. Only 7 and 9 may turn up in heard.
    hub.blockFSCommand(0);
    hub.blockSetVariable(0);
    hub.FSCommand(8, L"x", L"y");
    hub.SetVariable(8, L"x", L"y");
    hub.unblockFSCommand(0);
    hub.unblockSetVariable(0);
    hub.FSCommand(9, L"x", L"y");
    hub.removeFSCommandListener(0);
    hub.removeSetVariableListener(0);
    hub.FSCommand(10, L"x", L"y");
    hub.SetVariable(10, L"x", L"y");

    const std::vector<std::wstring> expected { L"command 7 probe <Ping/>", L"variable 7 probe:out <tick/>",
        L"command 9 x y" };
    EXPECT_EQ(expected, heard);
    // The removed listener still counts, so the next one to be added would get 1 and not 0 again.
    EXPECT_EQ(0, delegates.FSCommand.getLastConnection());
}

// A listener for one object of one content hears the commands sent to that
// name in any letter case, in its place among all the hub's listeners, and
// is removed and blocked by its id as the others.
TEST(FlashDelegate, HubListenerForOneObject)
{
    CFlashCommunicationDelegates delegates;
    CFlashCommunicationComponent hub;
    std::vector<std::wstring> heard;
    const auto record = [&heard](const wchar_t* which) {
        return [&heard, which](int flashId, CAtlString command, CAtlString) {
            heard.push_back(
                std::wstring(which) + L" " + std::to_wstring(flashId) + L" " + command.GetString());
        };
    };
    // As with the general listener, nothing is connected without a holder, and the ids start at 0
    // once there is one.
    EXPECT_EQ(-1, hub.addFSCommandListenerFor(1, L"obj", record(L"lost")));
    hub.setDelegates(&delegates);
    EXPECT_EQ(0, hub.addFSCommandListener(record(L"all")));
    // Listeners for one object share the numbering of the general ones, so ids 0 to 4 below are
    // also the order of the calls.
    EXPECT_EQ(1, hub.addFSCommandListenerFor(1, L"\u00c4rger", record(L"first")));
    EXPECT_EQ(2, hub.addFSCommandListener(record(L"later")));
    // Differs from the name above only in letter case, including the umlaut, so a comparison that
    // folds ASCII letters alone would not be enough.
    EXPECT_EQ(3, hub.addFSCommandListenerFor(1, L"\u00e4RGER", record(L"second")));
    EXPECT_EQ(4, hub.addFSCommandListenerFor(2, L"\u00c4rger", record(L"movie2")));

    // Reaches ids 0, 1, 2 and 3 in that order but not 4, which belongs to flash id 2. The
    // listeners are handed the name as it was sent, not as it was registered.
    hub.FSCommand(1, L"\u00e4rger", L"");
    hub.FSCommand(2, L"\u00c4RGER", L"");
    hub.FSCommand(1, L"other", L"");
    // Leaves only the two general listeners for the next command. Unblocking id 1 later brings
    // "first" back between them, while the removed id 3 stays silent.
    hub.blockFSCommand(1);
    hub.removeFSCommandListener(3);
    hub.FSCommand(1, L"\u00c4rger", L"");
    hub.unblockFSCommand(1);
    hub.FSCommand(1, L"\u00c4rger", L"");
    const std::vector<std::wstring> expected { L"all 1 \u00e4rger", L"first 1 \u00e4rger",
        L"later 1 \u00e4rger", L"second 1 \u00e4rger", L"all 2 \u00c4RGER", L"later 2 \u00c4RGER",
        L"movie2 2 \u00c4RGER", L"all 1 other", L"later 1 other", L"all 1 \u00c4rger", L"later 1 \u00c4rger",
        L"all 1 \u00c4rger", L"first 1 \u00c4rger", L"later 1 \u00c4rger" };
    EXPECT_EQ(expected, heard);
    EXPECT_EQ(4, delegates.FSCommand.getLastConnection());
}

} // namespace
