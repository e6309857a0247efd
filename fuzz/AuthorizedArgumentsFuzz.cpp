// The command line handed to the elevated re-run: the installer's words with
// a proxy password planted among them, in either form. The password the
// parser took, from whatever word, must never reach the re-run's words, since
// elevation programs log them.

#include "CApplicationFactory.h"
#include "FuzzSupport.h"

#include <string>
#include <vector>

namespace {
const char* const kSecret = "Zq9xPLANTEDx";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    mosaiq::fuzz::EnsureGuiApplication();
    const auto words = mosaiq::fuzz::SplitAtNul(data + 1, size - 1, 32);

    std::vector<std::string> argv { "mosaiq" };
    for (const std::string& word : words)
        if (!word.empty())
            argv.push_back(word);
    // Planted at a place the first byte chooses, as two words or as one.
    const size_t at = 1 + data[0] % argv.size();
    static const char* const prefixes[] = { "-", "--", "\\" };
    const std::string prefix = prefixes[(data[0] >> 4) % 3];
    if (data[0] & 8)
        argv.insert(argv.begin() + at, prefix + "password:" + kSecret);
    else
        argv.insert(argv.begin() + at, { prefix + "password", kSecret });
    std::vector<char*> pointers;
    for (std::string& word : argv)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);

    CApplicationFactory factory;
    factory.ParseArguments(static_cast<int>(argv.size()), pointers.data());
    QStringList rerun = factory.GetAuthorizedArguments();
    // "--authorized", "--locale" and the locale close the list.
    FUZZ_CHECK(rerun.size() >= 3);
    rerun = rerun.mid(0, rerun.size() - 3);
    const QStringList& given = factory.Context().arguments;
    // The password the parser recorded, whatever word it came from: the word
    // that carried it is gone, so fewer of the re-run's words hold it than
    // this run's did (a coincidence elsewhere, like a locale equal to it,
    // may stay).
    const QString password = factory.Context().password;
    if (!password.isEmpty()) {
        auto holding = [&password](const QStringList& words) {
            int count = 0;
            for (const QString& word : words)
                count += word.contains(password) ? 1 : 0;
            return count;
        };
        FUZZ_CHECK(holding(rerun) < holding(given));
    }
    // The planted secret is read as a password, or shown masked, wherever it
    // stands: unless the input spells it elsewhere, no re-run word holds it.
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find(kSecret) == std::string::npos) {
        for (const QString& word : rerun)
            FUZZ_CHECK(!word.contains(QString::fromLatin1(kSecret)));
        // Nor do the texts printed for the words refused.
        for (const CAtlString& error : factory.Context().errors)
            FUZZ_CHECK(!QString(error).contains(QString::fromLatin1(kSecret)));
    }
    // Nothing else is dropped: the re-run's words are this run's, in order.
    int next = 0;
    for (const QString& word : rerun) {
        while (next < given.size() && given[next] != word)
            ++next;
        FUZZ_CHECK(next < given.size());
        ++next;
    }
    return 0;
}
