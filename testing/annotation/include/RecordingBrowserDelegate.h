#pragma once

// A web view for tests: records the addresses it was told to open.

#include "IAnnotationBrowserDelegate.h"

#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingBrowserDelegate : public IAnnotationBrowserDelegate {
public:
    void Navigate(const std::string& address) override { m_addresses.push_back(address); }

    const std::vector<std::string>& Addresses() const { return m_addresses; }

private:
    std::vector<std::string> m_addresses;
};

} // namespace mosaiq::test
