#pragma once

#include <cstddef>

// Writes all of text to the descriptor with as few writes as the system
// allows (one, for anything a pipe takes whole); stdio's buffer of the same
// stream is flushed first so that earlier output stays ahead.
bool WriteWhole(int fd, const char* text, size_t length);
