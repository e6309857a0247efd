// The save error list: what a host bracketing its save gets back, and
// saves noting from several threads at once.

#include "CGlobalFileSaveErrorInfo.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using SaveErrorEntries = std::list<CGlobalFileSaveErrorInfo::Entry>;

// Named arrays rather than repeated literals, so a test can check an entry against the very string
// that was passed in.
const char kSaveErrorSourceA[] = "a.cpp";
const char kSaveErrorSourceB[] = "b.cpp";

void NoteSaveError(const char* source, int line, int code, const wchar_t* text)
{
    CGlobalFileSaveErrorInfo::noteErrorOccurred(source, line, code, CAtlString(text));
}

// The steps may call begin or end themselves; answer and codes describe only the final
// endFileSave, which the loop makes after them.
struct SaveErrorCase {
    const char* name;
    std::function<void()> steps; // run after beginFileSave
    bool answer;
    std::vector<int> codes; // of the entries handed out, in order
};

TEST(SaveErrorCollection, BracketedSavesHandOutWhatWasNoted)
{
    const std::vector<SaveErrorCase> cases = {
        { "nothing noted", [] {}, false, {} },
        { "noted before begin is dropped",
            [] {
                // The loop has already begun a save, so code 5 is noted inside it and the second
                // begin has to discard it.
                NoteSaveError(kSaveErrorSourceA, 1, 5, L"early");
                CGlobalFileSaveErrorInfo::beginFileSave();
            },
            false, {} },
        { "order of noting",
            [] {
                // Codes 3, 1, 2 are neither ascending nor descending, so a list sorted by code (1,
                // 2, 3) or filled from the front (2, 1, 3) fails.
                NoteSaveError(kSaveErrorSourceA, 10, 3, L"third");
                NoteSaveError(kSaveErrorSourceB, 20, 1, L"first");
                NoteSaveError(kSaveErrorSourceA, 30, 2, L"second");
            },
            true, { 3, 1, 2 } },
        { "second end after one note",
            [] {
                // The inner end takes the only entry, which leaves the loop's own end with nothing
                // to hand out.
                NoteSaveError(kSaveErrorSourceA, 1, 7, L"once");
                SaveErrorEntries taken;
                EXPECT_TRUE(CGlobalFileSaveErrorInfo::endFileSave(taken));
                EXPECT_EQ(taken.size(), 1u);
            },
            false, {} },
    };
    for (const SaveErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        CGlobalFileSaveErrorInfo::beginFileSave();
        c.steps();
        // A list the caller filled before is emptied either way.
        SaveErrorEntries out;
        // No case expects code 99, so a leftover entry shows up in the comparison of codes.
        out.push_back({ 99, { CAtlString(L"stale"), { "stale.cpp", 1 } } });
        EXPECT_EQ(CGlobalFileSaveErrorInfo::endFileSave(out), c.answer);
        std::vector<int> codes;
        for (const auto& entry : out)
            codes.push_back(entry.first);
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(SaveErrorCollection, EntryKeepsTextAndTheNotingPlace)
{
    CGlobalFileSaveErrorInfo::beginFileSave();
    CAtlString text(L"page\u00e9 \U0001F600");
    // The literal does not fit a signed 32-bit int, hence the explicit cast; the code is stored as
    // a negative number.
    CGlobalFileSaveErrorInfo::noteErrorOccurred(kSaveErrorSourceB, 412, int(0x80004003), text);
    text = L"changed after noting";
    SaveErrorEntries out;
    ASSERT_TRUE(CGlobalFileSaveErrorInfo::endFileSave(out));
    // Fatal on a mismatch, because front() on an empty list is undefined.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.front().first, int(0x80004003));
    EXPECT_EQ(out.front().second.first, CAtlString(L"page\u00e9 \U0001F600"));
    EXPECT_EQ(out.front().second.second.first, kSaveErrorSourceB); // the same static string
    EXPECT_EQ(out.front().second.second.second, 412);
}

TEST(SaveErrorCollection, ThreadsNotingAtOnceLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 10000;
    CGlobalFileSaveErrorInfo::beginFileSave();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // The thread number goes in as the code and the loop index as the line, so each entry
            // tells who noted it and when in that thread's sequence.
            for (int i = 0; i < kEach; ++i)
                CGlobalFileSaveErrorInfo::noteErrorOccurred(kSaveErrorSourceA, i, t, CAtlString(L"x"));
        });
    // All threads must finish before the list is taken, or late entries would be missed.
    for (std::thread& thread : threads)
        thread.join();
    SaveErrorEntries out;
    ASSERT_TRUE(CGlobalFileSaveErrorInfo::endFileSave(out));
    ASSERT_EQ(out.size(), size_t(kThreads * kEach));
    // Each thread's entries stay in its order of noting.
    std::vector<int> next(kThreads, 0);
    // next[t] is the line expected next from thread t. Entries (0,0), (1,0), (0,1) pass and leave
    // next at 2 and 1; (0,1) ahead of (0,0) fails.
    for (const auto& entry : out) {
        ASSERT_EQ(entry.second.second.second, next[entry.first]);
        ++next[entry.first];
    }
}

} // namespace
