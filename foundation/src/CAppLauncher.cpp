/*
 * Opens web addresses, PDF files and a calculator with a program suited to the running desktop.
 * The entry points ask GetDesktopEnvironment which desktop it is, try the choice for it and fall
 * back on a list of common program names. Desktop commands for addresses and PDFs go through
 * runDesktopLauncher, which waits for them to end. Listed programs, the calculators included, go
 * through LaunchApp, which searches PATH and starts the first match detached.
 */
#include "CAppLauncher.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace {

enum Desktop { NoDesktop = 0, KDEDesktop = 1, GnomeDesktop = 2, OtherDesktop = 3 };

// The desktop launchers usually return at once; a hung one must not block the caller for ever.
constexpr int DesktopLauncherTimeout = 30000;

// The closing nullptr is what ends the search loop in LaunchApp, so each list must keep it. Within
// one directory, earlier names are preferred.
const char* otherBrowsers[] = { "firefox", "mozilla", "netscape", "opera", "konqueror", nullptr };
const char* otherPDFViewers[] = { "xpdf", "acroread", "kpdf", "evince", "gpdf", nullptr };
const char* kdeCalculators[] = { "kcalc", "xcalc", nullptr };
const char* gnomeCalculators[] = { "gnome-calculator", "xcalc", nullptr };
const char* otherCalculators[] = { "xcalc", nullptr };

// A leading "-" would turn the address or path into an option of the program.
bool isSafeArgument(const QString& argument)
{
    return !argument.startsWith(QLatin1Char('-'));
}

// Runs a desktop launcher command and waits for it; its exit status plays no part.
bool runDesktopLauncher(const QString& program, const QStringList& arguments)
{
    // Checking the last argument is enough because callers put the address or path there; what
    // comes before it is a fixed word such as "openURL".
    if (!arguments.isEmpty() && !isSafeArgument(arguments.last()))
        return false;
    QProcess process;
    // A command that ran but reported failure counts as opened, so callers move on to their
    // fallback only when it did not start or did not end in time.
    process.start(program, arguments, QIODevice::ReadWrite);
    // False at once when it did not start; a timed-out command is killed as
    // the process object goes away.
    return process.waitForFinished(DesktopLauncherTimeout);
}

} // namespace

int GetDesktopEnvironment()
{
    // NoDesktop and OtherDesktop both end up in the default branch of the callers, which goes
    // straight to the program lists.
    if (!qEnvironmentVariableIsSet("DESKTOP_SESSION"))
        return NoDesktop;
    const QString session = qEnvironmentVariable("DESKTOP_SESSION");
    // The name only has to contain the word, in all lower or all upper case. KDE is tested first
    // and wins if both words occur.
    if (session.contains(QLatin1String("kde")) || session.contains(QLatin1String("KDE")))
        return KDEDesktop;
    if (session.contains(QLatin1String("gnome")) || session.contains(QLatin1String("GNOME")))
        return GnomeDesktop;
    // A session called "default" does not tell the desktop, so variables set by the desktops
    // themselves decide, GNOME's first.
    if (session.contains(QLatin1String("default")) || session.contains(QLatin1String("DEFAULT"))) {
        if (qEnvironmentVariableIsSet("GNOME_DESKTOP_SESSION_ID"))
            return GnomeDesktop;
        if (qEnvironmentVariableIsSet("KDE_FULL_SESSION"))
            return KDEDesktop;
    }
    return OtherDesktop;
}

