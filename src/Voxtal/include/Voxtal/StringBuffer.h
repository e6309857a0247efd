#pragma once

// The text type of the response-system library: a UTF-16 icu::UnicodeString
// that always hands out a NUL-terminated buffer, with conversions to and from
// UTF-8 bytes and the program's wide (UTF-32) and narrow (UTF-8) strings.
// Text arguments of the library are NUL-terminated UTF-16; a null pointer is
// the empty text everywhere. Conversions are all or nothing: ill-formed input
// gives the empty text, never a partly converted one.

#include "Voxtal/ByteBuffer.h"

#include <unicode/unistr.h>

#include <cstdint>

class CAtlString;
class CAtlStringA;

namespace Voxtal {

class StringBuffer : public icu::UnicodeString {
public:
    StringBuffer();
    StringBuffer(const StringBuffer& other);
    StringBuffer(StringBuffer&& other) noexcept;
    StringBuffer(const icu::UnicodeString& other);
    StringBuffer(const char16_t* text);
    // The first length units (-1: up to the terminator).
    StringBuffer(const char16_t* text, int length);
    // length units from offset (-1: up to the terminator); a negative offset
    // gives the empty text.
    StringBuffer(const char16_t* text, int offset, int length);
    // NUL-terminated UTF-8.
    StringBuffer(const char* utf8);
    StringBuffer(const CAtlString& text);
    StringBuffer(const CAtlStringA& utf8);
    ~StringBuffer() override;

    StringBuffer& operator=(const StringBuffer& other);
    StringBuffer& operator=(StringBuffer&& other) noexcept;

    // The terminated buffer; valid until the string is changed or destroyed.
    // Reading it does not write to a string that is already terminated, so
    // shared constants may be read from several threads.
    operator const char16_t*() const;

    // Code-unit comparison of the whole text; null is the empty text.
    bool operator==(const char16_t* text) const;
    bool operator!=(const char16_t* text) const;
    bool operator==(const icu::UnicodeString& other) const;
    bool operator!=(const icu::UnicodeString& other) const;
    // Code-unit order; false when other is bogus.
    bool operator<(const StringBuffer& other) const;
    StringBuffer operator+(const StringBuffer& other) const;

    bool operator!() const { return length() == 0; }
    // Explicit, so that text never passes for a number in an overload.
    explicit operator bool() const { return length() > 0; }

    // UTF-16 to UTF-32; the empty string when the text holds a lone surrogate.
    CAtlString CreateCAtlString() const;
    operator CAtlString() const;

private:
    // Inline: every string made or assigned comes here, several dozen per
    // request the HTTP server answers. Never by reading the slot after the
    // text, which may never have been written. A short text in the object's
    // own buffer is terminated in place: that buffer is never shared or
    // read-only. Any other goes through ICU, which copies a shared or
    // read-only buffer first.
    void Terminate()
    {
        const char16_t* buffer = getBuffer();
        const int32_t n = length();
        if (buffer && n < getCapacity()) {
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(buffer);
            const std::uintptr_t self = reinterpret_cast<std::uintptr_t>(this);
            if (at >= self
                && at + sizeof(char16_t) * (static_cast<std::uintptr_t>(n) + 1) <= self + sizeof(*this)) {
                const_cast<char16_t*>(buffer)[n] = 0;
                return;
            }
        }
        getTerminatedBuffer();
    }
};

// The empty text and the white-space characters (space, tab, LF, CR, VT, FF,
// no-break space), built before main and never changed.
extern const StringBuffer EmptyString;
extern const StringBuffer Whitespace;

bool IsEmptyString(const char16_t* text);
bool IsEmptyString(const StringBuffer& text);
// Exact code-unit equality, or ICU's default case folding with ignoreCase.
bool CompareStringLiterals(const char16_t* a, const char16_t* b, bool ignoreCase);
int StringLength(const char16_t* text);

// length bytes of UTF-8 from data + offset (-1: up to the first zero byte);
// a zero byte inside the range ends the text. A negative offset, a length
// below 1 or ill-formed UTF-8 gives the empty text.
StringBuffer UTF8to16(const char* data, int offset, int length);
StringBuffer UTF8to16(const unsigned char* data, int offset, int length);
StringBuffer UTF8to16(const ByteBuffer& bytes);
// The UTF-8 bytes of the text, with a zero byte after them that the length
// does not count; empty for null, empty or ill-formed text.
ByteBuffer UTF16to8(const char16_t* text);
// The same, read by the text's length up to its first NUL: text changed
// through icu::UnicodeString's own operations (+=, append) is not
// terminated, and the unit after it may never have been written.
ByteBuffer UTF16to8(const StringBuffer& text);

} // namespace Voxtal
