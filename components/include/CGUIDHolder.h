#pragma once

// One interface of a component: its GUID string, in the letter case the
// component declares, and its name.

#include "CAtlString.h"

class CGUIDHolder {
public:
    CGUIDHolder() = default;
    CGUIDHolder(const CAtlString& guid, const CAtlString& name)
        : m_guid(guid)
        , m_name(name)
    {
    }

    const CAtlString& getGUID() const { return m_guid; }
    const CAtlString& getName() const { return m_name; }

private:
    CAtlString m_guid;
    CAtlString m_name;
};
