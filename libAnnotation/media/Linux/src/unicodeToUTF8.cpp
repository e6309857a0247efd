/*
 * Converts an ICU string to a zero-terminated UTF-8 copy that the caller frees with delete[]. A
 * first pass only measures, so its overflow status is expected; null means the conversion or
 * allocation failed.
 */
#include "unicodeToUTF8.h"

#include <unicode/ustring.h>

#include <new>

char* unicodeToUTF8(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, text.getBuffer(), text.length(), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return nullptr;
    char* copy = new (std::nothrow) char[size_t(length) + 1];
    if (!copy)
        return nullptr;
    status = U_ZERO_ERROR;
    u_strToUTF8(copy, length + 1, nullptr, text.getBuffer(), text.length(), &status);
    if (U_FAILURE(status)) {
        delete[] copy;
        return nullptr;
    }
    copy[length] = '\0';
    return copy;
}
