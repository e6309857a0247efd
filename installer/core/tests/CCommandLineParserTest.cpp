/*
 * Feeds word lists to the command line parser and compares what they leave behind: the chosen
 * action, the stored values, the files and the error texts. Options ties one parameter object of
 * each kind to plain fields and registers them with a parser; state() and errorTexts() then turn
 * the fields into text, so a table row can hold a complete expected outcome. CommandLines runs its
 * rows with bare words taken as files, Passwords with bare words taken as errors. The single tests
 * after them cover wide words, invalid UTF-8, a missing default parameter, a second pass and a
 * value action without a callback.
 */
#include "CCommandLineParser.h"
#include "CActionParameter.h"
#include "CErrorParameter.h"
#include "CFlagParameter.h"
#include "CMultiValueParameter.h"
#include "CPathParameter.h"
#include "CStringParameter.h"
#include "CValueActionParameter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Has to match the type stored in the action exactly: actionName asks for this type, and any other
// callable would come back as "none".
typedef int (*ActionFunction)(NGallerySet::CCmdLineContext const&, boost::shared_ptr<ConfigurationWrapper>);

// This function and the four after it serve as markers: the tests recognise an action by its
// address and do not call it themselves.
int Normal(NGallerySet::CCmdLineContext const&, boost::shared_ptr<ConfigurationWrapper>)
{
    return 0;
}
int InstallAll(NGallerySet::CCmdLineContext const&, boost::shared_ptr<ConfigurationWrapper>)
{
    return 0;
}
int WaitForCD(NGallerySet::CCmdLineContext const&, boost::shared_ptr<ConfigurationWrapper>)
{
    return 0;
}
int Usage(NGallerySet::CCmdLineContext const&, boost::shared_ptr<ConfigurationWrapper>)
{
    return 666;
}
int Version(NGallerySet::CCmdLineContext const&, boost::shared_ptr<ConfigurationWrapper>)
{
    return 0;
}

std::string text(const CAtlString& s)
{
    // toStdString gives UTF-8, so expected texts with letters beyond ASCII compare byte by byte.
    return QString(s).toStdString();
}

// A value that no word of the tables below gives, to tell "set to empty"
// from "not set".
const wchar_t* const Unset = L"<unset>";

// An option table like the installer's, with every parameter kind. Words
// without prefix are files, or errors when wordsAreErrors.
class Options {
public:
    explicit Options(bool wordsAreErrors = false)
    {
        // Has to happen before any parse, since state() leaves out a string field only while it
        // still holds this marker. The flags, lists and the action start from their own
        // initialisers.
        for (CAtlString* target : { &locale, &proxy, &password, &source, &configuration })
            *target = Unset;
        // The parser is given the addresses of members, so an Options object has to stay where it
        // is for as long as it parses.
        parser.PutValueCommand(L"locale", &localeParam);
        // Two words for one parameter, so they overwrite each other: "-locale de -AppleLanguages
        // fr" leaves "fr".
        parser.PutValueCommand(L"AppleLanguages", &localeParam);
        parser.PutValueCommand(L"proxy", &proxyParam);
        parser.PutValueCommand(L"password", &passwordParam);
        parser.PutValueCommand(L"source", &sourceParam);
        parser.PutValueCommand(L"c", &categoriesParam);
        parser.PutValueCommand(L"l", &languagesParam);
        parser.PutValueCommand(L"configuration", &configurationParam);
        parser.PutValueCommand(L"guid", &guidParam);
        parser.PutEmptyCommand(L"verbose", &verboseParam);
        parser.PutEmptyCommand(L"ui", &uiParam);
        parser.PutEmptyCommand(L"installall", &installAllParam);
        parser.PutEmptyCommand(L"waitforcd", &waitForCDParam);
        parser.PutEmptyCommand(L"version", &versionParam);
        // Three words share one parameter, which shows in the errors: they are gathered word by
        // word, so a single refused "-help" is reported three times, each time with the spelling
        // that was typed.
        for (const wchar_t* word : { L"help", L"?", L"h" })
            parser.PutEmptyCommand(word, &helpParam);

        // The second argument is the GUI mode the action leaves behind. "-installall" turns it
        // off, so its state has no "gui"; "-waitforcd" keeps it on.
        installAllParam.Initialize(&InstallAll, false);
        waitForCDParam.Initialize(&WaitForCD, true);
        versionParam.Initialize(&Version, false);
        helpParam.Initialize(&Usage, false);
        errorParam.Initialize(&Usage, false);
        // A configuration named "bad" does not load.
        const auto load = [this](const CAtlString& value) {
            // Stored before the verdict, so a failed load can still be seen: "-configuration bad"
            // makes the parse return false, yet state() shows "configuration=bad".
            configuration = value;
            return value != L"bad";
        };
        configurationParam.Initialize(load);
        // The same callback as for "configuration", so a guid lands in that field too: "-guid:g1"
        // shows as "configuration=g1".
        guidParam.Initialize(load);

        parser.SetErrorCommand(&errorParam);
        // The default parameter gets the words without a prefix. Errors that arrive this way read
        // "Ignored", while an unknown option goes through the error command set above and reads
        // "Unknown".
        if (wordsAreErrors)
            parser.SetDefaultCommand(&errorParam);
        else
            parser.SetDefaultCommand(&filesParam);
    }

