#pragma once

// Which pages a theme is applied to: 1 the current page, 2 the current
// page's group, 3 the whole lesson. Other values cover no page.

#include <cstdint>

enum eThemeScope : int32_t {
    eThemeScopePage = 1,
    eThemeScopeGroup = 2,
    eThemeScopeLesson = 3,
};
