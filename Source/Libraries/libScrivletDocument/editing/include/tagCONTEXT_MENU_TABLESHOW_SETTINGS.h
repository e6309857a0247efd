#pragma once

// How a table's cells are shaded, as menus are told: no table, every cell
// shown, every cell hidden, or some of each.

#include <cstdint>

struct tagCONTEXT_MENU_TABLESHOW_SETTINGS {
    enum : uint32_t {
        NoTable = 0,
        AllShown = 1,
        AllHidden = 2,
        Mixed = 3,
    };
    uint32_t value = NoTable;
};
