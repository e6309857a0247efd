/*
 * Checks how CAuthentication finds and starts kdesu, gksudo or sudo, with shell scripts standing
 * in for the tools. Each ElevationTest works in a folder named after the test: the stubs written
 * there leave their records beside themselves, and the test reads these back once the tool has
 * ended. PATH belongs to the whole process, so it is pointed at that folder before a test and put
 * back afterwards. Passwords come from a callback or, in one test, from the real dialogs answered
 * by a timer. The escaping tests at the end need no stubs.
 */
#include "CAuthentication.h"
#include "CPasswordDialog.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Stub elevation tools on a PATH of their own: each records the arguments it
// got (NUL-separated) and, for sudo, every line of its standard input.
class ElevationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset PATH and an empty one both read as an empty array, so whether it was set is
        // kept separately for TearDown.
        m_hadPath = qEnvironmentVariableIsSet("PATH");
        m_savedPath = qgetenv("PATH");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = mosaiq::test::tempDir() + QStringLiteral("/stubs-") + QString::fromUtf8(info->name());
        // Records left by an earlier run would otherwise be taken for those of this one.
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        qputenv("PATH", QFile::encodeName(m_dir));
    }

    void TearDown() override
    {
        if (m_hadPath)
            qputenv("PATH", m_savedPath);
        else
            qunsetenv("PATH");
    }

    // A failed ASSERT_TRUE leaves only this helper, not the test that called it. With executable
    // false the file keeps the permissions it was created with, which include no execute bit.
    void writeScript(const QString& name, const QByteArray& body, bool executable = true)
    {
        QFile file(m_dir + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.write(body);
        file.close();
        if (executable)
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }

    // Ends every argument with a NUL, the one byte an argument cannot hold, so empty arguments and
    // those with spaces or newlines stay distinct. Each run overwrites the record of the run
    // before.
    QByteArray recorder(const QString& tool) const
    {
        return "for a; do printf '%s\\0' \"$a\"; done > '" + QFile::encodeName(record(tool, "argv")) + "'\n";
    }

    void addTool(const QString& tool, int exitCode)
    {
        writeScript(tool, recorder(tool) + "exit " + QByteArray::number(exitCode) + "\n");
    }

    // A sudo that asks for the password prompts times, then ends with 7.
    void addSudo(int prompts)
    {
        // The loop needs one full line for each prompt: when the input ends early, read fails and
        // the script ends with 99, so 7 proves that every prompt was answered. The empty IFS and
        // -r keep blanks and backslashes of the password as they came, and the lines are appended
        // in the order of the prompts.
        writeScript(QStringLiteral("sudo"),
            recorder(QStringLiteral("sudo")) + "i=0\nwhile [ $i -lt " + QByteArray::number(prompts)
                + " ]; do\n"
                  "  printf 'PASSWORD:'\n"
                  "  IFS= read -r pw || exit 99\n"
                  "  printf '%s\\n' \"$pw\" >> '"
                + QFile::encodeName(record(QStringLiteral("sudo"), "stdin"))
                + "'\n"
                  "  i=$((i+1))\n"
                  "done\n"
                  "printf 'sudo done\\n'\n"
                  "exit 7\n");
    }

    // Names the record for both the stub that writes it and the check that reads it: "sudo" and
    // "argv" give sudo.argv in the test's folder.
    QString record(const QString& tool, const char* what) const
    {
        return m_dir + QLatin1Char('/') + tool + QLatin1Char('.') + QLatin1String(what);
    }

    QStringList argv(const QString& tool) const
    {
        QFile file(record(tool, "argv"));
        // The marker keeps a tool that never ran apart from one that ran without arguments, which
        // gives an empty list.
        if (!file.open(QIODevice::ReadOnly))
            return { QStringLiteral("<not run>") };
        QByteArray data = file.readAll();
        QStringList args;
        for (const QByteArray& part : data.split('\0'))
            args << QString::fromUtf8(part);
        args.removeLast(); // after the last NUL
        return args;
    }

    // Empty both when nothing was read and when the stub left no record at all.
    QByteArray stdinOf(const QString& tool) const
    {
        QFile file(record(tool, "stdin"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_dir;
    QByteArray m_savedPath;
    bool m_hadPath = false;
};

// The space in the path and the blank, dollar sign and quotes in the arguments each change the
// command if a shell sees them unquoted.
const QString kProgram = QStringLiteral("/opt/Orvan Scrivlet/bin/installer");
const QStringList kArguments
    = { QStringLiteral("a b"), QStringLiteral("$HOME"), QStringLiteral("it's"), QStringLiteral("\"q\"") };

TEST_F(ElevationTest, ToolsAreTriedInOrderKdesuGksudoSudo)
{
    struct Case {
        const char* name;
        bool kdesu, gksudo, sudo;
        const char* expectedTool;
        int expectedResult;
    };
    // The stubs end with different numbers, so the result alone names the tool that ran. In the
    // first case all three are there: 3 must come back, and neither gksudo nor sudo may leave a
    // record.
    const Case cases[] = {
        { "all three", true, true, true, "kdesu", 3 },
        { "gksudo and sudo", false, true, true, "gksudo", 4 },
        { "only sudo", false, false, true, "sudo", 7 },
        { "none", false, false, false, nullptr, CAuthentication::kNoElevationTool },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stubs and records of the case before would change what is found and what seems to have
        // run.
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        qputenv("PATH", QFile::encodeName(m_dir));
        if (c.kdesu)
            addTool(QStringLiteral("kdesu"), 3);
        if (c.gksudo)
            addTool(QStringLiteral("gksudo"), 4);
        if (c.sudo)
            addSudo(1);

        CAuthentication authentication(nullptr);
        // Answers the stub's prompt in code, so no dialog opens and waits for a user.
        authentication.setPasswordPrompt([](QWidget*, const QString&, QString& password, bool) {
            password = QStringLiteral("pw");
            return true;
        });
        EXPECT_EQ(authentication.runElevated(kProgram, kArguments, QString(), false), c.expectedResult);
        for (const char* tool : { "kdesu", "gksudo", "sudo" }) {
            const bool ran = QFile::exists(record(QLatin1String(tool), "argv"));
            // For the case without tools expectedTool is null, which makes the right side false
            // for each name: no record may exist.
            EXPECT_EQ(ran, c.expectedTool && qstrcmp(tool, c.expectedTool) == 0) << tool;
        }
    }
}

// Behaves like the real kdesu: options, "--", then every word quoted once,
// joined and run by a shell.
const char kKdesuLike[] = R"sh(q="'"
quote() {
  rest=$1 out=
  while :; do
    case $rest in
      *"$q"*) out="$out${rest%%"$q"*}'\''"; rest=${rest#*"$q"} ;;
      *) out="$out$rest"; break ;;
    esac
  done
  printf "'%s'" "$out"
}
while [ $# -gt 0 ]; do
  case $1 in
    -u) shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
command=
for a; do command="$command $(quote "$a")"; done
exec /bin/sh -c "$command"
)sh";

TEST_F(ElevationTest, KdesuGetsPlainEntriesThatReachTheProgramUnchanged)
{
    // The recorder comes before the part that shifts options away, so it still sees the complete
    // argument list.
    writeScript(QStringLiteral("kdesu"), recorder(QStringLiteral("kdesu")) + kKdesuLike);
    // The elevated program, in a folder with a space, records what it got.
    QDir(m_dir).mkpath(QStringLiteral("Orvan Scrivlet"));
    const QString program = m_dir + QStringLiteral("/Orvan Scrivlet/installer");
    writeScript(QStringLiteral("Orvan Scrivlet/installer"), recorder(QStringLiteral("program")) + "exit 5\n");
    // Adds a word that looks like an option, one with line ends and an empty one, which vanishes
    // unless it is quoted on the way.
    const QStringList arguments = kArguments
        + QStringList { QStringLiteral("--authorized"), QStringLiteral("line1\nline2\n"), QString() };

    CAuthentication authentication(nullptr);
    // The 5 is the exit code of the program itself, handed on through the shell and the kdesu
    // stub.
    EXPECT_EQ(authentication.kdesu(program, arguments, QString(), false), 5);
    EXPECT_EQ(argv(QStringLiteral("kdesu")), QStringList({ "--", program }) + arguments);
    EXPECT_EQ(argv(QStringLiteral("program")), arguments);

    // Without this the last check could pass on the record of the first call.
    QFile::remove(record(QStringLiteral("program"), "argv"));
    // With a user given, -u and the name must stand before the "--" that ends kdesu's options.
    EXPECT_EQ(authentication.runElevated(program, arguments, QStringLiteral("bob"), true), 5);
    EXPECT_EQ(argv(QStringLiteral("kdesu")), QStringList({ "-u", "bob", "--", program }) + arguments);
    EXPECT_EQ(argv(QStringLiteral("program")), arguments);
}

// Whatever the caller's environment holds, the tool sees only the display,
// its authority and the language, and a PATH of the system's folders; the
// caller's own PATH stays as it was, however often a tool is looked for.
TEST_F(ElevationTest, ToolsGetACleanEnvironment)
{
    // The first five must reach the tool and the six after them must not, although all are set in
    // the caller.
    const std::pair<const char*, const char*> given[] = {
        { "DISPLAY", ":7" },
        { "XAUTHORITY", "/home/ann/.Xauthority" },
        { "LANG", "de_DE.UTF-8" },
        { "LC_ALL", "C.UTF-8" },
        { "LC_NUMERIC", "de_DE.UTF-8" },
        { "LD_LIBRARY_PATH", "/nonexistent/mosaiq-lib" },
        { "LD_AUDIT", "/nonexistent/mosaiq-audit.so" },
        { "QT_PLUGIN_PATH", "/nonexistent/mosaiq-plugins" },
        { "TMPDIR", "/nonexistent/mosaiq-tmp" },
        { "XDG_RUNTIME_DIR", "/nonexistent/mosaiq-run" },
        { "HOME", "/nonexistent/mosaiq-home" },
    };
    // Keeps for each name whether it was set and its value, so that the end of the test can unset
    // what was not there before.
    std::map<QByteArray, std::pair<bool, QByteArray>> saved;
    for (const auto& entry : given) {
        saved[entry.first] = { qEnvironmentVariableIsSet(entry.first), qgetenv(entry.first) };
        qputenv(entry.first, entry.second);
    }
    const QByteArray path = qgetenv("PATH");
    // In byte order, because the stub sorts with LC_ALL=C; another locale could order the lines
    // differently. PWD, SHLVL and _ are missing here since the stub filters them out: the shell
    // sets them by itself.
    const QByteArray expected = "DISPLAY=:7\nLANG=de_DE.UTF-8\nLC_ALL=C.UTF-8\nLC_NUMERIC=de_DE.UTF-8\n"
                                "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin\n"
                                "XAUTHORITY=/home/ann/.Xauthority\n";
    for (const char* tool : { "kdesu", "gksudo", "sudo" }) {
        SCOPED_TRACE(tool);
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        // Records its environment without a word of its own (no shell variables).
        writeScript(QLatin1String(tool),
            "/usr/bin/env | LC_ALL=C /usr/bin/sort | /bin/grep -Ev '^(PWD|SHLVL|_)=' > '"
                + QFile::encodeName(record(QLatin1String(tool), "env")) + "'\nexit 3\n");
        CAuthentication authentication(nullptr);
        // The second run shows that looking for a tool again adds nothing to PATH. The record read
        // below is that of the second run, which replaced the first.
        for (int run = 0; run < 2; ++run)
            EXPECT_NE(authentication.runElevated(kProgram, kArguments, QString(), false), 0);
        QFile recorded(record(QLatin1String(tool), "env"));
        // An ASSERT here would leave the test before the loop that puts the variables back.
        EXPECT_TRUE(recorded.open(QIODevice::ReadOnly));
        EXPECT_EQ(recorded.readAll(), expected);
        EXPECT_EQ(qgetenv("PATH"), path);
    }
    for (const auto& entry : saved) {
        if (entry.second.first)
            qputenv(entry.first.constData(), entry.second.second);
        else
            qunsetenv(entry.first.constData());
    }
}

// Unlike kdesu, gksudo gets program and arguments as a single text. In it the word it's is written
// 'it'\''s': the quote is closed, an escaped quote is added and a new quote opened.
TEST_F(ElevationTest, GksudoGetsOneCommandTextThatTheShellSplitsBackIntoTheWords)
{
    addTool(QStringLiteral("gksudo"), 4);
    CAuthentication authentication(nullptr);

    EXPECT_EQ(authentication.gksudo(kProgram, kArguments, QStringLiteral("bob"), false), 4);
    const QStringList args = argv(QStringLiteral("gksudo"));
    // Ends the test on a wrong count, as the lines below index the list.
    ASSERT_EQ(args.size(), 3);
    EXPECT_EQ(args[0], QStringLiteral("-u"));
    EXPECT_EQ(args[1], QStringLiteral("bob"));
    EXPECT_EQ(
        args[2], QStringLiteral("'/opt/Orvan Scrivlet/bin/installer' 'a b' '$HOME' 'it'\\''s' '\"q\"'"));

    QProcess shell;
    // Lets a real shell split the text again. printf repeats its format for each word, so every
    // word comes out with a NUL behind it, and $HOME must come back as it was typed.
    shell.start(
        QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + args[2] });
    ASSERT_TRUE(shell.waitForFinished(30000));
    QStringList words;
    for (const QByteArray& word : shell.readAllStandardOutput().split('\0'))
        words << QString::fromUtf8(word);
    // The split leaves an empty part after the last NUL.
    words.removeLast();
    EXPECT_EQ(words, QStringList(kProgram) + kArguments);
}

