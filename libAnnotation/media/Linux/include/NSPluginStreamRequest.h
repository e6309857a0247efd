#pragma once

#include <unicode/unistr.h>

// One URL the plug-in asked for, waiting to be served.
struct NSPluginStreamRequest {
    void* notifyData = nullptr; // the plug-in's own value
    icu::UnicodeString url;
};