    bool parse(std::vector<const char*> words)
    {
        // Index 0 is the program name, which the parser does not read as an option or a file.
        words.insert(words.begin(), "mosaiq");
        // The cast only satisfies the signature: the words are string literals, so the parser must
        // not write to them.
        return parser.ParseArguments(static_cast<int>(words.size()), const_cast<char**>(words.data()));
    }

    // Everything the words changed, in a fixed order: the action, "gui"
    // while the GUI mode is on, then every field that was given.
    std::string state() const
    {
        std::string out = actionName();
        if (guiMode)
            out += " gui";
        const auto string = [&out](const char* name, const CAtlString& value) {
            if (value != Unset)
                out += std::string(" ") + name + "=" + text(value);
        };
        const auto list = [&out](const char* name, const std::vector<CAtlString>& values) {
            if (values.empty())
                return;
            // List values are quoted so that an empty word remains visible, as in
            // files=["a.xml",""].
            out += std::string(" ") + name + "=[";
            for (size_t i = 0; i < values.size(); ++i)
                out += (i ? ",\"" : "\"") + text(values[i]) + "\"";
            out += "]";
        };
        // The expected strings in the tables have to follow this order, whatever the order of the
        // words: "-ui" typed before a file still shows after it.
        string("locale", locale);
        string("proxy", proxy);
        string("password", password);
        string("source", source);
        string("configuration", configuration);
        list("c", categories);
        list("l", languages);
        list("files", files);
        if (verbose)
            out += " verbose";
        if (ui)
            out += " ui";
        return out;
    }

    std::vector<std::string> errorTexts() const
    {
        std::vector<std::string> out;
        for (const CAtlString& error : errors)
            out.push_back(text(error));
        return out;
    }

    std::string actionName() const
    {
        // Null when the action is empty or holds a callable of another type.
        const ActionFunction* chosen = action.target<ActionFunction>();
        if (!chosen)
            return "none";
        for (const auto& known : { std::make_pair(&Normal, "normal"),
                 std::make_pair(&InstallAll, "installall"), std::make_pair(&WaitForCD, "waitforcd"),
                 std::make_pair(&Usage, "usage"), std::make_pair(&Version, "version") }) {
            if (*chosen == known.first)
                return known.second;
        }
        return "other";
    }

    // Fields come before the parameters that are constructed with them, so they exist first and
    // are destroyed last. Keep that order when adding an option.
    CAtlString locale, proxy, password, source, configuration;
    std::vector<CAtlString> categories, languages, files, errors;
    bool verbose = false, ui = false;
    // These flags are shared on purpose. The four action parameters use one actionChosen, which is
    // how a second action is noticed, and "configuration" and "guid" use one configurationGiven
    // for the same reason.
    bool actionChosen = false, errorChosen = false, guiMode = true, configurationGiven = false;
    CmdLineAction action = &Normal;

    CStringParameter localeParam { locale };
    CStringParameter proxyParam { proxy };
    CStringParameter passwordParam { password };
    CPathParameter sourceParam { source };
    CMultiValueParameter categoriesParam { categories };
    CMultiValueParameter languagesParam { languages };
    CMultiValueParameter filesParam { files };
    CFlagParameter verboseParam { verbose };
    CFlagParameter uiParam { ui };
    CValueActionParameter configurationParam { configurationGiven };
    CValueActionParameter guidParam { configurationGiven };
    CActionParameter installAllParam { action, actionChosen, guiMode };
    CActionParameter waitForCDParam { action, actionChosen, guiMode };
    CActionParameter versionParam { action, actionChosen, guiMode };
    CActionParameter helpParam { action, actionChosen, guiMode };
    // Has a flag of its own instead of actionChosen, and an error can still replace an action
    // already taken: "-installall -x -source" ends in "usage".
    CErrorParameter errorParam { action, errorChosen, guiMode, errors };
    // Last, so it is destroyed before the parameters it points to.
    CCommandLineParser parser;
};

