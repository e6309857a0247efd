#pragma once

// Warnings about corrected arguments name the source file and line as
// "[file:line]"; the file by its base name, without the build's folders.

constexpr const char* GXSourceFileName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/')
            name = p + 1;
    }
    return name;
}

#define GX_SOURCE_FILE GXSourceFileName(__FILE__)
