/*
 * Runs a program as another user through the first elevation tool found, in the order kdesu,
 * gksudo, sudo. The two graphical tools ask for the password themselves, so they are only started
 * and waited for. With sudo, the password comes from m_prompt and is written to the child's
 * standard input each time its prompt shows up in the output. Once a child has started, the caller
 * blocks until it ends and then gets its exit code. The free functions at the end wrap this for
 * callers without a window and quote text for Windows-style command lines.
 */
#include "CAuthentication.h"

#include "CPasswordDialog.h"
#include "ChildEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Both limits, in milliseconds, cover only the start of the tool. The waits for its end have no
// limit, because they include the time the user takes to type a password.
constexpr int kGraphicalToolStartMs = 30000;
constexpr int kSudoStartMs = 10000;

// KDE 4 keeps kdesu outside the usual folders.
const char* const kKde4Folder = "/usr/libexec/kde4";
// The tool's file: the first on PATH, kdesu also in the KDE 4 folder.
QString elevationToolPath(const QString& name)
{
    // An unset PATH gives an empty list here, so kdesu can still be found in its extra folder,
    // while other names give an empty path.
    QStringList folders = QFile::decodeName(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (name == QLatin1String("kdesu"))
        folders << QString::fromLatin1(kKde4Folder);
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

// The override cursor needs a GUI application; a console caller has none.
class WaitCursor {
public:
    // The cast gives null both for a plain QCoreApplication and when no application object exists,
    // so neither case touches the cursor.
    WaitCursor()
        : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    // Qt keeps override cursors on a stack, and each set needs exactly one restore. A copy would
    // restore twice.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_active;
};

// Overwrites a secret in place before its memory is given back.
void wipe(QByteArray& bytes)
{
    // data() detaches a shared buffer first, so the overwrite reaches the secret only when this
    // array is the sole holder of its bytes.
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, size_t(bytes.size()));
    bytes.clear();
}

void wipe(QString& text)
{
    if (!text.isEmpty())
        text.fill(QChar(0));
    text.clear();
}

} // namespace

// The widget is only the parent for password prompts. It does not own this object, whose QObject
// parent is null.
CAuthentication::CAuthentication(QWidget* parent)
    : QObject(nullptr)
    , m_parent(parent)
    , m_prompt(&CAuthentication::askPassword)
{
}

CAuthentication::~CAuthentication() = default;

void CAuthentication::setPasswordPrompt(PasswordPrompt prompt)
{
    // An empty prompt brings back the built-in one, so m_prompt can be called in sudo() without a
    // test.
    m_prompt = prompt ? std::move(prompt) : PasswordPrompt(&CAuthentication::askPassword);
}

int CAuthentication::runElevated(
    const QString& program, const QStringList& arguments, const QString& user, bool forwardOutput) const
{
    // Finding the tool's file decides the choice. A tool that is found but fails to start gives
    // its error code, and the next one is not tried.
    if (iskdesuInstalled())
        return kdesu(program, arguments, user, forwardOutput);
    if (isgksudoInstalled())
        return gksudo(program, arguments, user, forwardOutput);
    if (issudoInstalled())
        return sudo(program, arguments, user, forwardOutput);
    // Nothing ran: the caller must not take this for the program's success.
    std::fprintf(stderr, "No elevation tool (kdesu, gksudo or sudo) found on PATH; %s was not run.\n",
        QFile::encodeName(program).constData());
    return kNoElevationTool;
}

int CAuthentication::runElevated(const QString& program, const QString& user, bool forwardOutput) const
{
    return runElevated(program, QStringList(), user, forwardOutput);
}

bool CAuthentication::iskdesuInstalled() const
{
    return !elevationToolPath(QStringLiteral("kdesu")).isEmpty();
}

bool CAuthentication::isgksudoInstalled() const
{
    return isFoundInPath(QStringLiteral("gksudo"));
}

bool CAuthentication::issudoInstalled() const
{
    return isFoundInPath(QStringLiteral("sudo"));
}