struct Case {
    std::vector<const char*> words;
    // What ParseArguments returns. Unknown words alone leave it true; a missing value, a refused
    // second action or a failed load makes it false.
    bool result;
    std::string state;
    std::vector<std::string> errors;
};

// googletest finds this by its name and signature and uses it to describe a failing row. The
// brackets make empty words visible; without it the struct would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    for (const char* word : c.words)
        *os << '[' << word << ']';
}

class CommandLines : public testing::TestWithParam<Case> { };

TEST_P(CommandLines, ChooseActionValuesFilesAndErrors)
{
    const Case& c = GetParam();
    // A new table for each row, because choices and values outlast a parse and would spill into
    // the next row.
    Options options;
    EXPECT_EQ(options.parse(c.words), c.result);
    EXPECT_EQ(options.state(), c.state);
    EXPECT_EQ(options.errorTexts(), c.errors);
}

// An unknown word is only noted, and the action stays as it was; a missing value or a refused
// option switches to the usage text. A missing value does not use up the next word: "-proxy -x"
// reports both the missing value and the unknown "x". In the row with "\source" followed by
// "\\server\share", the value's first backslash is taken as an option prefix, which leaves
// "\server\share" to be reported as unknown.
INSTANTIATE_TEST_SUITE_P(Parser, CommandLines,
    testing::Values(
        // Prefixes and switches.
        Case { {}, true, "normal gui", {} }, Case { { "-verbose" }, true, "normal gui verbose", {} },
        Case { { "--verbose" }, true, "normal gui verbose", {} },
        Case { { "\\verbose" }, true, "normal gui verbose", {} },
        Case { { "-verbose", "--verbose" }, true, "normal gui verbose", {} },
        Case { { "---verbose" }, true, "normal gui", { "Unknown: \"-verbose\"" } },
        Case { { "-" }, true, "normal gui", { "Unknown: \"\"" } },
        Case { { "-Verbose", "-UI" }, true, "normal gui", { "Unknown: \"Verbose\"", "Unknown: \"UI\"" } },
        Case { { "-verbose:x" }, true, "normal gui", { "Unknown: \"verbose\"" } },
        Case { { "-verbose:" }, true, "normal gui", { "Unknown: \"verbose\"" } },
        Case { { "-nothing:1", "-ui" }, true, "normal gui ui", { "Unknown: \"nothing\"" } },
        // Values: next word or inline after the first colon, never stripped.
        Case { { "-proxy", "host:8080" }, true, "normal gui proxy=host:8080", {} },
        Case { { "-proxy:host:8080" }, true, "normal gui proxy=host:8080", {} },
        Case { { "-proxy:" }, true, "normal gui proxy=", {} },
        Case { { "--proxy:-x" }, true, "normal gui proxy=-x", {} },
        // A value that starts like an option only fits in the inline form.
        Case { { "\\source:\\\\server\\share" }, true, "normal gui source=\\\\server\\share", {} },
        Case { { "\\source", "\\\\server\\share" }, false, "usage",
            { "Missing value: \"source\"", "Unknown: \"\\server\\share\"" } },
        Case { { "-source", "/a", "-source", "/b" }, true, "normal gui source=/b", {} },
        Case { { "-locale", "de", "-AppleLanguages", "fr" }, true, "normal gui locale=fr", {} },
        Case { { "-c", "a", "--c", "b", "-c:c", "-l", "en" }, true,
            "normal gui c=[\"a\",\"b\",\"c\"] l=[\"en\"]", {} },
        Case { { "-password", "secret" }, true, "normal gui password=secret", {} },
        // Missing values choose the usage text; the next word is read as an option.
        Case { { "-source" }, false, "usage", { "Missing value: \"source\"" } },
        Case { { "-proxy", "-verbose" }, false, "usage verbose", { "Missing value: \"proxy\"" } },
        Case { { "-proxy", "-x" }, false, "usage", { "Missing value: \"proxy\"", "Unknown: \"x\"" } },
        // Words without prefix are files, kept as typed.
        Case { { "a.xml", "", "password", "secret" }, true,
            "normal gui files=[\"a.xml\",\"\",\"password\",\"secret\"]", {} },
        // Actions.
        Case { { "-installall" }, true, "installall", {} },
        Case { { "-waitforcd", "-ui" }, true, "waitforcd gui ui", {} }, Case { { "-?" }, true, "usage", {} },
        Case { { "-installall", "-help" }, false, "usage",
            { "Illegal: \"help\"", "Illegal: \"help\"", "Illegal: \"help\"" } },
        Case { { "-installall", "-installall" }, false, "usage", { "Illegal: \"installall\"" } },
        // Collected errors come in word order, not in the order of the words typed.
        Case { { "-installall", "-version", "-h" }, false, "usage",
            { "Illegal: \"h\"", "Illegal: \"h\"", "Illegal: \"h\"", "Illegal: \"version\"" } },
        Case { { "-installall", "-x", "-source" }, false, "usage",
            { "Unknown: \"x\"", "Missing value: \"source\"" } },
        // Value actions sharing one flag: only the first is used.
        Case { { "-configuration", "/c" }, true, "normal gui configuration=/c", {} },
        Case { { "-configuration", "bad" }, false, "normal gui configuration=bad", {} },
        Case { { "-guid:g1", "-configuration", "/c" }, false, "usage configuration=g1",
            { "Illegal: \"configuration\"" } }));

