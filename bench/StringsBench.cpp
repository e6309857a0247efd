// CAtlString and the UTF-8 decoder against std::wstring, QString and ICU.

#include "CAtlString.h"
#include "UnicodeConversion.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>
#include <string>
#include <unicode/ustring.h>
#include <vector>

namespace {

// Gallery-like text: mostly ASCII with some accented and CJK characters.
std::string mixedUtf8(size_t bytes)
{
    // The piece is 38 bytes and 32 characters. A hex escape takes in every hex digit after it, so
    // each one is followed by a backslash, a space or a letter outside a to f.
    const std::string piece = "Gallery item \xc3\xa9l\xc3\xa8ve \xe4\xb8\xad\xe6\x96\x87 lesson-42/";
    std::string out;
    // Whole pieces only, so no multi-byte sequence is cut at the end. The text may run over the
    // request: 65536 bytes need 1725 pieces of 38, which make 65550.
    while (out.size() < bytes)
        out += piece;
    return out;
}

std::string asciiUtf8(size_t bytes)
{
    const std::string piece = "The quick brown fox jumps over the lazy dog. ";
    std::string out;
    while (out.size() < bytes)
        out += piece;
    return out;
}

// Kind 0 gives the ASCII text, any other value the mixed one. The first call builds both, and the
// references stay good until the program ends, so callers fetch theirs before the timed loop.
const std::string& sampleText(int kind)
{
    static const std::string ascii = asciiUtf8(64 * 1024);
    static const std::string mixed = mixedUtf8(64 * 1024);
    return kind == 0 ? ascii : mixed;
}

// The C library's decoder under a fixed UTF-8 locale: the natural way to
// fill a std::wstring from UTF-8.
std::wstring wstringFromUtf8(const std::string& utf8)
{
    // Made on the first call and kept, so later calls pay only for switching to it.
    static const locale_t utf8Locale = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // uselocale changes the calling thread alone, unlike setlocale. The locale it returns has to
    // be put back before the function ends, or later locale-dependent calls on this thread would
    // run under this one.
    const locale_t previous = uselocale(utf8Locale);
    // One wide character per byte is always enough, as a UTF-8 sequence of one to four bytes gives
    // one character. The surplus is cut off below.
    std::wstring out(utf8.size(), L'\0');
    mbstate_t state {};
    const char* src = utf8.c_str();
    // The count leaves out the terminator, and decoding stops at the first null character. An
    // invalid sequence returns size_t(-1), which the next line turns into an empty string.
    const size_t n = mbsrtowcs(&out[0], &src, out.size(), &state);
    out.resize(n == static_cast<size_t>(-1) ? 0 : n);
    uselocale(previous);
    return out;
}

// Construction from UTF-8 (short, file-name-sized texts).
const char* const kShortUtf8 = "Gallery/Science/\xc3\x89lectricit\xc3\xa9/circuit-diagram.galleryitem";

void BM_Construct_CAtlString(benchmark::State& state)
{
    for (auto _ : state) {
        CAtlString s(kShortUtf8);
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_Construct_CAtlString);

void BM_Construct_StdWString(benchmark::State& state)
{
    // The std::string is made ahead of the loop, so only the decoding and the life of the
    // std::wstring are timed.
    const std::string utf8(kShortUtf8);
    for (auto _ : state) {
        std::wstring s = wstringFromUtf8(utf8);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Construct_StdWString);

void BM_Construct_QString(benchmark::State& state)
{
    for (auto _ : state) {
        QString s = QString::fromUtf8(kShortUtf8);
        benchmark::DoNotOptimize(s.constData());
    }
}
BENCHMARK(BM_Construct_QString);

// The same for a bare name shorter than one 16-byte block.
const char* const kBareName = "lesson-42.png";

void BM_ConstructBareName_CAtlString(benchmark::State& state)
{
    for (auto _ : state) {
        CAtlString s(kBareName);
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_ConstructBareName_CAtlString);

void BM_ConstructBareName_QString(benchmark::State& state)
{
    for (auto _ : state) {
        QString s = QString::fromUtf8(kBareName);
        benchmark::DoNotOptimize(s.constData());
    }
}
BENCHMARK(BM_ConstructBareName_QString);

// Appending a short piece n times to one string.
void BM_Append_CAtlString(benchmark::State& state)
{
    for (auto _ : state) {
        // A fresh string each pass, so the time includes all growth from empty, up to 100,000
        // characters for 20,000 pieces.
        CAtlString s;
        for (int i = 0; i < state.range(0); ++i)
            s += L"piece";
        benchmark::DoNotOptimize(s.GetString());
    }
}
// The step from 10000 to 20000 shows how growth scales: about twice the time if appending is
// linear, about four times if every append copied the whole text.
BENCHMARK(BM_Append_CAtlString)->Arg(100)->Arg(1000)->Arg(10000)->Arg(20000);

void BM_Append_StdWString(benchmark::State& state)
{
    for (auto _ : state) {
        std::wstring s;
        for (int i = 0; i < state.range(0); ++i)
            s += L"piece";
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_Append_StdWString)->Arg(100)->Arg(1000)->Arg(10000)->Arg(20000);

// The piece made once, as a Qt programmer keeps a constant text.
void BM_Append_QString(benchmark::State& state)
{
    const QString piece = QStringLiteral("piece");
    for (auto _ : state) {
        QString s;
        for (int i = 0; i < state.range(0); ++i)
            s += piece;
        benchmark::DoNotOptimize(s.constData());
    }
}
BENCHMARK(BM_Append_QString)->Arg(100)->Arg(1000)->Arg(10000)->Arg(20000);

// Find of a needle near the end of a 64 KiB text.
const wchar_t* const kNeedle = L"needle-in-text";

std::wstring haystack()
{
    // The 65565 ASCII characters hold no match, so the needle is found at index 65565. The only n
    // in the sentence is in "brown", which gives a search by first character one false start per
    // repeat.
    std::wstring text = wstringFromUtf8(sampleText(0));
    text += kNeedle;
    return text;
}

void BM_Find_CAtlString(benchmark::State& state)
{
    const CAtlString text(haystack().c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Find(kNeedle));
    state.SetBytesProcessed(state.iterations() * text.GetLength() * static_cast<int64_t>(sizeof(wchar_t)));
}
BENCHMARK(BM_Find_CAtlString);

void BM_Find_StdWString(benchmark::State& state)
{
    const std::wstring text = haystack();
    for (auto _ : state)
        benchmark::DoNotOptimize(text.find(kNeedle));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * sizeof(wchar_t)));
}
BENCHMARK(BM_Find_StdWString);

void BM_Find_QString(benchmark::State& state)
{
    const QString text = QString::fromStdWString(haystack());
    // Text and needle are both converted before the loop, leaving only indexOf in the timing.
    const QString needle = QString::fromWCharArray(kNeedle);
    for (auto _ : state)
        benchmark::DoNotOptimize(text.indexOf(needle));
    // A QChar is 2 bytes and a Linux wchar_t is 4, so at equal times this rate shows half that of
    // the other two. Compare the Find benchmarks by time, not by bytes per second.
    state.SetBytesProcessed(state.iterations() * text.size() * static_cast<int64_t>(sizeof(QChar)));
}
BENCHMARK(BM_Find_QString);

// Case-insensitive comparison of two equal-but-for-case path-like texts.
const wchar_t* const kLower
    = L"/home/teacher/documents/gallery/science/\u00e9lectricit\u00e9/item.galleryitem";
const wchar_t* const kUpper
    = L"/HOME/TEACHER/DOCUMENTS/GALLERY/SCIENCE/\u00c9LECTRICIT\u00c9/ITEM.GALLERYITEM";

void BM_CompareNoCase_CAtlString(benchmark::State& state)
{
    const CAtlString a(kLower);
    const CAtlString b(kUpper);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.CompareNoCase(b));
}
BENCHMARK(BM_CompareNoCase_CAtlString);

void BM_CompareNoCase_StdWString(benchmark::State& state)
{
    const std::wstring a(kLower);
    const std::wstring b(kUpper);
    for (auto _ : state) {
        int result = 0;
        // Stops at the first pair that differs or at the end of the shorter text; lengths are not
        // compared, so both texts must be equally long. The casts to int come before the
        // subtraction because wint_t may be unsigned: a against b must give -1, not a huge number.
        for (size_t i = 0; i < a.size() && i < b.size() && result == 0; ++i)
            result = static_cast<int>(std::towlower(static_cast<wint_t>(a[i])))
                - static_cast<int>(std::towlower(static_cast<wint_t>(b[i])));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CompareNoCase_StdWString);

void BM_CompareNoCase_QString(benchmark::State& state)
{
    const QString a = QString::fromWCharArray(kLower);
    const QString b = QString::fromWCharArray(kUpper);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b, Qt::CaseInsensitive));
}
BENCHMARK(BM_CompareNoCase_QString);

// UTF-8 decoding throughput of 64 KiB: arg 0 ASCII, arg 1 mixed text.
void BM_DecodeUtf8_ConvertUTF8toUTF32(benchmark::State& state)
{
    const std::string& utf8 = sampleText(static_cast<int>(state.range(0)));
    // One element per input byte is the upper bound, reached by ASCII. The buffer is reused, so no
    // allocation is timed here.
    std::vector<wchar_t> target(utf8.size());
    for (auto _ : state) {
        const int n = CAtoWCA32(utf8.data(), target.data(), static_cast<int>(utf8.size()));
        benchmark::DoNotOptimize(n);
        // Makes the compiler treat the decoded characters in memory as used, not just the count.
        benchmark::ClobberMemory();
    }
    // All three decoders count input bytes, so their rates compare directly whatever the width of
    // their output.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_DecodeUtf8_ConvertUTF8toUTF32)->Arg(0)->Arg(1);

void BM_DecodeUtf8_QStringFromUtf8(benchmark::State& state)
{
    const std::string& utf8 = sampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each pass also allocates and frees the string, which the two decoders writing to a ready
        // buffer do not.
        QString s = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
        benchmark::DoNotOptimize(s.constData());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_DecodeUtf8_QStringFromUtf8)->Arg(0)->Arg(1);

void BM_DecodeUtf8_IcuStrFromUTF8(benchmark::State& state)
{
    const std::string& utf8 = sampleText(static_cast<int>(state.range(0)));
    // UTF-16 never needs more units than UTF-8 has bytes, even for a four-byte sequence, which
    // gives two. The extra unit leaves room for the terminator ICU adds.
    std::vector<UChar> target(utf8.size() + 1);
    for (auto _ : state) {
        // Reset every pass, since ICU functions return at once when handed a status that already
        // holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        u_strFromUTF8(target.data(), static_cast<int32_t>(target.size()), &length, utf8.data(),
            static_cast<int32_t>(utf8.size()), &status);
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_DecodeUtf8_IcuStrFromUTF8)->Arg(0)->Arg(1);

// printf-style formatting against QString::arg.
const wchar_t* const kFormatted = L"circuit-diagram.galleryitem (42 of 1000, Science)";

void BM_Format_CAtlString(benchmark::State& state)
{
    const CAtlString name(L"circuit-diagram");
    // Declared outside the loop so that the last result is still there for the check after the
    // timing.
    CAtlString s;
    for (auto _ : state) {
        s.Format(L"%s.galleryitem (%d of %d, %s)", name.GetString(), 42, 1000, L"Science");
        benchmark::DoNotOptimize(s.GetString());
    }
    // A wrong text marks the run as an error, so no time is reported for work that differs from
    // the Qt side's.
    if (s != CAtlString(kFormatted))
        state.SkipWithError("the formatted text differs");
}
BENCHMARK(BM_Format_CAtlString);

// One pass over the pattern with all four texts, the multi-argument arg.
void BM_Format_QStringArg(benchmark::State& state)
{
    const QString name = QStringLiteral("circuit-diagram");
    const QString subject = QStringLiteral("Science");
    QString s;
    for (auto _ : state) {
        // The multi-argument arg takes strings only, so turning both numbers into text is part of
        // the timed work, as it is within Format.
        s = QStringLiteral("%1.galleryitem (%2 of %3, %4)")
                .arg(name, QString::number(42), QString::number(1000), subject);
        benchmark::DoNotOptimize(s.constData());
    }
    if (s != QString::fromWCharArray(kFormatted))
        state.SkipWithError("the formatted text differs");
}
BENCHMARK(BM_Format_QStringArg);

} // namespace

// Defines main, so it must stand outside the unnamed namespace. The BENCHMARK lines register their
// functions during static initialisation, before main runs them.
BENCHMARK_MAIN();
