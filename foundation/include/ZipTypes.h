#pragma once

// Small shared types of the zip kit: its string and its entry index.

#include "CAtlString.h"

#include <cstdint>

// The kit's text type: entry names and paths as wide (UTF-32) text.
using CZipString = CAtlString;

// Entry indexes. 32-bit so that archives of more than 65535 entries can be
// walked without the index wrapping around.
using ZIP_INDEX_TYPE = unsigned int;

// What FindFile answers when no entry matches.
constexpr ZIP_INDEX_TYPE ZIP_FILE_INDEX_NOT_FOUND = 0xFFFFFFFFu;

// The most one entry may inflate to by default: archives come from outside,
// and a few kilobytes can declare or inflate to gigabytes.
constexpr uint64_t ZIP_MAX_ENTRY_SIZE_TO_FILE = uint64_t(1) << 30; // 1 GiB
constexpr uint64_t ZIP_MAX_ENTRY_SIZE_TO_MEMORY = uint64_t(256) << 20; // 256 MiB
