#pragma once

// Receives every problem the parser finds. It collects the reworded texts and,
// for a missing value or a collected error, chooses its own action (in the
// installer the usage text), overriding any action chosen before.

#include "CActionParameter.h"
#include "CMultiValueParameter.h"

class CErrorParameter : public CActionParameter, public CMultiValueParameter {
public:
    // The kinds the parser passes in place of an option word.
    static const wchar_t* const DefaultParam; // "__DEFAULT_PARAM"
    static const wchar_t* const ParamNoValue; // "__PARAM_NO_VALUE"
    static const wchar_t* const UnknownParam; // "__UNKNOWN_PARAM"
    static const wchar_t* const GenericError; // "__GENERIC_ERROR"

    CErrorParameter(
        CmdLineAction& target, bool& actionChosen, bool& guiMode, std::vector<CAtlString>& messages);

    bool Parse(CAtlString kind, CAtlString text) override;
    CAtlString GetError() override;
};
