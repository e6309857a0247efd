// The gallery's UTF-8 codec with normalisation against Qt's converters plus
// ICU's NFC normaliser (a text already in NFC, as ICU's quick check finds
// most titles, passed on as it is), and the gallery's title comparison
// against QCollator, over 100,000 gallery titles. Both codecs' texts are
// compared title by title: a fast wrong text is no result.

#include "CGallery.h"
#include "RatioReporter.h"

#include <QCollator>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <clocale>
#include <cstdlib>
#include <string>
#include <unicode/unorm2.h>
#include <vector>

namespace {

// Times each side of a comparison over the same title lists, which are built on first use and then
// shared unchanged by every benchmark. The codec benchmarks register themselves statically and,
// once their timed loop is over, call one shared check that fails them if the two sides' texts
// differ. The comparison benchmarks first switch the process-wide locale by their argument and are
// registered in main, before the run starts. After the run, a callback looks the results up by
// name and prints ratios, so registered names and looked-up names must stay in step.
constexpr size_t kTitles = 100000;

// Titles as a gallery holds them: mostly ASCII, accented Latin (some of it
// decomposed, as file names from some systems are), Cyrillic, Greek, CJK
// and a few characters beyond the Basic Multilingual Plane.
const std::vector<std::wstring>& titles()
{
    // Built once, on the first call; later calls hand out the same list. A first call inside a
    // timed loop would charge the building to that benchmark, so callers fetch the list
    // beforehand.
    static const std::vector<std::wstring> list = [] {
        const wchar_t* const stems[] = {
            L"Fractions and decimals",
            L"Lesson plan: the water cycle",
            L"\u00C9lectricit\u00E9 et magn\u00E9tisme",
            L"Cafe\u0301 cre\u0300me",
            L"\u0424\u0438\u0437\u0438\u043A\u0430",
            L"\u0393\u03B5\u03C9\u03BC\u03B5\u03C4\u03C1\u03AF\u03B1",
            L"\u6570\u5B66 \u56F3\u5F62",
            L"Planets \U0001F30D and stars \u2B50",
            L"Map of Europe",
            L"Stra\u00DFe und Pl\u00E4tze",
        };
        std::vector<std::wstring> out;
        out.reserve(kTitles);
        unsigned seed = 12345;
        for (size_t i = 0; i < kTitles; ++i) {
            // A linear congruential step with a fixed seed and unsigned wrap-around, so every run
            // gets the same titles. The lowest bits of such a generator repeat after short
            // periods, hence the shifts below. The first step gives 3554416254: shifted by 16 that
            // is 54236, so stem 6, and shifted by 8 it is 13884438, so the title ends in " 438".
            seed = seed * 1103515245u + 12345u;
            const size_t stem = (seed >> 16) % (sizeof(stems) / sizeof(stems[0]));
            out.push_back(std::wstring(stems[stem]) + L" " + std::to_wstring((seed >> 8) % 1000));
        }
        return out;
    }();
    return list;
}

// Encoded by Qt without normalising, so the decomposed stem stays decomposed and the decoding
// benchmarks still have normalisation to do.
const std::vector<std::string>& utf8Titles()
{
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        out.reserve(kTitles);
        for (const std::wstring& title : titles())
            out.push_back(QString::fromStdWString(title).toUtf8().toStdString());
        return out;
    }();
    return list;
}

// Converted ahead of time, so that the QCollator benchmark times comparing alone and not the
// building of QStrings.
const std::vector<QString>& qtTitles()
{
    static const std::vector<QString> list = [] {
        std::vector<QString> out;
        out.reserve(kTitles);
        for (const std::wstring& title : titles())
            out.push_back(QString::fromStdWString(title));
        return out;
    }();
    return list;
}

// ICU's NFC over a QString, as a Qt program would call it: the quick check
// first, so that a text already normalised is not copied.
QString icuNfc(const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    const UChar* source = reinterpret_cast<const UChar*>(text.utf16());
    // The call returns the length of the prefix that is certainly in NFC; only when that is the
    // whole text can it be passed on. A shorter span means "no" or "perhaps", and the full
    // normalisation below settles it.
    if (U_SUCCESS(status) && unorm2_spanQuickCheckYes(nfc, source, text.size(), &status) == text.size()
        && U_SUCCESS(status))
        return text;
    // ICU functions do nothing when they are handed a failed status, so it is cleared before each
    // new attempt.
    status = U_ZERO_ERROR;
    QString out(text.size() + 16, Qt::Uninitialized);
    int32_t length = unorm2_normalize(
        nfc, source, text.size(), reinterpret_cast<UChar*>(out.data()), out.size(), &status);
    // On overflow ICU still returns the full length needed, so one retry at exactly that size is
    // enough. The missing terminator then gives only a warning, which U_SUCCESS accepts.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(length);
        length = unorm2_normalize(
            nfc, source, text.size(), reinterpret_cast<UChar*>(out.data()), out.size(), &status);
    }
    // Cuts off the unwritten tail of the buffer. A failure yields an empty text, which the codec
    // check reports as a difference from any title that is not empty.
    out.truncate(U_SUCCESS(status) ? length : 0);
    return out;
}

