#pragma once

// The 16-byte identifier of the COM emulation: interface and class ids, with
// the byte-wise comparison and the registry-style text form.

#include "WinTypes.h"

#include <cstring>

struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(_GUID) == 16, "a GUID is 16 bytes in memory order");

typedef _GUID GUID;
typedef _GUID IID;
typedef _GUID CLSID;

inline constexpr _GUID GUID_NULL = { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };
inline constexpr _GUID IID_IUnknown = { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0x46 } };
inline constexpr _GUID IID_IStream = { 0, 0, 0, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

inline bool InlineIsEqualGUID(const _GUID& a, const _GUID& b)
{
    return std::memcmp(&a, &b, sizeof(_GUID)) == 0;
}
inline bool IsEqualGUID(const _GUID& a, const _GUID& b)
{
    return InlineIsEqualGUID(a, b);
}
inline bool operator==(const _GUID& a, const _GUID& b)
{
    return InlineIsEqualGUID(a, b);
}
inline bool operator!=(const _GUID& a, const _GUID& b)
{
    return !InlineIsEqualGUID(a, b);
}

// Nothing calls it; it recognises IID_IUnknown.
inline bool InlineIsEqualUnknown(const _GUID& id)
{
    return InlineIsEqualGUID(id, IID_IUnknown);
}

// Stores a new 38-character text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in
// upper case; the caller frees it with delete[]. E_POINTER for a null target.
HRESULT StringFromCLSID(const _GUID& id, wchar_t** text);
