#pragma once

// A UTF-8 copy of a wide path for the system calls, freed on scope exit.

#include "UnicodeConversion.h"

#include <cstdlib>

class Utf8Path {
public:
    explicit Utf8Path(const wchar_t* path)
        : m_text(path ? makeCAfromWCA32(path) : nullptr)
    {
    }
    ~Utf8Path() { free(m_text); }
    Utf8Path(const Utf8Path&) = delete;
    Utf8Path& operator=(const Utf8Path&) = delete;

    // Null for a null path; the system calls then fail with EFAULT rather
    // than crash.
    const char* get() const { return m_text; }
    bool valid() const { return m_text != nullptr; }

private:
    char* m_text;
};
