#pragma once

// The URL value of the response-system library: request targets and server
// addresses of the HTTP stack. The parser knows "http://", "https://",
// "file://" and "urn:", an authority of host and optional port, a path and
// a query of name=value pairs; any text gives a Url, missing parts empty.
// Fields are read through the const pointers at the end, which always point
// at this object's own fields (a copy's at the copy's).

#include "Voxtal/Header.h"
#include "Voxtal/StringBuffer.h"

#include <string>

namespace Voxtal {

class Url {
public:
    // The scheme values: http and https are those of Schemes::Enumeration.
    enum SchemeValue : int { HttpScheme = 0, HttpsScheme = 1, FileScheme = 2, UrnScheme = 3 };

    Url();
    // Null is the empty text.
    Url(const char16_t* text);
    Url(const Url& other);
    Url& operator=(const Url& other);
    ~Url();

    // This Url as the base joined with a relative one: the base's scheme,
    // host and port where it has them, the paths concatenated (no segment
    // removal, no dot segments), the queries merged by name.
    Url operator+(const Url& relative) const;

    // "HTTP:", "HTTPS:", "File:", "URN:" or "**UNKNOWN**:", for messages.
    std::string GetScheme() const;

    // Every UTF-8 byte outside the unreserved set as "%XX".
    static StringBuffer Encode(const char16_t* text);
    // "%XX" as that byte, "+" as a space, other units as their UTF-8 bytes;
    // the bytes read as UTF-8 up to the first zero byte (ill-formed: empty).
    static StringBuffer Decode(const char16_t* text);
    static StringBuffer FileUrlFromPath(const char16_t* path);
    static StringBuffer PathFromFileUrl(const char16_t* url);

private:
    friend class Message;

    void Parse(const char16_t* text);
    // Every field back to what a new Url has, then Parse: a connection's
    // message reads each request's target into the Url it already has.
    void ParseAgain(const char16_t* text);
    void ParseQuery(const StringBuffer& query);

    StringBuffer m_text;
    StringBuffer m_host;
    StringBuffer m_path;
    StringBuffer m_resource;
    StringBuffer m_fragment;
    int m_scheme = 0;
    bool m_hasScheme = false;
    bool m_hasHost = false;
    int m_port = 0;
    bool m_hasPort = false;
    Header::Collection m_query;

public:
    const StringBuffer* const Text;
    const int* const Scheme;
    const bool* const HasScheme;
    const StringBuffer* const HostName;
    const bool* const HasHost;
    const int* const Port;
    const bool* const HasPort;
    // Percent-decoded, always starting with "/" (a URN's: the text after
    // its namespace).
    const StringBuffer* const Path;
    // Decoded names and values, each name once at its first position with
    // its last value.
    const Header::Collection* const Query;
    // Path and query as written: what a request line carries.
    const StringBuffer* const Resource;
    const StringBuffer* const Fragment;
};

// Letters, digits and - . _ ~ ! * ' ( ): the characters Encode keeps.
bool isunreserved(int ch);

} // namespace Voxtal
