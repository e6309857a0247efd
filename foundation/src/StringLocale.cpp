/*
 * Builds one process-wide locale on the first call, C.UTF-8 or else plain C, and never frees it.
 */
#include "StringLocale.h"

locale_t mosaiqStringLocale()
{
    static const locale_t locale = [] {
        locale_t created = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!created)
            created = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return created;
    }();
    return locale;
}
