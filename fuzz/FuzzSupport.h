#pragma once
// What fuzz targets share: a private folder for the files a reader needs,
// the Qt application some readers need, and checks that stop the run.
// The run's environment (HOME, TMPDIR, XDG_CONFIG_HOME, MOSAIQ_SYSTEM_ROOT,
// LC_ALL, TZ, offscreen Qt) points into that folder before the first input,
// as in the tests.

#include <cstddef>
#include <cstdint>
#include <string>

namespace mosaiq::fuzz {

// The run's private folder; removed when the run ends.
const std::string& RunDir();

// A new empty folder below RunDir(), its path; the folder of the previous
// call with the same name is removed first.
std::string FreshDir(const std::string& name);

// Writes the bytes as RunDir()/name (replacing it); the path.
std::string WriteFile(const std::string& name, const uint8_t* data, size_t size);

// Removes a file or folder tree below RunDir().
void Remove(const std::string& path);
// The bytes of the regular files in a folder tree (links not followed); 0
// for a missing folder.
uint64_t BytesBelow(const std::string& folder);
// The entries directly in a folder; 0 for a missing one. Harnesses compare
// it before and after a reader to show it left nothing behind.
int EntriesIn(const std::string& folder);

// A QGuiApplication (offscreen) for readers that need Qt Gui; made once.
void EnsureGuiApplication();
// A QApplication for readers whose objects use widgets (text objects rewrap
// in edit controls); made once.
void EnsureWidgetApplication();

[[noreturn]] void Fail(const char* condition, const char* file, int line);

} // namespace mosaiq::fuzz

// A property the target promises: a report and abort() when it does not hold.
#define FUZZ_CHECK(condition)                                                                                \
    ((condition) ? static_cast<void>(0) : ::mosaiq::fuzz::Fail(#condition, __FILE__, __LINE__))

#include <vector>

#include "CAtlString.h"

namespace mosaiq::fuzz {

// A text as XML written by the writers gives it back: through UTF-8, with
// U+FFFD for each character XML cannot carry (control characters, lone
// surrogates, U+FFFE), the writers' rule.
CAtlString AsXmlCarries(const CAtlString& text);

// The input cut at its NUL bytes into at most maxParts parts (the last one
// keeps any further NULs); missing parts are empty.
std::vector<std::string> SplitAtNul(const uint8_t* data, size_t size, size_t maxParts);

} // namespace mosaiq::fuzz
