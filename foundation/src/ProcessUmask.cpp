/*
 * Reads the umask from /proc/self/status, without the momentary change umask() would need, and
 * keeps the first answer even if the mask later changes.
 */
#include "ProcessUmask.h"

#include <cstdio>

mode_t ProcessUmask()
{
    static const mode_t mask = [] {
        // Stays the result when the file cannot be opened or has no Umask line.
        mode_t found = 022;
        if (FILE* status = std::fopen("/proc/self/status", "re")) {
            char line[256];
            unsigned value = 0;
            while (std::fgets(line, sizeof line, status)) {
                if (std::sscanf(line, "Umask: %o", &value) == 1) {
                    found = mode_t(value & 0777);
                    break;
                }
            }
            std::fclose(status);
        }
        return found;
    }();
    return mask;
}
