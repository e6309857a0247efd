#pragma once

// Free helpers over the process's resource manager.

#include "CResourceManagerFactory.h"

#include <QString>

// The translation of key (UTF-8), or key itself.
QString GetTranslatedString(const char* key, const char* context);

// Copies one line of text starting at position into line (at most
// lineSize - 1 characters, a carriage return before the line feed dropped,
// always terminated). Returns the position after the line feed, or
// 0xFFFFFFFF when the text ended first.
unsigned int GetString(
    wchar_t* text, unsigned int position, unsigned int length, wchar_t* line, long lineSize);
