// Every operation of the library that is not built yet (its body says
// "// not built yet") answers a failure or an empty result, never success: a
// host must not take a save that wrote nothing, or a page that was not
// added, for done. The shells are read from the library's sources, so the
// table is every shell there is and shrinks as they are built.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// Shells with a number for a result (a count, a size, a position), whose
// empty answer is 0 or -1; every other int or long shell answers E_NOTIMPL,
// since 0 is success to a caller that reads it as a status. Remove a row
// when its operation is built.
const std::set<QString> kShellNumberResults = {};

// The empty answers of shells whose result is neither a status nor a flag.
const std::set<QString> kShellEmptyAnswers
    = { "{}", "nullptr", "0", "-1", "0xFFFFFFFFu", "AEXP_NONE", "UNDOREDO_NOUNDOREDONAME" };

struct ShellBody {
    QString where; // file:line of the mark
    QString resultType;
    QString name; // Class::Operation
    QStringList answers; // what each "return" gives
};

// The source folder, from the build folder this program lies in.
QString ShellSourceRoot()
{
    QDir folder = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).dir();
    for (;;) {
        QFile cache(folder.filePath(QStringLiteral("CMakeCache.txt")));
        if (cache.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream lines(&cache);
            while (!lines.atEnd()) {
                const QString line = lines.readLine();
                if (line.startsWith(QStringLiteral("CMAKE_HOME_DIRECTORY:")))
                    return line.mid(line.indexOf('=') + 1);
            }
        }
        if (!folder.cdUp())
            return QString();
    }
}

std::vector<ShellBody> ReadShells(const QString& library)
{
    std::vector<ShellBody> shells;
    static const QRegularExpression declarator(
        QStringLiteral("^(.*?)\\b((?:[A-Za-z_]\\w*::)*~?[A-Za-z_]\\w*)\\("));
    static const QRegularExpression answer(QStringLiteral("\\breturn\\b\\s*(.*?)\\s*;"));
    QDirIterator files(library, { QStringLiteral("*.cpp") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Sources only: <folder>/src/..., wherever the checkout lies.
        if (QDir(library).relativeFilePath(path).section('/', 1, 1) != QStringLiteral("src"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].contains(QStringLiteral("// not built yet")))
                continue;
            int open = i;
            while (open > 0 && lines[open] != QStringLiteral("{"))
                --open;
            int start = open;
            while (start > 0 && !lines[start - 1].trimmed().isEmpty()
                && lines[start - 1] != QStringLiteral("}")
                && !lines[start - 1].startsWith(QStringLiteral("//")))
                --start;
            QString header;
            for (int k = start; k < open; ++k)
                header += lines[k].trimmed() + ' ';
            ShellBody shell;
            shell.where = QDir(library).relativeFilePath(path) + ':' + QString::number(i + 1);
            const QRegularExpressionMatch found = declarator.match(header);
            if (found.hasMatch()) {
                shell.resultType = found.captured(1).trimmed();
                shell.name = found.captured(2);
                // Constructors and destructors answer nothing.
                if (shell.resultType.isEmpty() && shell.name.contains(QStringLiteral("::")))
                    shell.resultType = QStringLiteral("void");
            }
            for (int k = open + 1; k < lines.size() && lines[k] != QStringLiteral("}"); ++k) {
                const QRegularExpressionMatch returned = answer.match(lines[k]);
                if (returned.hasMatch())
                    shell.answers << returned.captured(1);
            }
            shells.push_back(shell);
        }
    }
    return shells;
}

// Why the shell's answer could pass for success; empty when it cannot.
QString ShellClaim(const ShellBody& shell)
{
    const QString& type = shell.resultType;
    if (type.isEmpty() || shell.name.isEmpty())
        return QStringLiteral("its declaration was not understood");
    if (type == QStringLiteral("void"))
        return shell.answers.isEmpty() ? QString() : QStringLiteral("a void shell returns something");
    if (shell.answers.isEmpty())
        return QStringLiteral("it answers nothing");
    const bool number = kShellNumberResults.count(shell.name) != 0;
    for (const QString& given : shell.answers) {
        if (type == QStringLiteral("HRESULT")
            || ((type == QStringLiteral("int") || type == QStringLiteral("long")) && !number)) {
            if (given != QStringLiteral("E_NOTIMPL"))
                return QStringLiteral("a status shell answers ") + given + QStringLiteral(", not E_NOTIMPL");
        } else if (type == QStringLiteral("bool")) {
            if (given != QStringLiteral("false"))
                return QStringLiteral("a flag shell answers ") + given;
        } else if (!kShellEmptyAnswers.count(given)) {
            // A reference or pointer to an empty member is an empty answer.
            const bool member = QRegularExpression(QStringLiteral("^&?m_\\w+$")).match(given).hasMatch();
            if (!member || !(type.endsWith('&') || type.endsWith('*')))
                return QStringLiteral("answers ") + given;
        }
    }
    return QString();
}

} // namespace

TEST(ShellAnswersTest, NoShellAnswersSuccess)
{
    const QString source = ShellSourceRoot();
    ASSERT_FALSE(source.isEmpty()) << "no CMakeCache.txt above this program";
    const QString library = source + QStringLiteral("/Source/Libraries/libScrivletDocument");
    // Every body may be built by now: what must be there is the library.
    ASSERT_TRUE(QFileInfo(library + QStringLiteral("/pages/src/CScrivPageModel.cpp")).isFile())
        << "no lesson library below " << source.toStdString();
    const std::vector<ShellBody> shells = ReadShells(library);

    std::set<QString> numberShells;
    for (const ShellBody& shell : shells) {
        const QString claim = ShellClaim(shell);
        EXPECT_TRUE(claim.isEmpty()) << shell.where.toStdString() << " " << shell.resultType.toStdString()
                                     << " " << shell.name.toStdString() << ": " << claim.toStdString();
        if (kShellNumberResults.count(shell.name))
            numberShells.insert(shell.name);
    }
    // The list above names shells only.
    for (const QString& name : kShellNumberResults)
        EXPECT_TRUE(numberShells.count(name)) << name.toStdString() << " is built: remove its row";
}
