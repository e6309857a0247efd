/*
 * Formats a GUID as upper-case hexadecimal text in braces, in a new buffer handed to the caller.
 */
#include "Guid.h"

namespace {

// Writes exactly the given number of digits, padded with zeros, and returns the position after
// them: 0x1F in four digits gives 001F.
wchar_t* putHex(wchar_t* out, uint32_t value, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i)
        *out++ = static_cast<wchar_t>(hex[(value >> (4 * i)) & 0xF]);
    return out;
}

} // namespace

HRESULT StringFromCLSID(const _GUID& id, wchar_t** text)
{
    if (!text)
        return E_POINTER;
    // 32 digits, four dashes, two braces and the terminator.
    wchar_t* buffer = new wchar_t[39];
    wchar_t* out = buffer;
    *out++ = L'{';
    out = putHex(out, id.Data1, 8);
    *out++ = L'-';
    out = putHex(out, id.Data2, 4);
    *out++ = L'-';
    out = putHex(out, id.Data3, 4);
    *out++ = L'-';
    out = putHex(out, id.Data4[0], 2);
    out = putHex(out, id.Data4[1], 2);
    *out++ = L'-';
    for (int i = 2; i < 8; ++i)
        out = putHex(out, id.Data4[i], 2);
    *out++ = L'}';
    *out = 0;
    *text = buffer;
    return S_OK;
}