// Each title through both codecs, both ways; the first that differs fails
// the run.
void checkCodecs(benchmark::State& state)
{
    // Worked out once per process and kept, as the library may call a benchmark function several
    // times; each codec benchmark then reports the same outcome. An empty string means that all
    // titles agreed.
    static const std::string failure = [] {
        for (size_t i = 0; i < kTitles; ++i) {
            const std::wstring& title = titles()[i];
            const CAtlStringA ours = CGallery::ConvertUTF8(title.c_str());
            const QByteArray theirs
                = icuNfc(QString::fromWCharArray(title.c_str(), int(title.size()))).toUtf8();
            // Compared by explicit length, so a text cut short or one with extra bytes counts as
            // different.
            if (std::string(ours.GetString(), size_t(ours.GetLength())) != theirs.toStdString())
                return "title " + std::to_string(i) + " encodes differently";
            const std::string& utf8 = utf8Titles()[i];
            const CAtlString wide = CGallery::ConvertUTF8(utf8.c_str());
            if (std::wstring(wide.GetString(), size_t(wide.GetLength()))
                != icuNfc(QString::fromUtf8(utf8.data(), int(utf8.size()))).toStdWString())
                return "title " + std::to_string(i) + " decodes differently";
        }
        return std::string();
    }();
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
}

void BM_ToUtf8_Gallery(benchmark::State& state)
{
    // Fetched before the loop, so the first call's building of the list is not timed.
    const std::vector<std::wstring>& list = titles();
    for (auto _ : state) {
        for (const std::wstring& title : list) {
            const CAtlStringA utf8 = CGallery::ConvertUTF8(title.c_str());
            benchmark::DoNotOptimize(utf8.GetString());
        }
    }
    // Placed after the loop, where the clock has stopped.
    checkCodecs(state);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_ToUtf8_Gallery)->Unit(benchmark::kMillisecond);

void BM_ToUtf8_QtIcu(benchmark::State& state)
{
    const std::vector<std::wstring>& list = titles();
    for (auto _ : state) {
        for (const std::wstring& title : list) {
            // Starts from wide text as the gallery's side does, so the step to UTF-16 belongs to
            // the measured cost.
            const QByteArray utf8
                = icuNfc(QString::fromWCharArray(title.c_str(), int(title.size()))).toUtf8();
            benchmark::DoNotOptimize(utf8.constData());
        }
    }
    checkCodecs(state);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_ToUtf8_QtIcu)->Unit(benchmark::kMillisecond);

void BM_FromUtf8_Gallery(benchmark::State& state)
{
    const std::vector<std::string>& list = utf8Titles();
    for (auto _ : state) {
        for (const std::string& title : list) {
            const CAtlString wide = CGallery::ConvertUTF8(title.c_str());
            benchmark::DoNotOptimize(wide.GetString());
        }
    }
    checkCodecs(state);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_FromUtf8_Gallery)->Unit(benchmark::kMillisecond);

void BM_FromUtf8_QtIcu(benchmark::State& state)
{
    const std::vector<std::string>& list = utf8Titles();
    for (auto _ : state) {
        for (const std::string& title : list) {
            // Goes on to a std::wstring so that both sides end with wide text and not with a
            // QString.
            const std::wstring wide
                = icuNfc(QString::fromUtf8(title.data(), int(title.size()))).toStdWString();
            benchmark::DoNotOptimize(wide.data());
        }
    }
    checkCodecs(state);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_FromUtf8_QtIcu)->Unit(benchmark::kMillisecond);

// The locale the comparisons run under: C.UTF-8 (code-point collation), or
// an English one built for the run, as a user's desktop would have.
class EnglishLocale {
public:
    EnglishLocale()
    {
        // An installed locale is preferred; only without one is a locale compiled into the
        // temporary folder, where LOCPATH lets setlocale find it.
        if (std::setlocale(LC_ALL, "en_US.UTF-8")) {
            m_available = true;
            return;
        }
        if (!m_folder.isValid()
            || QProcess::execute(
                   "localedef", { "-i", "en_US", "-f", "UTF-8", m_folder.path() + "/en_US.UTF-8" })
                != 0)
            return;
        ::setenv("LOCPATH", m_folder.path().toUtf8().constData(), 1);
        m_available = std::setlocale(LC_ALL, "en_US.UTF-8") != nullptr;
    }
    bool available() const { return m_available; }

private:
    // Removed from disk with this object, so the object has to live as long as the locale may be
    // set again.
    QTemporaryDir m_folder;
    bool m_available = false;
};

