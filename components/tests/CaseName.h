#pragma once

// The name of a parameterised test case made of its description ("what"):
// "object name in any case" becomes "ObjectNameInAnyCase".

#include <cctype>
#include <gtest/gtest.h>
#include <string>

template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    bool upper = true;
    for (const char* p = info.param.what; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}