TEST_F(ElevationTest, ExitCodesWhenNoToolRunsOrAToolDoesNotStart)
{
    CAuthentication authentication(nullptr);

    // PATH unset: only the KDE 4 folder is searched, and nothing is there.
    // That is a failure, and standard error says why.
    qunsetenv("PATH");
    // A shell named sh lies in the usual system folders, so a false here shows that no default
    // list takes the place of an unset PATH.
    EXPECT_FALSE(authentication.isFoundInPath(QStringLiteral("sh")));
    ::testing::internal::CaptureStderr();
    const int result = authentication.runElevated(kProgram, QString(), false);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, CAuthentication::kNoElevationTool);
    EXPECT_NE(result, 0);
    EXPECT_THAT(said, HasSubstr("No elevation tool"));
    EXPECT_THAT(said, HasSubstr(kProgram.toStdString()));
    // The search must not leave a PATH behind that the caller did not have.
    EXPECT_FALSE(qEnvironmentVariableIsSet("PATH"));

    // Found on PATH but cannot be executed.
    struct Case {
        const char* tool;
        int expected;
    };
    // The stub is there but lacks the execute permission, so it cannot start. The expected result
    // depends on the tool: -1 from kdesu and gksudo, 1 from sudo.
    const Case cases[] = { { "kdesu", -1 }, { "gksudo", -1 }, { "sudo", 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        qputenv("PATH", QFile::encodeName(m_dir));
        writeScript(QLatin1String(c.tool), "exit 0\n", false);
        EXPECT_EQ(authentication.runElevated(kProgram, kArguments, QString(), false), c.expected);
    }
}

