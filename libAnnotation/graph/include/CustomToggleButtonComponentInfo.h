#pragma once

// A drawer button whose disabled look is its normal look with the second
// picture at full opacity.

#include "CustomButtonComponentInfo.h"

class CustomToggleButtonComponentInfo : public CustomButtonComponentInfo {
public:
    using CustomButtonComponentInfo::CustomButtonComponentInfo;
    void renderDisabled(const Context& context) override;
};
