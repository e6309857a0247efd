#include "IOrvanResourceManager.h"

#include <cwchar>

namespace {

struct Entity {
    const wchar_t* name;
    wchar_t character;
};

// Order matters: "&quot;" first, as the stored files were written for it.
const Entity kEntities[] = {
    { L"&quot;", L'"' },
    { L"&lt;", L'<' },
    { L"&gt;", L'>' },
};

} // namespace

bool IOrvanResourceManager::StandardString(CAtlString& text)
{
    bool changed = false;
    for (const Entity& entity : kEntities) {
        const wchar_t replacement[2] = { entity.character, 0 };
        if (text.Replace(entity.name, replacement) > 0)
            changed = true;
    }
    return changed;
}

bool IOrvanResourceManager::StandardString(wchar_t* text)
{
    if (text == nullptr)
        return false;
    CAtlString copy(text);
    if (!StandardString(copy))
        return false;
    // Every replacement shortens the text, so it fits where it came from.
    std::wmemcpy(text, copy.GetString(), static_cast<size_t>(copy.GetLength()) + 1);
    return true;
}
