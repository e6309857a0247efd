#pragma once

// The process-wide source of cover colours (and, where a build offers them,
// covers). Used from the thread that draws and edits pages only.

#include "Color.h"
#include "IDisguise.h"

#include <cstdint>

class CDisguiseFactory {
public:
    // Makes the instance on the first call; later calls return it.
    static CDisguiseFactory* CreateDisguiseFactory();
    // Null before CreateDisguiseFactory and after CleanUp.
    static CDisguiseFactory* GetDisguiseFactory();
    static void CleanUp();

    // The next of ten colours, in a cycle.
    Color GetNextColor();
    // No kinds of cover here: all null.
    IDisguise* GetDefaultDisguise();
    IDisguise* GetDisguise(IDisguise::eDisguise kind);
    IDisguise* GetRandomDisguise();

private:
    CDisguiseFactory() = default;

    uint32_t m_cursor = 0;
};
