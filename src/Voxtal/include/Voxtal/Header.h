#pragma once

// One HTTP header field or URL query parameter, and the ordered collection
// the HTTP stack and URLs keep them in. Names are compared exactly, code
// unit by code unit: "Content-Type" and "content-type" are different names.

#include "Voxtal/StringBuffer.h"

#include <vector>

namespace Voxtal {

class Header {
public:
    Header();
    // Null is the empty text.
    explicit Header(const char16_t* name);
    Header(const char16_t* name, const char16_t* value);
    Header(const Header& other);
    Header(Header&& other) noexcept;
    Header& operator=(const Header& other);
    Header& operator=(Header&& other) noexcept;

    // Names and values both equal.
    bool operator==(const Header& other) const;
    bool operator!=(const Header& other) const { return !(*this == other); }

    StringBuffer Name;
    StringBuffer Value;

    // Headers in insertion order; several may share a name. Looking up a
    // position the collection lacks gives a shared header named
    // InvalidHeader instead of failing.
    class Collection {
    public:
        Collection();
        Collection(const Collection& other);
        Collection& operator=(const Collection& other);
        ~Collection();

        void Clear();
        // Appends copies of the other's headers after this one's.
        void Copy(const Collection& other);
        // Appends a copy unless an equal header (name and value) is present.
        void AddAnother(const Header& header);
        void AddAnother(Header&& header);

        // The value of the first header with the name; appends the name with
        // an empty value first when there is none.
        StringBuffer& operator[](const char16_t* name);
        // The value of the first header with the name, or the empty text.
        StringBuffer operator[](const char16_t* name) const;
        const Header& operator()(int index) const;
        bool Contains(const char16_t* name) const;
        // Every header with the name.
        void Remove(const char16_t* name);
        // Outside the collection nothing changes.
        void RemoveAt(int index);

        // Writes "name: value" CR LF per header and an empty line into the
        // target at position (see ByteBuffer::Write for grow) and returns the
        // bytes written. A name or value holding CR or LF, which would add
        // lines or end the block early, or one that is not valid UTF-16,
        // makes it write nothing and return 0.
        int Write(ByteBuffer& target, int position, bool grow) const;

    private:
        int Find(const char16_t* name) const;
        void Reserve();

        std::vector<Header> m_items;
        int m_count = 0;

    public:
        // The number of headers, readable without a call.
        const int* const Count;
    };

    // The names of the header fields the library uses, built before main.
    static const StringBuffer ContentType;
    static const StringBuffer ContentLength;
    static const StringBuffer Host;
    static const StringBuffer ContentId;
    static const StringBuffer CacheControl;
    static const StringBuffer SetCookie;
    static const StringBuffer Cookie;
    static const StringBuffer WWWAuthenticate;
    static const StringBuffer Authorization;
    static const StringBuffer Connection;
    static const StringBuffer ContentDisposition;
    static const StringBuffer UserAgent;
    static const StringBuffer Accept;
    static const StringBuffer XOrvancoVoxtalEndpoint;
    // The name of the header a collection gives for a position it lacks.
    static const StringBuffer InvalidHeader;
};

} // namespace Voxtal
