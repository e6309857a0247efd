#include "GenUUID.h"

#include <uuid/uuid.h>

CAtlString GenUUID::NewId(const CAtlString& prefix)
{
    uuid_t uuid;
    uuid_generate(uuid);
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = uuid[i];
    return IdFromBytes(prefix, bytes);
}

CAtlString GenUUID::IdFromBytes(const CAtlString& prefix, const unsigned char (&uuid)[16])
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    wchar_t id[26];
    for (int group = 0; group < 25; ++group) {
        int value = 0;
        for (int bit = group * 5; bit < group * 5 + 5; ++bit)
            value = (value << 1) | ((uuid[bit / 8] >> (7 - bit % 8)) & 1);
        id[group] = static_cast<wchar_t>(kAlphabet[value]);
    }
    id[25] = 0;
    return prefix + id;
}
