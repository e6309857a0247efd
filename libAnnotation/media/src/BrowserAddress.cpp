#include "BrowserAddress.h"

#include <cctype>

namespace {

// "host:8080/..." names a port, not a scheme.
bool BrowserAddressIsPort(const std::string& address, size_t colon)
{
    // At least one digit must follow the colon, and the digits must run to the end or to a slash,
    // question mark or hash: "host:80a" is no port.
    size_t i = colon + 1;
    if (i >= address.size() || !std::isdigit(static_cast<unsigned char>(address[i])))
        return false;
    while (i < address.size() && std::isdigit(static_cast<unsigned char>(address[i])))
        ++i;
    return i == address.size() || address[i] == '/' || address[i] == '?' || address[i] == '#';
}

std::string BrowserAddressLower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

bool MakeLoadableBrowserAddress(const std::string& address, std::string& loadable)
{
    if (address.empty())
        return false;
    // A scheme: a letter, then letters, digits, '+', '-' or '.', then ':'.
    size_t end = 0;
    if (std::isalpha(static_cast<unsigned char>(address[0]))) {
        end = 1;
        while (end < address.size()) {
            const unsigned char c = static_cast<unsigned char>(address[end]);
            if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.'))
                break;
            ++end;
        }
    }
    const bool hasScheme
        = end > 0 && end < address.size() && address[end] == ':' && !BrowserAddressIsPort(address, end);
    if (!hasScheme) {
        // Anything else with a colon before the first slash is no address.
        const size_t colon = address.find(':');
        const size_t slash = address.find('/');
        // Catches what the scan could not read as a scheme: "my_app:x" stops at the underscore and
        // is refused here, while "a/b:c" has its slash first and passes.
        if (colon != std::string::npos && (slash == std::string::npos || colon < slash)
            && !BrowserAddressIsPort(address, colon))
            return false;
        loadable = "http://" + address;
        return true;
    }
    // Lower case serves the comparison alone; the address keeps its own letters.
    const std::string scheme = BrowserAddressLower(address.substr(0, end));
    if (scheme != "http" && scheme != "https")
        return false;
    loadable = address;
    return true;
}
