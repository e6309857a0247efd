#pragma once

#include <unicode/unistr.h>

// A new NUL-terminated UTF-8 copy that the caller frees with delete[]; null
// when the text cannot be converted (an unpaired surrogate).
char* unicodeToUTF8(const icu::UnicodeString& text);
