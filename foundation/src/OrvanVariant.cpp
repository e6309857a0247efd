/*
 * Manages tagged values that may own a string or an interface reference, or may merely point at a
 * value held elsewhere. The type tag decides both how the payload is read and whether it is owned,
 * so the functions validate the tag before they free or copy. Copies are built in a temporary and
 * placed in the destination last. Comparison returns VARCMP codes rather than a sign, and falls
 * back to E_FAIL for pairs of types it does not handle.
 */
#include "OrvanVariant.h"

#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

// The 64-bit types are not among these, so every accepted value fits a LONGLONG with its sign.
bool isIntegerType(VARTYPE vt)
{
    switch (vt) {
    case VT_I2:
    case VT_BOOL:
    case VT_I4:
    case VT_INT:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Signed types widen with their sign, unsigned ones with zeros.
LONGLONG integerValue(const tagOrvanVariant& v)
{
    switch (v.vt) {
    case VT_I2:
    case VT_BOOL:
        // A boolean counts by its stored number: VARIANT_TRUE is -1 and therefore sorts below
        // false.
        return v.iVal;
    case VT_I4:
    case VT_INT:
        return v.lVal;
    case VT_I1:
        // Whether plain char is signed depends on the platform. The cast makes 0xFF read as -1 on
        // all of them.
        return static_cast<signed char>(v.cVal);
    case VT_UI1:
        return v.bVal;
    case VT_UI2:
        return v.uiVal;
    default: // VT_UI4, VT_UINT
        return v.ulVal;
    }
}

template <typename T> HRESULT compareValues(T left, T right)
{
    return left < right ? VARCMP_LT : (left == right ? VARCMP_EQ : VARCMP_GT);
}

// Whole seconds into the day. The half millisecond absorbs the representation
// error of times such as 10:00:00 that have no exact binary fraction.
LONGLONG secondsOfDay(DATE date)
{
    // The sign is dropped because the fraction of an automation date counts forward from midnight
    // even for negative days: -1.25 gives 0.25, which is 21600 seconds or 06:00.
    const double fraction = std::fabs(date - std::trunc(date));
    return static_cast<LONGLONG>(std::floor(fraction * 86400.0 + 0.0005));
}

BSTR copyBstr(BSTR text)
{
    // The length comes from the string's own prefix, so embedded zeros and an odd number of bytes
    // are kept.
    return SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
}

} // namespace

void VariantInit(tagOrvanVariant* v)
{
    // Only the tag is set and nothing is freed. This is for fresh storage; a variant that already
    // holds a value needs VariantClear.
    v->vt = VT_EMPTY;
}

HRESULT VARIANT_ValidateType(VARTYPE vt)
{
    const VARTYPE base = vt & VT_TYPEMASK;
    if (vt & (VT_VECTOR | VT_RESERVED))
        return DISP_E_BADVARTYPE;
    if (base > VT_UINT && base != VT_RECORD && base != VT_CLSID)
        return DISP_E_BADVARTYPE;
    if (base == 15)
        return DISP_E_BADVARTYPE;
    // An empty or null type has no value that an array could hold or a reference could point at.
    if ((vt & (VT_ARRAY | VT_BYREF)) && base <= VT_NULL)
        return DISP_E_BADVARTYPE;
    return S_OK;
}

size_t VARIANT_DataSize(const tagOrvanVariant* v)
{
    // The flags are masked off, so for a reference this is the size of the value pointed at, not
    // of the pointer. Types without a listed size give 0.
    switch (v->vt & VT_TYPEMASK) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
        return 2;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return 4;
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_I8:
    case VT_UI8:
        return 8;
    default:
        return 0;
    }
}

HRESULT VariantClear(tagOrvanVariant* v)
{
    if (!v)
        return E_INVALIDARG;
    const HRESULT hr = VARIANT_ValidateType(v->vt);
    // With an invalid tag the payload cannot be interpreted, so nothing is freed and the variant
    // stays as it was.
    if (FAILED(hr))
        return hr;
    // A reference does not own what it points at, so only its tag is reset.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt == VT_BSTR)
            SysFreeString(v->bstrVal);
        else if (v->vt == VT_UNKNOWN && v->punkVal)
            v->punkVal->Release();
        else if (v->vt == VT_VARIANT && v->pvarVal)
            VariantClear(v->pvarVal);
    }
    v->vt = VT_EMPTY;
    return S_OK;
}