TEST_F(ElevationTest, IsFoundInPathSkipsEmptyParts)
{
    addTool(QStringLiteral("gksudo"), 0);
    CAuthentication authentication(nullptr);
    // Puts empty parts before and after the real folder, which must still be found between them.
    qputenv("PATH", "::" + QFile::encodeName(m_dir) + ":");
    EXPECT_TRUE(authentication.isFoundInPath(QStringLiteral("gksudo")));
    // An empty part must not stand for the current folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir);
    qputenv("PATH", "::");
    EXPECT_FALSE(authentication.isFoundInPath(QStringLiteral("gksudo")));
    // The current folder is shared by the whole process, so later tests need it put back.
    QDir::setCurrent(previous);
}

// What the password callback was given in one call; passwordOnEntry is taken before the callback
// writes its own answer.
struct PromptCall {
    QString user;
    QString passwordOnEntry;
    bool retry;
};

TEST_F(ElevationTest, SudoGetsThePasswordOnStandardInputOnlyAndAsksAgainWhenRejected)
{
    addSudo(3);
    CAuthentication authentication(nullptr);
    std::vector<PromptCall> calls;
    // The second password has a character outside ASCII, quotes, a dollar sign and a backslash, so
    // a wrong encoding or a shell on the way would show in the record.
    const QStringList typed
        = { QStringLiteral("wrong 1"), QStringLiteral("s3cr€t$'\\"), QStringLiteral("third-Secret") };
    authentication.setPasswordPrompt([&](QWidget*, const QString& user, QString& password, bool retry) {
        calls.push_back({ user, password, retry });
        // The call is already stored, so the first one takes entry 0. A call too many would get an
        // empty string from value() instead of reading past the list.
        password = typed.value(int(calls.size()) - 1);
        return true;
    });

    ::testing::internal::CaptureStdout();
    const int result = authentication.sudo(kProgram, kArguments, QString(), true);
    const std::string forwarded = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, 7);
    // The -p option fixes the prompt text and -S makes sudo read the password from standard input.
    EXPECT_EQ(argv(QStringLiteral("sudo")), QStringList({ "-p", "PASSWORD:", "-S", kProgram }) + kArguments);
    // Each password must arrive as UTF-8 with exactly one line end, in the order typed.
    EXPECT_EQ(stdinOf(QStringLiteral("sudo")), (typed.join('\n') + '\n').toUtf8());

    ASSERT_EQ(calls.size(), 3u);
    // No user was passed to sudo, so the prompt must name root.
    EXPECT_EQ(calls[0].user, QStringLiteral("root"));
    EXPECT_TRUE(calls[0].passwordOnEntry.isEmpty());
    EXPECT_FALSE(calls[0].retry);
    for (size_t i = 1; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(calls[i].retry);
        // On a retry the callback starts with the rejected password: the second call sees "wrong
        // 1".
        EXPECT_EQ(calls[i].passwordOnEntry, typed[int(i) - 1]);
    }

    // The tool's output is forwarded; the password appears nowhere in it and
    // never in the tool's arguments.
    EXPECT_THAT(forwarded, HasSubstr("PASSWORD:"));
    EXPECT_THAT(forwarded, HasSubstr("sudo done"));
    for (const QString& password : typed) {
        EXPECT_THAT(forwarded, Not(HasSubstr(password.toStdString())));
        EXPECT_FALSE(argv(QStringLiteral("sudo")).join(' ').contains(password));
    }
}

