#pragma once

#include "CAtlString.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <boost/function.hpp>

class QWidget;

// Runs a program with root rights through the first elevation tool found on
// PATH (kdesu also in the KDE 4 folder): kdesu, gksudo, then sudo (whose
// password is asked for here and given to it on its standard input only).
// The tool gets a clean environment: the display, its authority and the
// language variables of this process, and a PATH of the system's folders.
// This process's own environment is left as it is.
class CAuthentication : public QObject {
    Q_OBJECT
public:
    // Asks for the password of user. retry is true when sudo rejected the
    // previous one. On entry password holds the one typed last; the prompt
    // returns false when the user cancels.
    using PasswordPrompt
        = boost::function<bool(QWidget* parent, const QString& user, QString& password, bool retry)>;

    explicit CAuthentication(QWidget* parent);
    ~CAuthentication() override;

    // Replaces the password dialog (and the warning shown before a retry).
    void setPasswordPrompt(PasswordPrompt prompt);

    // What runElevated returns when no tool is found (it also says so on
    // standard error), as when a tool cannot be started.
    static constexpr int kNoElevationTool = -1;

    int runElevated(
        const QString& program, const QStringList& arguments, const QString& user, bool forwardOutput) const;
    int runElevated(const QString& program, const QString& user, bool forwardOutput) const;

    bool iskdesuInstalled() const;
    bool isgksudoInstalled() const;
    bool issudoInstalled() const;
    bool isFoundInPath(const QString& name) const;

    int kdesu(
        const QString& program, const QStringList& arguments, const QString& user, bool forwardOutput) const;
    int gksudo(
        const QString& program, const QStringList& arguments, const QString& user, bool forwardOutput) const;
    int sudo(
        const QString& program, const QStringList& arguments, const QString& user, bool forwardOutput) const;

    // The argument as one POSIX shell word, with no expansion of any kind.
    QString escapeArgument(const QString& argument) const;

    // The default prompt: a warning box before a retry, then CPasswordDialog.
    static bool askPassword(QWidget* parent, const QString& user, QString& password, bool retry);

private:
    int runGraphicalTool(const QString& tool, const QStringList& toolArguments, bool forwardOutput) const;

    QWidget* m_parent;
    PasswordPrompt m_prompt;
};

// Runs program elevated with the default password dialog and returns the
// tool's exit code (CAuthentication::kNoElevationTool when none is found).
int RunElevated(const QString& program, const QStringList& arguments);

// Quotes one argument for a Windows-style command line.
CAtlString StupidWindowsEscaping(CAtlString text);
