#pragma once

#include "ICmdLineParam.h"

// Stores the value of its option; a later occurrence replaces it.
class CStringParameter : public virtual ICmdLineParam {
public:
    explicit CStringParameter(CAtlString& target);

    bool Parse(CAtlString name, CAtlString value) override;
    CAtlString GetError() override;

private:
    CAtlString& m_target;
};