TEST_F(ElevationTest, SudoWithAUserPassesItAndCancellingEndsTheTool)
{
    addSudo(1);
    CAuthentication authentication(nullptr);
    QString promptedUser;
    authentication.setPasswordPrompt([&](QWidget*, const QString& user, QString&, bool) {
        promptedUser = user;
        // False stands for a cancelled prompt.
        return false;
    });

    const int result = authentication.sudo(kProgram, {}, QStringLiteral("alice"), false);
    // The stub gives 7 only after it has read a line, so any other result shows that it did not
    // get through its prompt.
    EXPECT_NE(result, 7);
    EXPECT_EQ(promptedUser, QStringLiteral("alice"));
    EXPECT_EQ(
        argv(QStringLiteral("sudo")), QStringList({ "-p", "PASSWORD:", "-S", "-u", "alice", kProgram }));
    EXPECT_TRUE(stdinOf(QStringLiteral("sudo")).isEmpty());
}

// RunElevated uses the real dialogs: answer them from a timer.
TEST_F(ElevationTest, RunElevatedAsksWithThePasswordDialogAndWarnsBeforeARetry)
{
    // Two prompts lead to three windows: a dialog, the warning and a dialog again.
    addSudo(2);
    QStringList seen;
    // The modal windows run event loops of their own, in which this timer keeps firing while
    // RunElevated has not yet returned.
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << QStringLiteral("warning: ") + box->windowTitle() + QStringLiteral(" / ") + box->text();
            box->accept();
        } else if (auto* dialog = qobject_cast<CPasswordDialog*>(modal)) {
            // Noted before the password is filled in, so the entry shows what the dialog was
            // opened with.
            seen << QStringLiteral("dialog: %1 %2 ro=%3")
                        .arg(dialog->user(), dialog->password())
                        .arg(dialog->readOnlyUser());
            // The size is 1 right after the first dialog's entry and 3 at the second dialog, as
            // the warning has added one in between.
            dialog->setPassword(seen.size() == 1 ? QStringLiteral("first") : QStringLiteral("second"));
            dialog->accept();
        }
    });
    answerer.start();

    ::testing::internal::CaptureStdout();
    const int result = RunElevated(kProgram, kArguments);
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, 7);
    // The two spaces in the first entry enclose an empty password; in the last one the dialog
    // comes up with the rejected "first".
    EXPECT_THAT(seen,
        ElementsAre(QStringLiteral("dialog: root  ro=1"),
            QStringLiteral("warning: Authentication / Incorrect password. Please try again."),
            QStringLiteral("dialog: root first ro=1")));
    EXPECT_EQ(stdinOf(QStringLiteral("sudo")), QByteArray("first\nsecond\n"));
}

