#pragma once

#include <QProcessEnvironment>

// The environments this program gives the programs it starts. Never its own
// whole: variables such as LD_PRELOAD, LD_LIBRARY_PATH or QT_PLUGIN_PATH
// would load code into the child, others would pick its files. Each form
// keeps only the variables named below and sets PATH to the system's
// folders.
class ChildEnvironment {
public:
    // The system's folders, never the caller's own.
    static const char* const SystemPath;

    // A program run as root: the display and its authority and the
    // language, nothing of the user's folders (TMPDIR, XDG_RUNTIME_DIR).
    static QProcessEnvironment ForElevatedRun();
    // A program of this user (a downloaded update): the above and the
    // user's identity, home, own folders and session bus.
    static QProcessEnvironment ForUserProgram();
};
