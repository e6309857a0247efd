/*
 * Drives the application factory with whole command lines and checks what it stored, whether it
 * would ask for root, which words it passes to an elevated re-run and which code a run ends with.
 * Words go in through parse, which adds the program name, and runs go through runQuietly, which
 * keeps their console output out of the test log. Most tests are tables whose rows get a factory
 * of their own, because parsed words stay in its context. The elevation test also changes an
 * environment variable, which the whole process shares, and sets it again at its end.
 */
#include "CApplicationFactory.h"

#include "ConfigurationWrapper.h"
#include "ConsoleCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Parses words (without the program name) into factory.
void parse(CApplicationFactory& factory, std::vector<std::string> words)
{
    // The program name takes index 0, so the first word a test gives is argument 1. This has to
    // come before the pointers are collected, since inserting moves the strings.
    words.insert(words.begin(), "mosaiq");
    std::vector<char*> argv;
    // The pointers lead into the local copy of the words and are good only until this function
    // returns.
    for (std::string& word : words)
        argv.push_back(word.data());
    // A null pointer ends the array, as in main; the count passed below comes from words and
    // leaves it out.
    argv.push_back(nullptr);
    factory.ParseArguments(int(words.size()), argv.data());
}

int runQuietly(CApplicationFactory& factory)
{
    // Stays -1 if the run is never reached, a code no test expects.
    int code = -1;
    // The two captures are nested so that one run is covered by both; the code comes out through
    // the reference.
    consoletest::capture(1, [&] { consoletest::capture(2, [&] { code = factory.Run(); }); });
    return code;
}

// The macro has to be a string literal, as the compiler joins it to the text after it.
const std::string exampleConfig = MOSAIQ_EXAMPLES_DIR "/gallery-set/config";

} // namespace

TEST(CApplicationFactoryTest, ElevationFollowsWindowsAndRights)
{
    // A process that is root already has nothing to ask for, so the rows marked !root expect false
    // there and the table holds for either kind of user.
    const bool root = ::geteuid() == 0;
    struct Case {
        std::vector<std::string> words;
        bool guiMode;
        bool elevates;
    };
    // Elevation does not simply follow guiMode: "-installall -ui" has guiMode false and still
    // elevates, because it shows windows. "--forceuser" and "\authorized" have guiMode true and do
    // not elevate.
    const Case cases[] = {
        { {}, true, !root },
        { { "-installall" }, false, false },
        { { "-installall", "-ui" }, false, !root },
        { { "--forceuser" }, true, false },
        { { "\\authorized" }, true, false },
        { { "-repair" }, true, !root },
        { { "-uninstall" }, false, false },
    };
    // The real system places: the test's own system root would keep every
    // run on the caller's folders.
    const QByteArray systemRoot = qgetenv("MOSAIQ_SYSTEM_ROOT");
    // Each row runs once without and once with the test's own system root; in the second pass no
    // row may elevate, whatever its own flag says.
    for (const bool ownRoot : { false, true }) {
        if (ownRoot)
            qputenv("MOSAIQ_SYSTEM_ROOT", systemRoot);
        else
            qunsetenv("MOSAIQ_SYSTEM_ROOT");
        for (const Case& c : cases) {
            // A new factory for each row: an action left over from the row before would make the
            // next one a second action, which is an error.
            CApplicationFactory factory;
            parse(factory, c.words);
            SCOPED_TRACE(c.words.empty() ? std::string("(none)") : c.words[0]);
            SCOPED_TRACE(ownRoot);
            EXPECT_EQ(factory.Context().guiMode, c.guiMode);
            EXPECT_EQ(factory.NeedsElevation(), c.elevates && !ownRoot);
        }
    }
    // Set once more so that the saved value is in place whatever order the loop above uses.
    qputenv("MOSAIQ_SYSTEM_ROOT", systemRoot);
}

