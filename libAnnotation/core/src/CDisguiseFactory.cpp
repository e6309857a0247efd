/*
 * Holds one process-wide factory that hands out ten fixed colours in turn. CreateDisguiseFactory
 * must run first: GetDisguiseFactory returns null before it and after CleanUp.
 */
#include "CDisguiseFactory.h"

namespace {

CDisguiseFactory* s_instance = nullptr;

constexpr uint32_t kColours[10] = {
    0xFFFF0000, // red
    0xFF0000FF, // blue
    0xFFFFFF00, // yellow
    0xFF00FF00, // green
    0xFF660099, // purple
    0xFF6699FF, // light blue
    0xFFFF6600, // orange
    0xFFFF00FF, // magenta
    0xFF00FFFF, // cyan
    0xFFFF9999, // pink
};

} // namespace

CDisguiseFactory* CDisguiseFactory::CreateDisguiseFactory()
{
    if (!s_instance)
        s_instance = new CDisguiseFactory;
    return s_instance;
}

CDisguiseFactory* CDisguiseFactory::GetDisguiseFactory()
{
    return s_instance;
}

void CDisguiseFactory::CleanUp()
{
    delete s_instance;
    // Without the reset, a later CreateDisguiseFactory would return the deleted object instead of
    // making a new one.
    s_instance = nullptr;
}

Color CDisguiseFactory::GetNextColor()
{
    const Color colour(kColours[m_cursor % 10]);
    // Wraps from index 9 back to 0.
    m_cursor = (m_cursor + 1) % 10;
    return colour;
}

IDisguise* CDisguiseFactory::GetDefaultDisguise()
{
    return nullptr;
}

IDisguise* CDisguiseFactory::GetDisguise(IDisguise::eDisguise)
{
    return nullptr;
}

IDisguise* CDisguiseFactory::GetRandomDisguise()
{
    return nullptr;
}