bool CAuthentication::isFoundInPath(const QString& name) const
{
    if (!qEnvironmentVariableIsSet("PATH"))
        return false;
    const QStringList folders
        = QFile::decodeName(qgetenv("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        if (QFile::exists(folder + QLatin1Char('/') + name))
            return true;
    }
    return false;
}

QString CAuthentication::escapeArgument(const QString& argument) const
{
    QString escaped = argument;
    // A single quote cannot be escaped inside single quotes, so it closes the text, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'. An empty argument becomes '' and
    // stays a word of its own.
    escaped.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

int CAuthentication::kdesu(
    const QString& program, const QStringList& arguments, const QString& user, bool forwardOutput) const
{
    QStringList toolArguments;
    if (!user.isEmpty())
        toolArguments << QStringLiteral("-u") << user;
    // kdesu quotes each word after "--" itself before its shell sees the
    // command: quoting here as well would reach the program as literal quotes.
    toolArguments << QStringLiteral("--") << program << arguments;
    return runGraphicalTool(QStringLiteral("kdesu"), toolArguments, forwardOutput);
}

int CAuthentication::gksudo(
    const QString& program, const QStringList& arguments, const QString& user, bool forwardOutput) const
{
    QStringList toolArguments;
    if (!user.isEmpty())
        toolArguments << QStringLiteral("-u") << user;
    // gksudo takes the whole command as one string and splits it again, so each word is quoted
    // here: the program /opt/my tool with the argument x becomes '/opt/my tool' 'x'.
    QString command = escapeArgument(program);
    for (const QString& argument : arguments)
        command += QLatin1Char(' ') + escapeArgument(argument);
    toolArguments << command;
    return runGraphicalTool(QStringLiteral("gksudo"), toolArguments, forwardOutput);
}

int CAuthentication::runGraphicalTool(
    const QString& tool, const QStringList& toolArguments, bool forwardOutput) const
{
    QProcess process;
    QIODevice::OpenMode mode = QIODevice::NotOpen;
    if (forwardOutput) {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        mode = QIODevice::ReadOnly;
    } else {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    // The full path is passed on because a search of PATH alone would miss kdesu in the KDE 4
    // folder.
    const QString path = elevationToolPath(tool);
    if (path.isEmpty())
        return -1;
    process.setProcessEnvironment(ChildEnvironment::ForElevatedRun());
    process.start(path, toolArguments, mode);
    if (!process.waitForStarted(kGraphicalToolStartMs) || process.state() != QProcess::Running)
        return -1;

    WaitCursor cursor;
    if (!process.waitForFinished(-1))
        return -1;
    return process.exitCode();
}

int CAuthentication::sudo(
    const QString& program, const QStringList& arguments, const QString& user, bool forwardOutput) const
{
    const QString dialogUser = user.isEmpty() ? QStringLiteral("root") : user;

    // Every part is an entry of its own: no shell sees them. The password
    // never goes on this list.
    QStringList toolArguments;
    // With -S sudo reads the password from standard input, and -p sets the prompt text. The loop
    // below recognises the prompt by that same text, so the two must change together.
    toolArguments << QStringLiteral("-p") << QStringLiteral("PASSWORD:") << QStringLiteral("-S");
    if (!user.isEmpty())
        toolArguments << QStringLiteral("-u") << user;
    toolArguments << program << arguments;

    const QString path = elevationToolPath(QStringLiteral("sudo"));
    if (path.isEmpty())
        return 1;
    QProcess process;
    // With -S sudo writes its prompt to standard error. Merging the channels lets the loop see it
    // through readAll().
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(ChildEnvironment::ForElevatedRun());
    WaitCursor cursor;
    process.start(path, toolArguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(kSudoStartMs)) {
        // A child still starting after the limit is stopped and waited for, so that the QProcess
        // is not destroyed while it runs.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(-1);
        }
        return 1;
    }

    QString password;
    bool firstPrompt = true;
    // The wait gives false once the child has ended, which leaves the loop.
    while (process.state() == QProcess::Running && process.waitForReadyRead(-1)) {
        const QByteArray chunk = process.readAll();
        if (forwardOutput) {
            std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stdout);
            std::fflush(stdout);
        }
        // Only the end of the chunk counts, so a message printed before a repeated prompt does no
        // harm.
        if (!chunk.trimmed().endsWith("PASSWORD:"))
            continue;
        // sudo prompts again after a wrong password, so each prompt after the first is passed on
        // as a retry.
        if (!m_prompt(m_parent, dialogUser, password, !firstPrompt)) {
            process.terminate();
            break;
        }
        QByteArray line = password.toUtf8();
        process.write(line);
        process.write("\n", 1);
        // write() has already copied the bytes, so this copy can be cleared at once.
        wipe(line);
        firstPrompt = false;
    }
    wipe(password);

    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);
    return process.exitCode();
}

bool CAuthentication::askPassword(QWidget* parent, const QString& user, QString& password, bool retry)
{
    if (retry) {
        QMessageBox::warning(parent, QCoreApplication::translate("QObject", "Authentication"),
            QCoreApplication::translate("QObject", "Incorrect password. Please try again."), QMessageBox::Ok);
    }
    // The dialog gets a copy, so nothing it does to the name reaches the caller.
    QString dialogUser = user;
    return CPasswordDialog::getAuthentication(
        parent, dialogUser, password, true, QString(), QString(), QString(), QString());
}

int RunElevated(const QString& program, const QStringList& arguments)
{
    CAuthentication authentication(nullptr);
    return authentication.runElevated(program, arguments, QString(), true);
}

CAtlString StupidWindowsEscaping(CAtlString text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    if (escaped.endsWith(QLatin1Char('\\'))) {
        int end = escaped.size();
        while (end > 0 && escaped.at(end - 1) == QLatin1Char('\\'))
            --end;
        escaped.truncate(end);
        return CAtlString(QLatin1Char('"') + escaped + QLatin1String("\"\\"));
    }
    return CAtlString(QLatin1Char('"') + escaped + QLatin1Char('"'));
}
