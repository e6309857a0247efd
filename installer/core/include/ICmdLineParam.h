#pragma once

// One thing a command-line word can do. The parser hands every occurrence of
// a registered word to its parameter; parameter kinds derive virtually so
// that one object can combine two kinds over a single interface.

#include "CAtlString.h"

class ICmdLineParam {
public:
    virtual ~ICmdLineParam() = default;
    // Handles one occurrence; name is the option word (or a kind name for
    // the error and default parameters), value its value or empty.
    virtual bool Parse(CAtlString name, CAtlString value) = 0;
    // The pending error text; empty when there is none.
    virtual CAtlString GetError() = 0;
};
