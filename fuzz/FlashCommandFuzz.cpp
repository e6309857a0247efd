// Commands of embedded content through the hub into the family of the tests:
// any command word and argument text, decoded as UTF-8 or taken as raw
// 32-bit characters. Only a text that parses may reach the family, only for
// its own registrations; answers are well-formed; after the manager is gone
// nothing hears the hub.
//
// Input: one byte of switches, then the command word, a NUL and the text.

#include "CFlashCommandText.h"
#include "CXMLElementReader.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"
#include "ProbeEventManager.h"
#include "ProbeHub.h"

#include <memory>
#include <string>
#include <tinyxml.h>
#include <vector>

namespace {

// Raw 32-bit units: surrogates, values above U+10FFFF and NULs included.
CAtlString rawCharacters(const std::string& bytes)
{
    std::wstring text;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const uint32_t unit = uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8
            | uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24;
        text += wchar_t(unit);
    }
    return CAtlString(text.data(), int(text.size()));
}

CAtlString decoded(const std::string& bytes, bool raw)
{
    if (raw)
        return rawCharacters(bytes);
    return CAtlString(bytes.data(), int(bytes.size()));
}

struct Heard {
    int pings = 0;
    int subscriptions = 0;
    std::vector<std::pair<CAtlString, CAtlString>> answers;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t switches = data[0];
    const int flashId = 1 + (switches & 1);
    const bool raw = switches & 2;
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data + 1, size - 1, 2);
    const CAtlString command = decoded(parts[0], raw);
    const CAtlString text = decoded(parts[1], raw);

    // What a family may read of this text.
    TiXmlDocument document;
    TiXmlElement* request = CFlashCommandText::Parse(text, document);
    CAtlStringA word;
    if (request)
        CXMLElementReader::GetNodeName(request, word);
    const bool forProbe = flashId == 1 && command.CompareNoCase(L"probe") == 0;
    const bool forSilent = flashId == 2 && command.CompareNoCase(L"silent") == 0;
    const bool addressed = forProbe || forSilent;

    Heard heard;
    CProbeHub hub;
    auto manager = std::make_unique<CProbeEventManager>();
    manager->registerEvent(1, L"probe", L"out", L"1.0");
    manager->registerEvent(1, L"probe", L"out", L"1.0");
    manager->registerEvent(2, L"silent", L"", L"");
    manager->getComponent()->addOnPingListener([&heard](int id, CAtlString) {
        FUZZ_CHECK(id == 1 || id == 2);
        ++heard.pings;
    });
    manager->getComponent()->addOnSubscribeListener([&heard](int, CAtlString) { ++heard.subscriptions; });
    hub->addSetVariableListener([&heard](int, CAtlString variable, CAtlString value) {
        heard.answers.emplace_back(variable, value);
    });

    hub->FSCommand(flashId, command, text);
    if (!request || !addressed) {
        FUZZ_CHECK(heard.pings == 0);
        FUZZ_CHECK(heard.subscriptions == 0);
    } else {
        const int registrations = forProbe ? 2 : 1;
        const bool ping = word.CompareNoCase("Ping") == 0;
        const bool subscribe = word.CompareNoCase("OnSubscribe") == 0;
        FUZZ_CHECK(heard.pings == (ping ? registrations : 0));
        FUZZ_CHECK(heard.subscriptions == (subscribe ? registrations : 0));
    }

    // Answers to a host event: well-formed, to the registration's variable.
    manager->getComponent()->OnTick(flashId, 1.5f);
    for (const auto& answer : heard.answers) {
        FUZZ_CHECK(answer.first == (flashId == 1 ? L"probe:out" : L"silent:"));
        TiXmlDocument parsed;
        TiXmlElement* root = CFlashCommandText::Parse(answer.second, parsed);
        FUZZ_CHECK(root && CAtlStringA(root->Value()) == "tick");
        FUZZ_CHECK(answer.second == L"<tick><value>1.50000</value></tick>");
    }

    // The event objects leave with their manager; the hub fires on.
    manager.reset();
    const size_t answers = heard.answers.size();
    const int pings = heard.pings;
    hub->FSCommand(flashId, command, text);
    hub->FSCommand(1, L"probe", L"<OnSubscribe>tick</OnSubscribe>");
    FUZZ_CHECK(heard.pings == pings && heard.answers.size() == answers);
    return 0;
}
