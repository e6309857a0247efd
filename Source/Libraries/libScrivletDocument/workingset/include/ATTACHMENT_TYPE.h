#pragma once

// The kind of an attachment of a lesson.

#include <cstdint>

enum ATTACHMENT_TYPE : int32_t {
    ATTACHMENT_FILE = 0, // a copy kept in the attachments folder
    ATTACHMENT_SHORTCUT = 1, // a ".lnk" text file naming an outside file
    ATTACHMENT_URL = 2, // a ".url" file holding a web link
};
