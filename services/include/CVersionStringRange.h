#pragma once

#include "CVersionString.h"

// An inclusive range of versions; the lower end is always stored first.
class CVersionStringRange {
public:
    CVersionStringRange(CVersionString from, CVersionString to);
    virtual ~CVersionStringRange() = default;

    bool IsInRange(const CVersionString& version) const;

    bool operator<(const CVersionStringRange& other) const { return m_from < other.m_from; }
    bool operator==(const CVersionStringRange& other) const
    {
        return m_from == other.m_from && m_to == other.m_to;
    }
    // Against one version: wholly below it, containing it, wholly above it.
    bool operator<(const CVersionString& version) const { return m_to < version; }
    bool operator==(const CVersionString& version) const { return IsInRange(version); }
    bool operator>(const CVersionString& version) const { return m_from > version; }

    const CVersionString& From() const { return m_from; }
    const CVersionString& To() const { return m_to; }

private:
    CVersionString m_from;
    CVersionString m_to;
};