// Argument 0 selects C.UTF-8, any other value English. False means the locale could not be set,
// and the caller then skips its run.
bool useLocale(benchmark::State& state)
{
    if (state.range(0) == 0)
        return std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
    // Static, so the locale is looked for or built at most once, and only if an English run takes
    // place. The setlocale after it is still needed each time, because a C.UTF-8 run in between
    // has changed the process's locale.
    static EnglishLocale english;
    return english.available() && std::setlocale(LC_ALL, "en_US.UTF-8") != nullptr;
}

// Each title against the next one.
void BM_Compare_Gallery(benchmark::State& state)
{
    if (!useLocale(state)) {
        state.SkipWithError("locale not available");
        return;
    }
    const std::vector<std::wstring>& list = titles();
    for (auto _ : state) {
        int sum = 0;
        // Neighbouring pairs, 99,999 for 100,000 titles; writing the bound as i + 1 keeps an empty
        // list from wrapping round.
        for (size_t i = 0; i + 1 < list.size(); ++i)
            sum += CGallery::CompareStrings(list[i].c_str(), list[i + 1].c_str()) < 0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (list.size() - 1)));
}

void BM_Compare_QCollator(benchmark::State& state)
{
    // The collator gets its own locale below, but this call makes both sides of a pair skip under
    // the same condition.
    if (!useLocale(state)) {
        state.SkipWithError("locale not available");
        return;
    }
    const std::vector<QString>& list = qtTitles();
    QCollator collator(state.range(0) == 0 ? QLocale::c() : QLocale(QLocale::English, QLocale::UnitedStates));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        int sum = 0;
        for (size_t i = 0; i + 1 < list.size(); ++i)
            sum += collator.compare(list[i], list[i + 1]) < 0;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (list.size() - 1)));
}
// Rounds of ours and the reference in turns, registered in main: the load
// of a shared machine drifts, and a round's ratio compares neighbours.
constexpr int kCompareRounds = 5;

// Must give the registered name plus the "/argument" the library appends: side "Gallery", round 3,
// locale 1 becomes "BM_Compare_Gallery/round:3/1".
std::string compareName(const char* side, int round, int locale)
{
    return std::string("BM_Compare_") + side + "/round:" + std::to_string(round) + "/"
        + std::to_string(locale);
}

} // namespace

int main(int argc, char** argv)
{
    for (int round = 1; round <= kCompareRounds; ++round) {
        // The inner loop puts the two sides of one locale directly after each other, so a pair
        // runs close together in time.
        for (int locale = 0; locale < 2; ++locale) {
            benchmark::RegisterBenchmark(
                ("BM_Compare_Gallery/round:" + std::to_string(round)).c_str(), BM_Compare_Gallery)
                ->Arg(locale)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                ("BM_Compare_QCollator/round:" + std::to_string(round)).c_str(), BM_Compare_QCollator)
                ->Arg(locale)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatios(
            { { "BM_ToUtf8_Gallery", "BM_ToUtf8_QtIcu" }, { "BM_FromUtf8_Gallery", "BM_FromUtf8_QtIcu" } },
            2);
        // Indexed by the benchmark argument, so the order must match useLocale.
        const char* const locales[] = { "C.UTF-8", "English" };
        for (int locale = 0; locale < 2; ++locale) {
            std::vector<double> ratios;
            for (int round = 1; round <= kCompareRounds; ++round) {
                // A round without a ratio is left out, and the median is taken over those that
                // remain.
                if (const auto ratio = reporter.Ratio(
                        compareName("Gallery", round, locale), compareName("QCollator", round, locale)))
                    ratios.push_back(*ratio);
            }
            // With no rounds left, the median and the front and back below would read from an
            // empty vector.
            if (ratios.empty())
                continue;
            std::sort(ratios.begin(), ratios.end());
            const size_t n = ratios.size();
            // Five ratios give the third; four give the mean of the second and third.
            const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
            std::printf(
                "title compare / QCollator, %s: %.2fx, median of %zu rounds (%.2fx-%.2fx; goal at most "
                "1.2x)\n",
                locales[locale], median, n, ratios.front(), ratios.back());
        }
    });
}