bool LaunchApp(char const** names, CAtlString const& argument)
{
    if (!names || !qEnvironmentVariableIsSet("PATH"))
        return false;
    const QString text(argument);
    // An empty text passes this test and later leads to a start without arguments, which is how
    // the calculators are run.
    if (!isSafeArgument(text))
        return false;

    const QStringList directories = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // An earlier PATH directory wins over an earlier name.
    for (const QString& directory : directories) {
        // With PATH "/usr/local/bin:/usr/bin", opera in the first directory and firefox in the
        // second, opera is started although firefox comes first in the list.
        for (char const** name = names; *name; ++name) {
            const QString candidate = directory + QLatin1Char('/') + QString::fromUtf8(*name);
            if (!QFile::exists(candidate))
                continue;
            // Started directly, the text being one argument: no shell sees it.
            QProcess::startDetached(candidate, text.isEmpty() ? QStringList() : QStringList { text });
            // True means that a file of that name was found and a start was requested; the
            // remaining names are not tried.
            return true;
        }
    }
    return false;
}

bool CAppLauncher::OpenDefaultBrowser(CAtlString const& address)
{
    switch (GetDesktopEnvironment()) {
    case KDEDesktop:
        if (OpenKDEBrowser(address))
            return true;
        break;
    case GnomeDesktop:
        if (OpenGnomeBrowser(address))
            return true;
        break;
    default:
        break;
    }
    return OpenOtherBrowser(address);
}

bool CAppLauncher::OpenDefaultBrowserForHelp(CAtlString const& address)
{
    // Differs from OpenDefaultBrowser on KDE: the listed browsers come first, and kfmclient is
    // used only when none of them is found.
    switch (GetDesktopEnvironment()) {
    case KDEDesktop:
        return OpenOtherBrowser(address) || OpenKDEBrowser(address);
    case GnomeDesktop:
        return OpenGnomeBrowser(address) || OpenOtherBrowser(address);
    default:
        return OpenOtherBrowser(address);
    }
}

bool CAppLauncher::OpenKDEBrowser(CAtlString const& address)
{
    return runDesktopLauncher(QStringLiteral("kfmclient"), { QStringLiteral("openURL"), QString(address) });
}

bool CAppLauncher::OpenGnomeBrowser(CAtlString const& address)
{
    return runDesktopLauncher(QStringLiteral("gnome-www-browser"), { QString(address) });
}

bool CAppLauncher::OpenOtherBrowser(CAtlString const& address)
{
    return LaunchApp(otherBrowsers, address);
}

bool CAppLauncher::OpenPDFViewer(CAtlString const& path)
{
    // Checked before the desktop is looked at, so a path that does not exist starts no program.
    if (!QFile::exists(QString(path)))
        return false;
    switch (GetDesktopEnvironment()) {
    case KDEDesktop:
        if (OpenKDEPDF(path))
            return true;
        break;
    case GnomeDesktop:
        if (OpenGnomePDF(path))
            return true;
        break;
    default:
        break;
    }
    return OpenOtherPDF(path);
}

bool CAppLauncher::OpenKDEPDF(CAtlString const& path)
{
    return runDesktopLauncher(QStringLiteral("kfmclient"), { QStringLiteral("exec"), QString(path) });
}

bool CAppLauncher::OpenGnomePDF(CAtlString const& path)
{
    return runDesktopLauncher(QStringLiteral("gnome-open"), { QString(path) });
}

bool CAppLauncher::OpenOtherPDF(CAtlString const& path)
{
    return LaunchApp(otherPDFViewers, path);
}

bool CAppLauncher::OpenCalculator()
{
    // Both desktop lists already contain xcalc, the one name in the fallback list, so the fallback
    // mainly serves other desktops.
    switch (GetDesktopEnvironment()) {
    case KDEDesktop:
        if (OpenKDECalculator())
            return true;
        break;
    case GnomeDesktop:
        if (OpenGnomeCalculator())
            return true;
        break;
    default:
        break;
    }
    return OpenOtherCalculator();
}

bool CAppLauncher::OpenKDECalculator()
{
    return LaunchApp(kdeCalculators, CAtlString());
}

bool CAppLauncher::OpenGnomeCalculator()
{
    return LaunchApp(gnomeCalculators, CAtlString());
}

bool CAppLauncher::OpenOtherCalculator()
{
    return LaunchApp(otherCalculators, CAtlString());
}
