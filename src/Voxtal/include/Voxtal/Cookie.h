#pragma once

// An HTTP cookie and the collection a message keeps its cookies in. Names in
// a collection are compared without regard to case: "SID" and "sid" are one
// cookie.

#include "Voxtal/Header.h"

#include <boost/shared_ptr.hpp>
#include <map>

namespace Voxtal {

class Cookie {
public:
    Cookie();
    // Null is the empty name.
    explicit Cookie(const char16_t* name);
    Cookie(const Cookie& other);
    Cookie& operator=(const Cookie& other);
    ~Cookie();

    StringBuffer Value;
    // Seconds; -1 when not given.
    int MaxAge = -1;
    bool Discard = false;

    // The names of the cookie attributes the stack knows.
    class Attributes {
    public:
        static const StringBuffer MaxAge;
        static const StringBuffer Comment;
        static const StringBuffer Domain;
        static const StringBuffer Path;
        static const StringBuffer Secure;
        static const StringBuffer Version;
        static const StringBuffer Discard;

        // One of the names above in any case, or "$" and more: an attribute,
        // never a cookie.
        static bool Reserved(const char16_t* name);
    };

    class Collection {
    public:
        Collection();
        // Shares the other's cookies.
        Collection(const Collection& other);
        Collection& operator=(const Collection& other);
        ~Collection();

        // In name order; null outside 0 .. Count - 1.
        boost::shared_ptr<Cookie> operator()(int index) const;
        bool Contains(const char16_t* name) const;
        // The cookie of that name, added when absent.
        boost::shared_ptr<Cookie> operator[](const char16_t* name);
        void Remove(const char16_t* name);
        void Clear();

        // Takes the cookies out of every "Set-Cookie" and "Cookie" header,
        // and removes those headers. Attribute values end at ";", or at ","
        // where no ";" follows; blanks around names are dropped.
        void Read(Header::Collection& headers);
        // Replaces the headers of that name (Header::SetCookie or
        // Header::Cookie, else nothing happens) by the cookies: one
        // "Set-Cookie" header per cookie, or one "Cookie" header with all of
        // them joined by "; ". "=", ";", ",", blanks and control characters
        // in names and values become "_".
        void Write(const char16_t* headerName, Header::Collection& headers) const;

    private:
        boost::shared_ptr<Cookie> Find(const icu::UnicodeString& name, bool add);
        void ReadValue(const StringBuffer& value);

        // Keyed by the case-folded name: code-unit order of folded names is
        // ICU's case-insensitive order, and each name is folded only once.
        std::map<icu::UnicodeString, boost::shared_ptr<Cookie>> m_cookies;
        int m_count = 0;

    public:
        const int* const Count;
    };

private:
    StringBuffer m_name;

public:
    const StringBuffer* const Name;
};

} // namespace Voxtal
