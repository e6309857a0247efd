#pragma once

// The bytes a wide path names on disk (UTF-8, with U+DC80..U+DCFF standing
// for bytes that are not; see makeFileSystemNameFromWCA32), for the system
// calls, freed on scope exit.

#include "UnicodeConversion.h"

#include <cstdlib>

class Utf8Path {
public:
    explicit Utf8Path(const wchar_t* path)
        : m_text(path ? makeFileSystemNameFromWCA32(path) : nullptr)
    {
    }
    ~Utf8Path() { free(m_text); }
    Utf8Path(const Utf8Path&) = delete;
    Utf8Path& operator=(const Utf8Path&) = delete;

    // Null for a null path or one no name on disk can match; the system
    // calls then fail with EFAULT rather than act on another path.
    const char* get() const { return m_text; }
    bool valid() const { return m_text != nullptr; }

private:
    char* m_text;
};