TEST(CApplicationFactoryTest, AuthorizedArgumentsNeverCarryThePassword)
{
    CApplicationFactory factory;
    // The password comes twice, as two words and inline. The later one wins, so "other" is stored,
    // and both spellings have to vanish from the re-run's words.
    parse(factory,
        { "-proxy", "host:3128", "-password", "secret", "--password:other", "-username", "ann", "-ui",
            "-locale", "de" });
    EXPECT_EQ(QString(factory.Context().password), QStringLiteral("other"));
    // The last three words are the factory's own, appended after the caller's; the locale is
    // repeated although "-locale de" was kept.
    const QStringList expected { "-proxy", "host:3128", "-username", "ann", "-ui", "-locale", "de",
        "--authorized", "--locale", "de" };
    EXPECT_EQ(factory.GetAuthorizedArguments(), expected);
    EXPECT_EQ(QString(factory.GetFullExePath()),
        QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
}

// The re-run's words are this run's words less exactly those the parser read
// as the password, its value or a word it would show masked, however the
// option was spelt; every other word stays, in order.
TEST(CApplicationFactoryTest, AuthorizedArgumentsFollowTheParsersReading)
{
    struct Case {
        std::vector<std::string> words;
        const char* password; // as the parser took it
        // What is left before the words the factory appends itself.
        std::vector<std::string> kept;
    };
    // In the first row the word after "-password" has a prefix and so is no value: it is read as
    // the option again and takes "hunter2", which leaves only "-ui". Misspelt forms such as
    // "-Password" set nothing, yet their "s1" is dropped too. The last row shows that words are
    // dropped by their role and not by their text: "password" stays as the user name and goes as
    // the password.
    const Case cases[] = {
        { { "-password", "-password", "hunter2", "-ui" }, "hunter2", { "-ui" } },
        { { "-locale", "d%", "-password", "\\password", "Zq9x", "-installall" }, "Zq9x",
            { "-locale", "d%", "-installall" } },
        { { "\\password", "s1", "-ui" }, "s1", { "-ui" } },
        { { "--password", "s1", "file.scrivlet" }, "s1", { "file.scrivlet" } },
        { { "-password:in:line", "-ui" }, "in:line", { "-ui" } },
        { { "-Password", "s1", "-ui" }, "", { "-ui" } },
        { { "---password", "s1", "-ui" }, "", { "-ui" } },
        { { "-ui", "-PASSWORD:s1" }, "", { "-ui" } },
        { { "\\Password:s1", "-ui" }, "", { "-ui" } },
        { { "-password", "-s1", "-ui" }, "", { "-ui" } },
        { { "-password", "\\s1", "-verbose" }, "", { "-verbose" } },
        { { "-password", "-bogus:x", "-ui" }, "", { "-ui" } },
        { { "-ui", "-password" }, "", { "-ui" } },
        // A known option right after is read as that option, and kept.
        { { "-password", "-locale", "de" }, "", { "-locale", "de" } },
        { { "-password", "", "-ui" }, "", { "-ui" } },
        { { "password", "s1", "file.scrivlet" }, "", { "file.scrivlet" } },
        { { "-username", "password", "-password", "password" }, "password", { "-username", "password" } },
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& word : c.words)
            shown += "[" + word + "]";
        SCOPED_TRACE(shown);
        CApplicationFactory factory;
        parse(factory, c.words);
        EXPECT_EQ(QString(factory.Context().password), QString::fromUtf8(c.password));
        QStringList words = factory.GetAuthorizedArguments();
        // Fatal on failure, because the calls to mid below count three words back from the end.
        ASSERT_GE(words.size(), 3);
        // The third word, the locale's value, is not compared: most rows name no locale, so the
        // table has nothing to expect.
        EXPECT_EQ(words.mid(words.size() - 3, 2), QStringList({ "--authorized", "--locale" }));
        words = words.mid(0, words.size() - 3);
        QStringList kept;
        for (const std::string& word : c.kept)
            kept << QString::fromStdString(word);
        EXPECT_EQ(words, kept);
        // Parked for a self-update, the same words.
        EXPECT_EQ(factory.Context().GetArgumentsWithoutPassword(), kept);
    }
}

TEST(CApplicationFactoryTest, ArgumentsNotUtf8KeepNoWordForTheRerun)
{
    CApplicationFactory factory;
    // The literal is split to end the hex escape: "\xff1" in one piece would be a single escape
    // and not a byte followed by "1".
    parse(factory,
        { "-ui", "-password",
            "s\xff"
            "1" });
    // Counted with the program name as 0, so 3 is the password's value.
    EXPECT_EQ(factory.ArgumentNotUtf8(), 3);
    const QStringList words = factory.GetAuthorizedArguments();
    // Even "-ui", which stands before the bad word, is gone; just the appended words remain.
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[0], QStringLiteral("--authorized"));
}

TEST(CApplicationFactoryTest, ParseOutcomes)
{
    struct Case {
        std::vector<std::string> words;
        int code;
        size_t errors;
    };
    // 666 is the code of the usage text, whether "-help" asked for it or an error led to it, and
    // "-version" ends with 0. Rows with a real action also hold an error, so nothing gets
    // installed or removed.
    const Case cases[] = {
        { { "-help" }, 666, 0 },
        { { "-?" }, 666, 0 },
        { { "-h" }, 666, 0 },
        { { "--version" }, 0, 0 },
        { { "-guid", "x", "-configuration", exampleConfig, "-version" }, 666, 1 },
        { { "-installall", "-uninstall" }, 666, 1 },
        { { "-version", "-destination" }, 666, 1 },
        { { "-u", "one", "-g", "two", "-version" }, 0, 0 },
    };
    for (const Case& c : cases) {
        CApplicationFactory factory;
        parse(factory, c.words);
        SCOPED_TRACE(c.words[0] + " ... " + c.words.back());
        EXPECT_EQ(runQuietly(factory), c.code);
        EXPECT_EQ(factory.Context().errors.size(), c.errors);
    }
}