TEST(EscapeArgument, RoundTripsThroughTheShellForNastyInputs)
{
    // Covers blanks, both kinds of quotes, backslashes, line ends, patterns, operators and
    // expansions. If a substitution were run, the output would be "pwned" instead of the text.
    const QString inputs[] = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("a b  c"),
        QStringLiteral("'"),
        QStringLiteral("''"),
        QStringLiteral("it's"),
        QStringLiteral("\""),
        QStringLiteral("$HOME"),
        QStringLiteral("${PATH:-x}"),
        QStringLiteral("$(echo pwned)"),
        QStringLiteral("`echo pwned`"),
        QStringLiteral("\\"),
        QStringLiteral("a\\'b\\\\"),
        QStringLiteral("line1\nline2\n"),
        QStringLiteral("\n"),
        QStringLiteral("tab\there"),
        QStringLiteral("*?[a]~"),
        QStringLiteral("a;b|c&d>e<f"),
        QStringLiteral("!#-n"),
        QStringLiteral("ünïcödé ✓"),
    };
    CAuthentication authentication(nullptr);
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const QString escaped = authentication.escapeArgument(input);
        // Text that the shell splits would come back joined, as printf repeats '%s' without a
        // separator: "a b  c" would turn into "abc".
        QProcess shell;
        shell.start(
            QStringLiteral("/bin/sh"), { QStringLiteral("-c"), QStringLiteral("printf '%s' ") + escaped });
        ASSERT_TRUE(shell.waitForFinished(30000));
        EXPECT_EQ(shell.exitCode(), 0);
        // Compares bytes, and printf adds no line end, so an input that ends in newlines must keep
        // each of them.
        EXPECT_EQ(shell.readAllStandardOutput(), input.toUtf8());
    }
}

TEST(StupidWindowsEscaping, QuotesForAWindowsCommandLine)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        { L"", L"\"\"" },
        { L"C:\\Program Files\\x.exe", L"\"C:\\Program Files\\x.exe\"" },
        { L"say \"hi\"", L"\"say \\\"hi\\\"\"" },
        { L"C:\\dir\\", L"\"C:\\dir\"\\" },
        { L"C:\\dir\\\\", L"\"C:\\dir\"\\" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.text).toStdString());
        EXPECT_EQ(QString(StupidWindowsEscaping(CAtlString(c.text))), QString::fromWCharArray(c.expected));
    }
}

} // namespace
