#pragma once

#include "ICmdLineParam.h"

// Stores a path exactly as given; whoever uses it normalises it.
class CPathParameter : public virtual ICmdLineParam {
public:
    explicit CPathParameter(CAtlString& target);

    bool Parse(CAtlString name, CAtlString value) override;
    CAtlString GetError() override;

private:
    CAtlString& m_target;
};
