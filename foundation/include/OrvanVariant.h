#pragma once

// The OLE automation variant record and the few functions the libraries use
// on it. No conversion between value types exists: VariantChangeType fails.

#include "Bstr.h"
#include "IUnknown.h"
#include "WinTypes.h"

typedef unsigned short VARTYPE;
typedef double DATE;
typedef short VARIANT_BOOL;
typedef DWORD LCID;

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_RECORD = 36,
    VT_CLSID = 72,
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_TYPEMASK = 0x0FFF
};

// Results of VarCmp and VarBstrCmp.
enum { VARCMP_LT = 0, VARCMP_EQ = 1, VARCMP_GT = 2, VARCMP_NULL = 3 };

struct tagOrvanVariant {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        LONG scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        // With VT_BYREF: where the value lives.
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        tagOrvanVariant* pvarVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        void* byref;
    };
};
static_assert(sizeof(tagOrvanVariant) == 16, "a variant is 16 bytes");

typedef tagOrvanVariant VARIANT;
typedef tagOrvanVariant VARIANTARG;

// Sets vt to VT_EMPTY and nothing else.
void VariantInit(tagOrvanVariant* v);
HRESULT VARIANT_ValidateType(VARTYPE vt);
// Bytes of the value a by-reference variant of this type points at.
size_t VARIANT_DataSize(const tagOrvanVariant* v);
// Frees a BSTR, releases an interface and clears a nested variant it owns.
HRESULT VariantClear(tagOrvanVariant* v);
// A deep copy: the destination gets its own BSTR and its own reference.
HRESULT VariantCopy(tagOrvanVariant* destination, const tagOrvanVariant* source);
// As VariantCopy, but a by-reference source gives the value it refers to.
HRESULT VariantCopyInd(tagOrvanVariant* destination, const tagOrvanVariant* source);
// Always E_FAIL.
HRESULT VARIANT_Coerce(
    tagOrvanVariant* destination, LCID lcid, USHORT flags, tagOrvanVariant* source, VARTYPE vt);
// Fails with E_FAIL and leaves the destination cleared (or DISP_E_BADVARTYPE).
HRESULT VariantChangeType(
    tagOrvanVariant* destination, const tagOrvanVariant* source, USHORT flags, VARTYPE vt);

// Ordinal comparison: 1 less, 2 equal, 3 greater, 0 for flags other than 0
// or a null text. A count below 0 means up to the terminator.
int CompareStringW(
    LCID lcid, DWORD flags, const wchar_t* text1, int length1, const wchar_t* text2, int length2);
inline int CompareStringT(
    LCID lcid, DWORD flags, const wchar_t* text1, int length1, const wchar_t* text2, int length2)
{
    return CompareStringW(lcid, flags, text1, length1, text2, length2);
}
// VARCMP_LT, VARCMP_EQ or VARCMP_GT; a null text equals a null or empty one
// and gives VARCMP_NULL against any other.
HRESULT VarBstrCmp(BSTR left, BSTR right, LCID lcid, ULONG flags);
// Compares strings, integers and dates; VT_RESERVED is cleared in both.
HRESULT VarCmp(tagOrvanVariant* left, tagOrvanVariant* right, LCID lcid, ULONG flags);
