// Addresses a lesson gives its browser object: only web addresses come out.

#include "BrowserAddress.h"
#include "FuzzSupport.h"

#include <cctype>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string address(reinterpret_cast<const char*>(data), size);
    std::string loadable = "unchanged";
    if (!MakeLoadableBrowserAddress(address, loadable)) {
        FUZZ_CHECK(loadable == "unchanged");
        return 0;
    }
    std::string scheme;
    // Lowercased first, so "HTTP:" passes; without a colon the whole text is taken and fails.
    for (char c : loadable.substr(0, loadable.find(':')))
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
    FUZZ_CHECK(scheme == "http" || scheme == "https");
    FUZZ_CHECK(loadable == address || loadable == "http://" + address);
    return 0;
}