HRESULT VariantCopy(tagOrvanVariant* destination, const tagOrvanVariant* source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if ((source->vt & VT_TYPEMASK) == VT_CLSID || FAILED(VARIANT_ValidateType(source->vt)))
        return DISP_E_BADVARTYPE;
    // This must come before the clearing, which would free the very string that is to be copied.
    if (destination == source)
        return S_OK;
    const HRESULT hr = VariantClear(destination);
    if (FAILED(hr))
        return hr;

    // The copy is complete before it lands, so that a failed allocation never
    // leaves the destination sharing the source's string.
    tagOrvanVariant copy;
    // The bitwise copy takes over every kind of payload. Owned strings and interfaces are then
    // given a copy or a reference of their own, while a by-reference source is copied as the same
    // pointer and its target must outlive both.
    std::memcpy(&copy, source, sizeof copy);
    if (!(source->vt & VT_BYREF)) {
        if (source->vt == VT_BSTR && source->bstrVal) {
            copy.bstrVal = copyBstr(source->bstrVal);
            if (!copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if (source->vt == VT_UNKNOWN && source->punkVal) {
            // The pointer is already in the copy; this is the reference that goes with it.
            source->punkVal->AddRef();
        }
    }
    std::memcpy(destination, &copy, sizeof copy);
    return S_OK;
}

HRESULT VariantCopyInd(tagOrvanVariant* destination, const tagOrvanVariant* source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    // Without a reference there is nothing to follow, and a plain copy does the job.
    if (!(source->vt & VT_BYREF))
        return VariantCopy(destination, source);

    const VARTYPE base = source->vt & VT_TYPEMASK;
    if (base == VT_EMPTY || base == VT_NULL || base == 15 || base > VT_UINT
        || (source->vt & (VT_VECTOR | VT_RESERVED)))
        return E_INVALIDARG;
    if (!source->byref)
        return E_INVALIDARG;

    tagOrvanVariant result;
    // The zeros give the result the tag VT_EMPTY, so the nested copy below can clear it, and they
    // fill the rest of the payload when the value is shorter than eight bytes.
    std::memset(&result, 0, sizeof result);
    HRESULT hr = S_OK;
    switch (base) {
    case VT_BSTR:
        result.bstrVal = *source->pbstrVal ? copyBstr(*source->pbstrVal) : nullptr;
        break;
    case VT_UNKNOWN:
        result.punkVal = *source->ppunkVal;
        if (result.punkVal)
            result.punkVal->AddRef();
        break;
    case VT_VARIANT:
        // A reference to a reference could loop forever.
        if (source->pvarVal->vt == (VT_VARIANT | VT_BYREF))
            return E_INVALIDARG;
        // The inner variant may itself refer to a plain value, such as VT_I4 with VT_BYREF, and
        // this call follows that as well.
        hr = VariantCopyInd(&result, source->pvarVal);
        if (FAILED(hr))
            return hr;
        break;
    default:
        std::memcpy(&result.llVal, source->byref, VARIANT_DataSize(source));
        break;
    }
    // The nested copy has already set the type of the inner value. Otherwise the reference flag
    // goes: VT_I4 with VT_BYREF becomes VT_I4.
    if (base != VT_VARIANT)
        result.vt = source->vt & ~VT_BYREF;

    // The source may be the destination: it is only read above.
    if (destination != source) {
        hr = VariantClear(destination);
        if (FAILED(hr)) {
            // The result may own a string or a reference by now, and it has no other holder.
            VariantClear(&result);
            return hr;
        }
    }
    std::memcpy(destination, &result, sizeof result);
    return S_OK;
}

HRESULT VARIANT_Coerce(tagOrvanVariant*, LCID, USHORT, tagOrvanVariant*, VARTYPE)
{
    return E_FAIL;
}

HRESULT VariantChangeType(
    tagOrvanVariant* destination, const tagOrvanVariant* source, USHORT flags, VARTYPE vt)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if ((vt & VT_TYPEMASK) == VT_CLSID || FAILED(VARIANT_ValidateType(source->vt))
        || FAILED(VARIANT_ValidateType(vt)))
        return DISP_E_BADVARTYPE;
    tagOrvanVariant temporary;
    VariantInit(&temporary);
    // The source is copied before the destination is cleared, so both may be the same variant.
    HRESULT hr = VariantCopyInd(&temporary, source);
    if (SUCCEEDED(hr)) {
        hr = VariantClear(destination);
        if (SUCCEEDED(hr))
            hr = VARIANT_Coerce(destination, 0, flags, &temporary, vt);
    }
    VariantClear(&temporary);
    return hr;
}

int CompareStringW(LCID, DWORD flags, const wchar_t* text1, int length1, const wchar_t* text2, int length2)
{
    if (flags != 0 || !text1 || !text2)
        return 0;
    // A negative length means that the text ends at its terminator. The comparison goes by code
    // value, not by language, so "Z" sorts before "a". The result is 1 for less, 2 for equal and 3
    // for greater, with 0 for refused arguments.
    const size_t n1 = length1 < 0 ? std::wcslen(text1) : static_cast<size_t>(length1);
    const size_t n2 = length2 < 0 ? std::wcslen(text2) : static_cast<size_t>(length2);
    const size_t common = n1 < n2 ? n1 : n2;
    for (size_t i = 0; i < common; ++i) {
        const uint32_t c1 = static_cast<uint32_t>(text1[i]);
        const uint32_t c2 = static_cast<uint32_t>(text2[i]);
        if (c1 != c2)
            return c1 < c2 ? 1 : 3;
    }
    // A text that is a prefix of the other sorts first.
    return n1 < n2 ? 1 : (n1 == n2 ? 2 : 3);
}

HRESULT VarBstrCmp(BSTR left, BSTR right, LCID lcid, ULONG flags)
{
    if (!left || !right) {
        const BSTR other = left ? left : right;
        // A null string equals an empty one; against any other text the result is VARCMP_NULL.
        return (!other || !*other) ? VARCMP_EQ : VARCMP_NULL;
    }
    // Shifts 1, 2 and 3 to VARCMP_LT, VARCMP_EQ and VARCMP_GT, which are 0, 1 and 2.
    return CompareStringT(lcid, flags, left, -1, right, -1) - 1;
}

HRESULT VarCmp(tagOrvanVariant* left, tagOrvanVariant* right, LCID lcid, ULONG flags)
{
    if (!left || !right)
        return E_INVALIDARG;
    // The reserved bit is cleared in the caller's own variants, so that the exact comparisons of
    // the tag below can match.
    left->vt &= ~VT_RESERVED;
    right->vt &= ~VT_RESERVED;
    if ((left->vt & VT_TYPEMASK) == VT_NULL || (right->vt & VT_TYPEMASK) == VT_NULL)
        return VARCMP_NULL;
    if (left->vt == VT_BSTR && right->vt == VT_BSTR)
        return VarBstrCmp(left->bstrVal, right->bstrVal, lcid, flags);
    if (left->vt == VT_R8 || left->vt == VT_R4 || right->vt == VT_R8 || right->vt == VT_R4) {
        tagOrvanVariant l, r;
        VariantInit(&l);
        VariantInit(&r);
        HRESULT hr = VariantChangeType(&l, left, 0, VT_R8);
        if (SUCCEEDED(hr))
            hr = VariantChangeType(&r, right, 0, VT_R8);
        VariantClear(&l);
        VariantClear(&r);
        return FAILED(hr) ? hr : E_FAIL;
    }
    // Both sides widen to 64 bits first, so types may be mixed: an unsigned 4294967295 is greater
    // than a signed -1.
    if (isIntegerType(left->vt) && isIntegerType(right->vt))
        return compareValues(integerValue(*left), integerValue(*right));
    if (left->vt == VT_DATE && right->vt == VT_DATE) {
        // On different days the full values decide. On the same day only whole seconds count, so
        // 10:00:00.2 and 10:00:00.7 are equal.
        if (std::trunc(left->date) != std::trunc(right->date))
            return compareValues(left->date, right->date);
        return compareValues(secondsOfDay(left->date), secondsOfDay(right->date));
    }
    // References are not followed here, so a VT_BYREF integer ends up at this point, as does a
    // pair such as a string and an integer.
    return E_FAIL;
}
