/*
 * Gives each fuzz run a private temporary folder and an environment that points into it, then
 * offers helpers for files, Qt applications and checks. LLVMFuzzerInitialize runs setUp, which
 * stores the folder's path in one static string; RunDir, FreshDir and WriteFile build on that
 * string, so setUp has to come first. A failed check ends in abort(), which skips exit handlers,
 * so the folder of a failed run stays on disk.
 */
#include "FuzzSupport.h"

#include "CAtomicFile.h"
#include "PathNameFunctions.h"
#include "XmlEscape.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSettings>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace mosaiq::fuzz {
namespace {

std::string& runDirStorage()
{
    static std::string dir;
    return dir;
}

// Runs at normal exit. MOSAIQ_KEEP_TEST_DIR keeps the folder whatever its value, even an empty
// one.
void removeRunDir()
{
    std::error_code ignored;
    if (!runDirStorage().empty() && !std::getenv("MOSAIQ_KEEP_TEST_DIR"))
        fs::remove_all(runDirStorage(), ignored);
}

void setUp()
{
    // Read before TMPDIR is replaced below. With TMPDIR=/var/tmp the pattern is
    // /var/tmp/mosaiq-fuzz-XXXXXX, and mkdtemp overwrites the six X in place, so pattern then
    // holds the real path.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/mosaiq-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mosaiq fuzz: cannot make the run's folder");
        std::abort();
    }
    runDirStorage() = pattern;
    // Registered after the static string is constructed: exit work runs in reverse order, so the
    // handler still finds the string alive.
    std::atexit(removeRunDir);
    for (const char* sub : { "home", "config", "system", "root", "tmp", "data", "cache" })
        fs::create_directories(pattern + "/" + sub);
    setenv("HOME", (pattern + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (pattern + "/cache").c_str(), 1);
    setenv("TMPDIR", (pattern + "/tmp").c_str(), 1);
    // The installer's places under /opt and /etc.
    setenv("MOSAIQ_SYSTEM_ROOT", (pattern + "/root").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TZ", "UTC", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Thousands of inputs each save files that go with the run: a sync
    // per save would make the disc, not the reader, the measure.
    CAtomicFile::SetSyncedByDefault(false);
    // QSettings::setPath does not affect QSettings objects that already exist, so this has to
    // happen before a reader makes one.
    const QString system = QString::fromStdString(pattern + "/system");
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, system);
}

} // namespace

const std::string& RunDir()
{
    return runDirStorage();
}

// The name may hold slashes, as in "configuration/set"; parents are made too. A failed removal is
// ignored, a failed creation throws.
std::string FreshDir(const std::string& name)
{
    const std::string path = RunDir() + "/" + name;
    std::error_code ignored;
    fs::remove_all(path, ignored);
    fs::create_directories(path);
    return path;
}

std::string WriteFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = RunDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the test so that a failed flush also shows in the stream's state.
    out.close();
    if (!out) {
        std::fprintf(stderr, "mosaiq fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

int EntriesIn(const std::string& folder)
{
    int count = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error))
        ++count;
    return count;
}

uint64_t BytesBelow(const std::string& folder)
{
    uint64_t total = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it);
         it.increment(error)) {
        std::error_code failed;
        // is_regular_file follows links, so links are sorted out first.
        if (it->is_symlink(failed) || !it->is_regular_file(failed))
            continue;
        const uintmax_t size = it->file_size(failed);
        if (!failed)
            total += size;
    }
    return total;
}

void Remove(const std::string& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

void EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    // Qt keeps references to argc and argv for the application's life, hence the statics.
    static int argc = 1;
    static char name[] = "mosaiq-fuzz";
    static char* argv[] = { name, nullptr };
    // Lives for the whole run, as the readers' Qt state expects.
    new QGuiApplication(argc, argv);
}

// An existing application of either kind is kept, so a target that needs widgets must call this
// before EnsureGuiApplication.
void EnsureWidgetApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "mosaiq-fuzz";
    static char* argv[] = { name, nullptr };
    new QApplication(argc, argv);
}

CAtlString AsXmlCarries(const CAtlString& text)
{
    CAtlString back = MakeWideStringFromUTF8String(MakeUTF8StringFromUnicodeString(text));
    for (int i = 0; i < back.GetLength(); ++i) {
        if (!IsXmlCharacter(uint32_t(back[i])))
            back.SetAt(i, wchar_t(0xFFFD));
    }
    return back;
}

void Fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

} // namespace mosaiq::fuzz

// libFuzzer calls this once before the first input; the replay main too.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    mosaiq::fuzz::setUp();
    return 0;
}

namespace mosaiq::fuzz {

// With maxParts 3, "a\0b\0c\0d" gives "a", "b" and "c\0d", while "a" alone gives "a" and two empty
// parts.
std::vector<std::string> SplitAtNul(const uint8_t* data, size_t size, size_t maxParts)
{
    std::vector<std::string> parts;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        size_t end = start;
        while (end < size && text[end] != '\0')
            ++end;
        if (end >= size)
            break;
        parts.emplace_back(text + start, end - start);
        start = end + 1;
    }
    // An input that ends in a NUL leaves start equal to size, which makes this part empty.
    parts.emplace_back(text + std::min(start, size), size - std::min(start, size));
    parts.resize(maxParts);
    return parts;
}

} // namespace mosaiq::fuzz
