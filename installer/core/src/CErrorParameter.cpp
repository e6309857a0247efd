/*
 * Turns command-line mistakes into readable lines that collect in the caller's message vector. A
 * missing value or a generic error also goes through the action half, so it can choose the action;
 * an unknown or ignored parameter only adds its line.
 */
#include "CErrorParameter.h"

const wchar_t* const CErrorParameter::DefaultParam = L"__DEFAULT_PARAM";
const wchar_t* const CErrorParameter::ParamNoValue = L"__PARAM_NO_VALUE";
const wchar_t* const CErrorParameter::UnknownParam = L"__UNKNOWN_PARAM";
const wchar_t* const CErrorParameter::GenericError = L"__GENERIC_ERROR";

CErrorParameter::CErrorParameter(
    CmdLineAction& target, bool& actionChosen, bool& guiMode, std::vector<CAtlString>& messages)
    : CActionParameter(target, actionChosen, guiMode)
    , CMultiValueParameter(messages)
{
    // Errors always take effect, whatever was chosen before.
    SetExclusive(false);
}

bool CErrorParameter::Parse(CAtlString kind, CAtlString text)
{
    if (kind == ParamNoValue || kind == GenericError)
        CActionParameter::Parse(kind, text);

    const wchar_t* prefix = nullptr;
    if (kind == ParamNoValue)
        prefix = L"Missing value: \"";
    else if (kind == UnknownParam)
        prefix = L"Unknown: \"";
    else if (kind == DefaultParam)
        prefix = L"Ignored: \"";
    // A generic error gets no prefix and keeps its text as given, while UnknownParam with the text
    // -foo becomes Unknown: "-foo".
    if (prefix)
        text = CAtlString(prefix) + text + L'"';

    CMultiValueParameter::Parse(kind, text);
    return true;
}

CAtlString CErrorParameter::GetError()
{
    return CAtlString();
}
