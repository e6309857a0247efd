/*
 * Fetches translated texts and cuts a wide text buffer into lines, one for each call.
 */
#include "StringResources.h"

QString GetTranslatedString(const char* key, const char* /*context*/)
{
    return QString(CResourceManagerFactory::GetResourceManager()->GetTranslatedString(key, nullptr));
}

unsigned int GetString(
    wchar_t* text, unsigned int position, unsigned int length, wchar_t* line, long lineSize)
{
    long held = 0;
    auto terminate = [&]() {
        if (line != nullptr && lineSize > 0)
            line[held] = 0;
    };
    while (text != nullptr && position < length) {
        const wchar_t character = text[position++];
        if (character == L'\n') {
            if (held > 0 && line[held - 1] == L'\r')
                --held;
            terminate();
            return position;
        }
        if (line == nullptr || lineSize < 2)
            continue;
        // A full line keeps overwriting its last place.
        if (held < lineSize - 1)
            line[held++] = character;
        else
            line[held - 1] = character;
    }
    terminate();
    // The last line comes with this end mark, so use it before stopping: "ab\r\ncd" with length 6
    // gives "ab" and 4, then from position 4 "cd" and 0xFFFFFFFF.
    return 0xFFFFFFFF;
}
