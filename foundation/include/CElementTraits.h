#pragma once

// How the containers hash, compare and move their elements. Integer and
// enumeration keys hash to their value, pointers to the low 32 bits of the
// address and strings to h * 33 + character; the maps' iteration order, which
// callers' output follows, depends on these values.

#include "CAtlIsRelocatable.h"
#include "CAtlString.h"

#include <cstdint>
#include <type_traits>

// Where a node of a list or map lives; null ends an iteration.
struct __POSITION { };
typedef __POSITION* POSITION;

ATL_DECLARE_RELOCATABLE(CAtlString);
ATL_DECLARE_RELOCATABLE(CAtlStringA);

template <typename T> class CElementTraits {
public:
    typedef const T& INARGTYPE;
    typedef T& OUTARGTYPE;

    static uint32_t Hash(const T& element)
    {
        if constexpr (std::is_enum_v<T>)
            return static_cast<uint32_t>(static_cast<std::underlying_type_t<T>>(element));
        else if constexpr (std::is_integral_v<T>)
            return static_cast<uint32_t>(element);
        else if constexpr (std::is_pointer_v<T>)
            return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(element));
        else
            static_assert(
                std::is_integral_v<T>, "this key type needs a CElementTraits specialisation with Hash");
    }
    static bool CompareElements(const T& a, const T& b) { return a == b; }
    static int CompareElementsOrdered(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

template <> class CElementTraits<CAtlString> {
public:
    typedef const CAtlString& INARGTYPE;
    typedef CAtlString& OUTARGTYPE;

    // Up to the first NUL, where equality stops comparing too: equal keys
    // must land in the same bucket.
    static uint32_t Hash(const CAtlString& text)
    {
        uint32_t h = 0;
        for (const wchar_t* s = text.GetString(); *s; ++s)
            h = h * 33 + static_cast<uint32_t>(*s);
        return h;
    }
    static bool CompareElements(const CAtlString& a, const CAtlString& b) { return a == b; }
    static int CompareElementsOrdered(const CAtlString& a, const CAtlString& b) { return a.Compare(b); }
};

template <> class CElementTraits<CAtlStringA> {
public:
    typedef const CAtlStringA& INARGTYPE;
    typedef CAtlStringA& OUTARGTYPE;

    static uint32_t Hash(const CAtlStringA& text)
    {
        uint32_t h = 0;
        for (const char* s = text.GetString(); *s; ++s)
            h = h * 33 + static_cast<unsigned char>(*s);
        return h;
    }
    static bool CompareElements(const CAtlStringA& a, const CAtlStringA& b) { return a.Compare(b) == 0; }
    static int CompareElementsOrdered(const CAtlStringA& a, const CAtlStringA& b) { return a.Compare(b); }
};
