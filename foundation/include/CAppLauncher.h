#pragma once

// Opens a web address, a PDF file or a calculator with whatever the desktop
// offers: the desktop's own launcher first, then well-known programs found on
// PATH. Programs are started directly with the address or path as one
// argument, never through a shell; an argument beginning with "-" is refused,
// since the program would read it as an option.

#include "CAtlString.h"

// 0 when DESKTOP_SESSION is not set, 1 KDE, 2 GNOME, 3 another desktop.
int GetDesktopEnvironment();
// Starts, detached, the first of the null-terminated names found in a PATH
// directory (earlier directories first) with argument as its only argument
// (none when empty). True when a program was found.
bool LaunchApp(char const** names, CAtlString const& argument);

class CAppLauncher {
public:
    static bool OpenDefaultBrowser(CAtlString const& address);
    static bool OpenDefaultBrowserForHelp(CAtlString const& address);
    static bool OpenKDEBrowser(CAtlString const& address);
    static bool OpenGnomeBrowser(CAtlString const& address);
    static bool OpenOtherBrowser(CAtlString const& address);

    // False when no file exists at the path.
    static bool OpenPDFViewer(CAtlString const& path);
    static bool OpenKDEPDF(CAtlString const& path);
    static bool OpenGnomePDF(CAtlString const& path);
    static bool OpenOtherPDF(CAtlString const& path);

    static bool OpenCalculator();
    static bool OpenKDECalculator();
    static bool OpenGnomeCalculator();
    static bool OpenOtherCalculator();
};
