#pragma once

// One category of a gallery set: its short identifier (the alias the command
// line uses) and its GUID.

#include "CAtlString.h"

class TiXmlElement;

class CCategory {
public:
    CCategory() = default;
    CCategory(const CAtlString& shortId, const CAtlString& guid)
        : m_shortId(shortId)
        , m_guid(guid)
    {
    }

    // "ShortID" and "GUID"; true when both are there and not empty (and
    // are UTF-8).
    bool ReadXmlElement(TiXmlElement* element);
    // Appends a "Category" element with both attributes; false for a null parent.
    bool AddXmlChildElement(TiXmlElement* parent) const;

    bool operator==(const CCategory& other) const
    {
        return m_shortId == other.m_shortId && m_guid == other.m_guid;
    }

    CAtlString m_shortId;
    CAtlString m_guid;
};
