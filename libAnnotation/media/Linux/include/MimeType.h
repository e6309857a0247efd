#pragma once

#include <unicode/unistr.h>

// The MIME type the host gives a stream from its URL's extension.
class MimeType {
public:
    // The extension without its dot; it is lower-cased in place. Unknown
    // extensions give "application/octet-stream".
    static icu::UnicodeString getMimeTypeForExtension(icu::UnicodeString& extension);
};
