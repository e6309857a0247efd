#pragma once

#include "CAtlString.h"

#include <QStringList>
#include <vector>

namespace NGallerySet {

// The parsed command line: filled once by the parser, read by every action.
class CCmdLineContext {
public:
    CAtlString exePath;
    CAtlString source;
    CAtlString destination;
    CAtlString configurationPath;
    CAtlString locale;
    CAtlString proxy;
    CAtlString userName;
    CAtlString password;
    CAtlString u;
    CAtlString g;
    std::vector<CAtlString> categories;
    std::vector<CAtlString> languages;
    std::vector<CAtlString> errors;
    std::vector<CAtlString> files;
    // Files handed over by the desktop's open events; nothing fills it here.
    std::vector<CAtlString> openedFiles;
    bool remote = false;
    bool allowDownload = false;
    bool verbose = false;
    bool authorized = false;
    bool overrideProxy = false;
    bool forceDest = false;
    bool ui = false;
    bool defaultLang = false;
    bool guiMode = true;
    bool allowCleanup = false;
    bool forceUser = false;
    bool keepConfigs = false;
    QStringList arguments;
    // Indices in arguments, in increasing order, of the words the parser
    // read as a proxy password or its value or showed masked (all of them
    // when it refused to read the words).
    std::vector<int> passwordArguments;

    // Sets the words; none counts as a password until the parser says so.
    void SetArguments(const QStringList& list);
    // The command-line words followed by the opened files.
    QStringList GetArguments() const;
    // The command-line words without the password words (no opened files):
    // what may go to another program or to the preferences.
    QStringList GetArgumentsWithoutPassword() const;

    // Parks a list in the user's preferences, so that an updated installer
    // can start again with the same request.
    static bool PushArguments(const QStringList& list);
    // Appends the parked list and removes it. False when an entry was
    // missing (it comes back as an empty word).
    static bool PopArguments(QStringList& list);
};

} // namespace NGallerySet
