/*
 * Copies a fixed English message for a numeric id into the caller's buffer, with one fallback text
 * for ids it does not know.
 */
#include "AfxSupport.h"

namespace {

const wchar_t* builtInText(unsigned int id)
{
    switch (id) {
    case 61473:
        return L"Operation not supported";
    case 61474:
        return L"Resource not found";
    case 61475:
        return L"Out of memory";
    case 61476:
        return L"User cannot perform operation";
    case 61477:
        return L"Invalid argument";
    default:
        return L"Unknown error";
    }
}

} // namespace

int AfxLoadString(unsigned int id, wchar_t* buffer, unsigned int size)
{
    if (!buffer || size == 0)
        return 0;
    const wchar_t* text = builtInText(id);
    unsigned int n = 0;
    // One slot is kept for the terminator: size 4 copies at most three characters.
    while (n + 1 < size && text[n]) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = 0;
    return static_cast<int>(n);
}
