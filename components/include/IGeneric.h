#pragma once

// The root interface of every component of the embedded-content interface.
// A component names each interface it offers by the brace form of a GUID;
// the registry (ServiceBroker.h) finds components by those strings.

#include "CAtlString.h"

class CGUIDHolder;

// Every component's list begins with this GUID, named "IGeneric"; it is
// never entered into the registry.
inline constexpr wchar_t UUID_IGeneric[] = L"{00000000-0000-0000-0000-000000000000}";

class IGeneric {
public:
    virtual ~IGeneric() = default;
    // The component itself when it lists guid (any letter case), else null.
    virtual IGeneric* queryInterface(CAtlString guid) = 0;
    // Gives back one use taken by queryInterface; guid is not looked at.
    virtual void destroyInterface(CAtlString guid) = 0;
    // Sets count to the number of entries and copies them into holders,
    // which has room for countSupportedInterfaces() entries.
    virtual void getGUIDs(int& count, CGUIDHolder* holders) = 0;
    virtual void registerGUID() = 0;
    virtual int countSupportedInterfaces() = 0;
};