// The password never shows in an error text; its option still gets it.
INSTANTIATE_TEST_SUITE_P(Password, CommandLines,
    testing::Values(
        Case { { "-password:secret", "-x" }, true, "normal gui password=secret", { "Unknown: \"x\"" } },
        Case { { "-password" }, false, "usage", { "Missing value: \"password\"" } },
        Case { { "-password", "-secret" }, false, "usage",
            { "Missing value: \"password\"", "Unknown: \"***\"" } },
        Case { { "-password", "-se:cret" }, false, "usage",
            { "Missing value: \"password\"", "Unknown: \"***\"" } },
        Case { { "-password", "-source" }, false, "usage",
            { "Missing value: \"password\"", "Missing value: \"***\"" } },
        Case { { "-PASSWORD", "-secret", "-y" }, true, "normal gui",
            { "Unknown: \"PASSWORD\"", "Unknown: \"***\"", "Unknown: \"y\"" } },
        Case { { "---password", "-secret" }, true, "normal gui",
            { "Unknown: \"-password\"", "Unknown: \"***\"" } }));

// A class of its own, because a parameterised test body runs for all rows of its suite and these
// rows need a differently built table.
class Passwords : public testing::TestWithParam<Case> { };

// Here words without prefix are errors too, so "Ignored" texts show.
TEST_P(Passwords, AreMaskedInIgnoredTexts)
{
    const Case& c = GetParam();
    Options options(true);
    EXPECT_EQ(options.parse(c.words), c.result);
    EXPECT_EQ(options.state(), c.state);
    EXPECT_EQ(options.errorTexts(), c.errors);
}

// Masking starts at the word "password", here also spelt "Password", even where it is no valid
// option. Without a colon the next word is hidden and the one after it shows again: "password
// secret other" gives "password", "***", "other". With a colon all the rest of that word is
// hidden, so "Password:se:cret" becomes "Password:***", and the next word is shown. Spelt
// properly, "-password" takes its value, and no error mentions it.
INSTANTIATE_TEST_SUITE_P(Parser, Passwords,
    testing::Values(Case { { "x", "" }, true, "normal gui", { "Ignored: \"x\"", "Ignored: \"\"" } },
        Case { { "password", "secret", "other" }, true, "normal gui",
            { "Ignored: \"password\"", "Ignored: \"***\"", "Ignored: \"other\"" } },
        Case { { "password:secret" }, true, "normal gui", { "Ignored: \"password:***\"" } },
        Case { { "Password:se:cret" }, true, "normal gui", { "Ignored: \"Password:***\"" } },
        Case {
            { "-Password", "secret" }, true, "normal gui", { "Unknown: \"Password\"", "Ignored: \"***\"" } },
        Case { { "-Password:secret", "other" }, true, "normal gui",
            { "Unknown: \"Password\"", "Ignored: \"other\"" } },
        Case { { "-password", "secret", "other" }, true, "normal gui password=secret",
            { "Ignored: \"other\"" } },
        // A word that was another option's value is no password.
        Case { { "-source", "password", "x" }, true, "normal gui source=password", { "Ignored: \"x\"" } }));

TEST(CommandLineParser, WideWordsParseLikeNarrowOnes)
{
    Options options;
    // The proxy value holds a colon itself: only the first one separates, so the value is
    // everything from the host on, ":1" included.
    std::vector<const wchar_t*> words { L"mosaiq", L"-proxy:h\u00f6st:1", L"-installall", L"f\u00e9" };
    EXPECT_TRUE(
        options.parser.ParseArguments(static_cast<int>(words.size()), const_cast<wchar_t**>(words.data())));
    // Compares with a narrow literal, so the compiler has to encode such literals as UTF-8, as
    // text() does.
    EXPECT_EQ(options.state(), "installall proxy=h\u00f6st:1 files=[\"f\u00e9\"]");
}

