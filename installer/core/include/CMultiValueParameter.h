#pragma once

#include "ICmdLineParam.h"

#include <vector>

// Collects every value of a repeatable option, in command-line order.
class CMultiValueParameter : public virtual ICmdLineParam {
public:
    explicit CMultiValueParameter(std::vector<CAtlString>& target);

    bool Parse(CAtlString name, CAtlString value) override;
    CAtlString GetError() override;

private:
    std::vector<CAtlString>& m_target;
};
