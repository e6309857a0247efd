#pragma once

// The hub's two delegates: commands from the content (FSCommand: flash id,
// command word, argument text) and variables set on it (SetVariable: flash
// id, variable, value). The controller owns the holder; the hub fires it.

#include "CAtlString.h"
#include "CFlashDelegate.h"

namespace FlashCommunication_namespace {

class CFSCommandDelegate : public CFlashDelegate<void(int, CAtlString, CAtlString)> { };
class CSetVariableDelegate : public CFlashDelegate<void(int, CAtlString, CAtlString)> { };

} // namespace FlashCommunication_namespace

class CFlashCommunicationDelegates {
public:
    CFlashCommunicationDelegates() = default;
    CFlashCommunicationDelegates(const CFlashCommunicationDelegates&) = delete;
    CFlashCommunicationDelegates& operator=(const CFlashCommunicationDelegates&) = delete;

    FlashCommunication_namespace::CFSCommandDelegate FSCommand;
    FlashCommunication_namespace::CSetVariableDelegate SetVariable;
};
