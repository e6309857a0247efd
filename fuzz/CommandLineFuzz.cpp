// The installer's command line: words (the input cut at NUL bytes, as argv
// holds them) through a parser with every parameter kind, behind a proxy
// password given properly. No error text may show that password.

#include "CActionParameter.h"
#include "CCommandLineParser.h"
#include "CErrorParameter.h"
#include "CFlagParameter.h"
#include "CMultiValueParameter.h"
#include "CPathParameter.h"
#include "CStringParameter.h"
#include "CValueActionParameter.h"
#include "FuzzSupport.h"

#include <QString>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds one parser with its parameters in Options and runs the same words through it twice, as
// narrow argv and as wide text. Two planted passwords stand ahead of the input's words, and the
// first run's error texts are searched for them. This action does nothing and returns 0, so that
// choosing a command has no effect beyond the recorded choice.
int Action(NGallerySet::CCmdLineContext const&, boost::shared_ptr<ConfigurationWrapper>)
{
    return 0;
}

// Two different values, one for each way of writing the option, so a leak can be traced to its
// form.
const char* const kSecrets[] = { "Zq9xPLANTEDx", "Kw7xPLANTEDx" };

// Keeps the parser, its parameters and the values they are built from together, so they live
// equally long. The constructor registers pointers to its own members, so an instance must not be
// copied or moved afterwards.
struct Options {
    Options()
    {
        parser.PutValueCommand(L"locale", &localeParam);
        parser.PutValueCommand(L"proxy", &proxyParam);
        parser.PutValueCommand(L"password", &passwordParam);
        parser.PutValueCommand(L"source", &sourceParam);
        parser.PutValueCommand(L"c", &categoriesParam);
        parser.PutValueCommand(L"configuration", &configurationParam);
        parser.PutEmptyCommand(L"verbose", &verboseParam);
        parser.PutEmptyCommand(L"installall", &installAllParam);
        parser.PutEmptyCommand(L"help", &helpParam);
        installAllParam.Initialize(&Action, false);
        helpParam.Initialize(&Action, false);
        helpParam.SetExclusive(true);
        errorParam.Initialize(&Action, false);
        // Refuses exactly the value "bad", so the input can reach both the accepting and the
        // refusing path.
        configurationParam.Initialize([](const CAtlString& value) { return value != L"bad"; });
        parser.SetErrorCommand(&errorParam);
    }

    // Members are initialised in the order they are declared, so these values must stay above the
    // parameters constructed from them.
    CAtlString locale, proxy, password, source;
    std::vector<CAtlString> categories, files, errors;
    bool verbose = false, actionChosen = false, errorChosen = false, guiMode = true, given = false;
    CmdLineAction action = &Action;

    CStringParameter localeParam { locale };
    CStringParameter proxyParam { proxy };
    CStringParameter passwordParam { password };
    CPathParameter sourceParam { source };
    CMultiValueParameter categoriesParam { categories };
    // Not registered by the constructor; it takes part only when a caller sets it as the default
    // command.
    CMultiValueParameter filesParam { files };
    CFlagParameter verboseParam { verbose };
    CValueActionParameter configurationParam { given };
    CActionParameter installAllParam { action, actionChosen, guiMode };
    CActionParameter helpParam { action, actionChosen, guiMode };
    CErrorParameter errorParam { action, errorChosen, guiMode, errors };
    CCommandLineParser parser;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The lowest bit of the first byte decides whether loose words have a parameter to go to; the
    // words themselves begin at the second byte.
    const bool withDefault = data[0] & 1;
    const auto words = mosaiq::fuzz::SplitAtNul(data + 1, size - 1, 64);

    std::vector<std::string> argv { "mosaiq", "--password", kSecrets[0],
        std::string("-password:") + kSecrets[1] };
    for (const std::string& word : words)
        if (!word.empty())
            argv.push_back(word);
    // Points into the strings of argv, so argv must not change from here until parsing is done.
    std::vector<char*> pointers;
    for (std::string& word : argv)
        pointers.push_back(word.data());
    // Ends the array as a real argv does; the count passed to the parser leaves it out.
    pointers.push_back(nullptr);

    Options options;
    if (withDefault)
        options.parser.SetDefaultCommand(&options.filesParam);
    options.parser.ParseArguments(static_cast<int>(argv.size()), pointers.data());

    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const CAtlString& error : options.errors) {
        const std::string text = QString(error).toStdString();
        // A secret in an error text is excused only when the input spells it out itself, since the
        // text may then be quoting another word.
        for (const char* secret : kSecrets)
            FUZZ_CHECK(text.find(secret) == std::string::npos || input.find(secret) != std::string::npos);
    }

    // The same words as wide text.
    std::vector<CAtlString> wide;
    for (const std::string& word : argv)
        wide.push_back(CAtlString(QString::fromUtf8(word.data(), static_cast<int>(word.size()))));
    // A fresh set, so no value or error from the first run carries over. This time the default
    // command is set whatever the first byte says.
    Options again;
    again.parser.SetDefaultCommand(&again.filesParam);
    again.parser.Parse(wide);
    return 0;
}
