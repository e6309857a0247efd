#pragma once

// An action on a page's recording script. Page editing names the codes it
// fires.

#include <cstdint>

enum PAGE_RECORDING_ACTION : int32_t {};
