#pragma once

#include <QString>

namespace mosaiq::test {

// The private folder of this test run; removed when the run ends.
QString rootDir();
// Folders the run uses in place of the real ones.
QString homeDir(); // $HOME
QString configDir(); // $XDG_CONFIG_HOME, the user's settings
QString systemRootDir(); // $MOSAIQ_SYSTEM_ROOT, in front of /opt and /etc
QString systemConfigDir(); // the system-wide settings (in place of /etc/xdg)
QString tempDir(); // $TMPDIR

// Removes the folder at path and everything in it, but only a folder inside
// rootDir(): an empty or relative path (a fixture whose set-up failed) or
// one outside the run's folder is left alone, and false answered.
bool removeTree(const QString& path);

// Sets LC_ALL, TZ, HOME, XDG_CONFIG_HOME, TMPDIR, MOSAIQ_SYSTEM_ROOT and
// QT_QPA_PLATFORM to the run's own values and points QSettings' system scope
// into the run's folder, below the system root as the installer finds it.
// Called by the test main before any Qt object exists.
void setUpHermeticEnvironment();
void tearDownHermeticEnvironment();

// Ends a child run started by MOSAIQ_EXPECT_IN_FRESH_PROCESS: writes its
// test's failures to standard error (which the parent shows), removes its
// folder and exits with 0 when the test has no failure, 1 otherwise.
[[noreturn]] void exitFreshProcess();

} // namespace mosaiq::test
