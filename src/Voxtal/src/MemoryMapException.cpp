/*
 * Implements an exception that carries a code and two UTF-8 texts, converted from UTF-16 and owned
 * as C strings. Each text pointer is either a malloc'd copy or the shared NO_STRING, so it is not
 * null, and Release can tell which ones to free.
 */
#include "Voxtal/MemoryMapException.h"

#include "Voxtal/StringBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Voxtal {

namespace {

// The shared empty text, never freed.
char NO_STRING[1] = { 0 };

char* Duplicate(const char* text)
{
    if (!text || !*text)
        return NO_STRING;
    char* copy = ::strdup(text);
    // A failed strdup loses the text but still leaves a valid pointer.
    return copy ? copy : NO_STRING;
}

char* DuplicateUtf8(const char16_t* text)
{
    const ByteBuffer bytes = UTF16to8(text);
    return Duplicate(static_cast<const char*>(bytes));
}

void Release(char* text)
{
    if (text != NO_STRING)
        std::free(text);
}

} // namespace

MemoryMapException::MemoryMapException()
    : m_subject(NO_STRING)
    , m_message(NO_STRING)
{
}

MemoryMapException::MemoryMapException(const char16_t* subject, int code, const char16_t* message)
    : m_code(code)
    , m_subject(DuplicateUtf8(subject))
    , m_message(DuplicateUtf8(message))
{
}

MemoryMapException::MemoryMapException(const MemoryMapException& other)
    : m_code(other.m_code)
    , m_subject(Duplicate(other.m_subject))
    , m_message(Duplicate(other.m_message))
{
}

MemoryMapException& MemoryMapException::operator=(const MemoryMapException& other)
{
    // Copying comes before any change here; after the swaps the old texts go with the copy's
    // destructor, and self-assignment works too.
    MemoryMapException copy(other);
    std::swap(m_code, copy.m_code);
    std::swap(m_subject, copy.m_subject);
    std::swap(m_message, copy.m_message);
    return *this;
}

MemoryMapException::~MemoryMapException()
{
    Release(m_subject);
    Release(m_message);
}

} // namespace Voxtal
