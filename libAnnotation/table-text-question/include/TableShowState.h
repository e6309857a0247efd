#pragma once

// How a set of table cells is shaded (a cell's shown flag false = shaded).

#include <cstdint>

enum tagTABLE_SHOW_STATE : int32_t {
    TABLE_SHOW_NONE = 0, // no cell to report on
    TABLE_SHOW_ALL_SHOWN = 1,
    TABLE_SHOW_ALL_SHADED = 2,
    TABLE_SHOW_MIXED = 3,
};
typedef tagTABLE_SHOW_STATE TABLE_SHOW_STATE;