TEST(CApplicationFactoryTest, UAndGAreStored)
{
    CApplicationFactory factory;
    // Mixes the two ways to give a value, next word and after a colon. "-c" collects both of its
    // values, and the folder at the end exists, so it is accepted as the one file.
    parse(factory, { "-u", "one", "-g:two", "-c", "maps", "-c", "shapes", "-l", "de", exampleConfig });
    EXPECT_EQ(QString(factory.Context().u), QStringLiteral("one"));
    EXPECT_EQ(QString(factory.Context().g), QStringLiteral("two"));
    EXPECT_EQ(factory.Context().categories.size(), 2u);
    EXPECT_EQ(factory.Context().languages.size(), 1u);
    ASSERT_EQ(factory.Context().files.size(), 1u);
    EXPECT_TRUE(factory.Context().errors.empty());
}

// A word without a prefix is a configuration to open only on the wizard's
// road, and only as the first such word naming what exists; any other is a
// mistyped option and is refused as one, before anything runs.
TEST(CApplicationFactoryTest, BareWordsOutsideTheWizardsFileAreRefused)
{
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> errors;
    };
    // The hint line follows only when the refused word is an option's name without its dash:
    // "installall" gets one, "no/such/set" does not. The example folder is accepted alone, but
    // refused the second time and after "--installall".
    const Case cases[] = {
        { { exampleConfig }, {} },
        { { "installall" },
            { "Unknown: \"installall\"",
                "an option is written with \"-\" or \"--\" before it: --installall" } },
        { { "no/such/set" }, { "Unknown: \"no/such/set\"" } },
        { { exampleConfig, exampleConfig }, { "Unknown: \"" + exampleConfig + "\"" } },
        { { "--installall", exampleConfig }, { "Unknown: \"" + exampleConfig + "\"" } },
        { { "--uninstall", "-guid", "x", "keepconfigs" },
            { "Unknown: \"keepconfigs\"",
                "an option is written with \"-\" or \"--\" before it: --keepconfigs" } },
        { { "" }, { "Unknown: \"\"" } },
        // "password" without its dash: the word after it may be the password.
        { { "--installall", "password", "Zq9secret" },
            { "Unknown: \"password\"", "an option is written with \"-\" or \"--\" before it: --password",
                "Unknown: \"***\"" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.empty() ? std::string() : c.words.back());
        CApplicationFactory factory;
        parse(factory, c.words);
        std::vector<std::string> errors;
        for (const CAtlString& error : factory.Context().errors)
            errors.push_back(QString(error).toStdString());
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(factory.HasParameterErrors(), !c.errors.empty());
    }
}

TEST(CApplicationFactoryTest, ConfigurationByFolderFileOrNothing)
{
    {
        CApplicationFactory factory;
        parse(factory, { "-configuration", exampleConfig });
        EXPECT_TRUE(factory.Configuration()->IsLoaded());
        // Only the beginning is compared, so whatever may follow the default sheet is left open.
        EXPECT_TRUE(factory.StyleSheet().startsWith(CApplicationFactory::DEFAULT_STYLE_SHEET));
    }
    {
        CApplicationFactory factory;
        // A file is read as a configuration file, not as a folder.
        parse(factory, { "-configuration", exampleConfig + "/about.txt" });
        // The load fails, but the path is still stored as given.
        EXPECT_FALSE(factory.Configuration()->IsLoaded());
        EXPECT_EQ(QString(factory.Context().configurationPath),
            QString::fromStdString(exampleConfig + "/about.txt"));
    }
    {
        // A relative path is resolved against the current folder, so that folder has to be a known
        // one before parsing.
        QDir::setCurrent(mosaiq::test::tempDir());
        CApplicationFactory factory;
        parse(factory, { "-installall", "-configuration", "missing/set" });
        EXPECT_FALSE(factory.Configuration()->IsLoaded());
        EXPECT_EQ(QString(factory.Context().configurationPath), mosaiq::test::tempDir() + "/missing/set");
        // A configuration that did not load ends the action with 1, distinct from the usage text's
        // 666.
        EXPECT_EQ(runQuietly(factory), 1);
    }
}

TEST(CApplicationFactoryTest, DefaultStyleSheetIsOneLine)
{
    // A count of characters, so it has to change together with the sheet's text.
    EXPECT_EQ(CApplicationFactory::DEFAULT_STYLE_SHEET.size(), 189);
}

TEST(CApplicationFactoryTest, JustUpdatedReparsesTheParkedWords)
{
    // The words have to be parked before the parse, which is where "-justupdated" picks them up;
    // if parking fails, the rest would check nothing.
    ASSERT_TRUE(NGallerySet::CCmdLineContext::PushArguments({ "-installall" }));
    CApplicationFactory factory;
    parse(factory, { "-justupdated" });
    // The parked action is a second action: the usage text.
    EXPECT_EQ(runQuietly(factory), 666);
    // The context now lists the parked words in place of the one that was typed.
    EXPECT_EQ(factory.Context().arguments, QStringList { "-installall" });
}
