#pragma once

#include "ICmdLineParam.h"

// A switch: any occurrence sets the flag.
class CFlagParameter : public virtual ICmdLineParam {
public:
    explicit CFlagParameter(bool& target);

    bool Parse(CAtlString name, CAtlString value) override;
    CAtlString GetError() override;

private:
    bool& m_target;
};
