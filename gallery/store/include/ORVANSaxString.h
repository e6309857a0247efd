#pragma once

// A span of the document being read: a pointer into the caller's bytes and a
// length, nothing owned. A span lives only as long as the reading that made
// it; a handler that keeps text copies it with text() or value().

#include "CAtlString.h"
#include "CAtlStringA.h"

class ORVANSaxString {
public:
    ORVANSaxString() = default;
    ORVANSaxString(const char* data, unsigned long length)
        : m_data(data)
        , m_length(length)
    {
    }
    // The length by strlen; a null text is the null span.
    ORVANSaxString(const char* text);

    const char* data() const { return m_data; }
    unsigned long length() const { return m_length; }

    // The raw bytes.
    CAtlStringA text() const;
    // The decoded text: comments dropped, CDATA kept as it stands, the five
    // entities and "&#x" references replaced, then UTF-8 to wide. Any other
    // reference (a decimal one too) makes the whole value empty.
    CAtlString value() const;

    bool operator==(const ORVANSaxString& other) const;
    bool operator!=(const ORVANSaxString& other) const { return !(*this == other); }
    // Equal when the span holds exactly the string's bytes. Inline: the
    // readers compare every element name with a row of literals, whose
    // lengths then fold to constants.
    bool operator==(const char* text) const
    {
        if (!text)
            return m_length == 0;
        const size_t n = __builtin_strlen(text);
        return n == m_length && (n == 0 || __builtin_memcmp(m_data, text, n) == 0);
    }
    bool operator!=(const char* text) const { return !(*this == text); }

    bool operator!() const { return !m_data || m_length == 0; }
    explicit operator bool() const { return !!*this; }

private:
    const char* m_data = nullptr;
    unsigned long m_length = 0;
};

// The constant empty span (null, 0).
extern const ORVANSaxString EmptyORVANSaxString;
