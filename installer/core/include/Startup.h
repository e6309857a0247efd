#pragma once

// The process entry's steps, apart from main so that tests can drive them.

class CApplicationFactory;
class QString;

// True for a run started by an elevation program: "authorized" among the
// words, or root rights while the real user is not root.
bool IsElevatedChild(int argc, char** argv);
// Reads the system-root override once, before any setting is touched: an
// elevated child drops it, so that an unprivileged caller cannot redirect
// what root writes; otherwise the system-wide settings follow it too.
void ApplySystemRootOverride(int argc, char** argv);

// Parses (any parameter error ends the run with the usage text), decides elevation, sets up language,
// messages and style, takes the single-instance guard and runs the one action; the result is the exit code.
int mainImpl(int argc, char** argv, CApplicationFactory& factory);
// Told by main when no display was found and Qt runs offscreen: the console
// actions work as usual, while the wizard and "ui" runs end at once with a
// message instead of waiting on windows nobody can see.
void SetNoDisplay(bool noDisplay);
// Platforms that draw to no screen anybody looks at ("offscreen",
// "minimal"): for a window that waits on a person they count as no display.
bool IsPlatformWithoutScreen(const QString& platform);
// The elevated re-run's exit code; without any elevation tool a box says
// so (for a wizard started from a menu) and the run ends with 1.
int ElevatedRunResult(int code);

// Starts the gallery library in the caller, with the installer's hooks.
void Initialize();
void Uninitialize();
