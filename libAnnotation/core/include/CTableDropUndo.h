#pragma once

// What one drop onto a table changed, kept by the page's undo record.

#include <cstdint>

struct CTableDropUndo {
    // The cell that received the object.
    int32_t m_Cell = -1;
    // The cell's former content, -1 when the cell was empty.
    int32_t m_OldContentId = -1;
    int32_t m_NewContentId = -1;
    // The dropped object is a text.
    bool m_IsText = false;
};