TEST(CommandLineParser, WordsNotUtf8AreRefusedBeforeAnyIsReadAndNullWordsAreEmpty)
{
    struct Case {
        const char* bytes;
        bool valid;
    } cases[] = {
        { "/a\xff/b", false }, // a byte UTF-8 never has
        { "/a\xc0\xaf", false }, // overlong "/"
        { "/a\xed\xa0\x80", false }, // a surrogate
        { "/a\xe2\x82", false }, // cut short
        { "/a\xf4\x90\x80\x80", false }, // beyond U+10FFFF
        { "/a\x80", false }, // a stray continuation byte
        { "/M\xc3\xbcnchen/\xe2\x82\xac", true },
        { "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The check is asked directly first and then through the parser, so the two cannot drift
        // apart.
        EXPECT_EQ(CCommandLineParser::IsValidUtf8(c.bytes), c.valid);
        Options options;
        // "-destination" is not registered in this table. With valid bytes it is merely an unknown
        // word, which leaves the result true, so the outcome depends on the bytes alone.
        std::vector<char*> words { const_cast<char*>("mosaiq"), const_cast<char*>("-installall"),
            const_cast<char*>("-destination"), const_cast<char*>(c.bytes) };
        EXPECT_EQ(options.parser.ParseArguments(static_cast<int>(words.size()), words.data()), c.valid);
        // -1 means that no word was refused. Otherwise it is the word's index with the program
        // name as 0: "-installall" is 1, "-destination" 2 and the bytes 3.
        EXPECT_EQ(options.parser.WordNotUtf8(), c.valid ? -1 : 3);
        // Refused whole: not even the action before it was taken.
        if (!c.valid) {
            // A fresh table is the yardstick: "normal gui" with no field set, although a valid
            // "-installall" stood in front.
            EXPECT_EQ(options.state(), Options().state());
        }
    }
    Options options;
    // The null pointer stands in the middle to show that it does not end the list: it becomes an
    // empty file name, and "-ui" behind it is still read.
    std::vector<char*> words { const_cast<char*>("mosaiq"), const_cast<char*>("-source"),
        const_cast<char*>("/a/b"), nullptr, const_cast<char*>("-ui") };
    EXPECT_TRUE(options.parser.ParseArguments(static_cast<int>(words.size()), words.data()));
    EXPECT_EQ(options.state(), "normal gui source=/a/b files=[\"\"] ui");
    // With a count of 0 there is not even a program name, and the null array must not be read.
    EXPECT_TRUE(options.parser.ParseArguments(0, static_cast<char**>(nullptr)));
}

TEST(CommandLineParser, WithoutDefaultParameterABareWordEndsParsing)
{
    Options options;
    options.parser.SetDefaultCommand(nullptr);
    // The second "-installall" is there to leave an "Illegal" error waiting when "bare" ends the
    // parse; "-ui" shows whether anything is read afterwards.
    EXPECT_FALSE(options.parse({ "-verbose", "-installall", "-installall", "bare", "-ui" }));
    // Stopped at once: no later word, and no collected error either.
    EXPECT_EQ(options.state(), "installall verbose");
    EXPECT_TRUE(options.errorTexts().empty());
}

TEST(CommandLineParser, ASecondPassSeesTheFirstPassesChoices)
{
    Options options;
    EXPECT_TRUE(options.parse({ "-waitforcd" }));
    // The action flag lives in Options and is still set from the first pass, so "-installall" is
    // refused though it is the only action here. "-verbose" is still read after it.
    EXPECT_FALSE(options.parse({ "-installall", "-verbose" }));
    // "gui" is gone, as the usage text replaced "waitforcd" and turned the GUI mode off.
    EXPECT_EQ(options.state(), "usage verbose");
    EXPECT_EQ(options.errorTexts(), std::vector<std::string> { "Illegal: \"installall\"" });
}

TEST(CommandLineParser, ValueActionWithoutCallbackFails)
{
    bool done = false;
    // Initialize is left out on purpose, so the parameter has no callback to call.
    CValueActionParameter parameter(done);
    EXPECT_FALSE(parameter.Parse(L"guid", L"x"));
    // The flag stays unset, so a failed attempt does not count as the one value action allowed.
    EXPECT_FALSE(done);
    // This failure carries no text, so a false result does not promise that GetError explains it.
    EXPECT_TRUE(parameter.GetError().IsEmpty());
}

} // namespace
