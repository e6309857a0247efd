#pragma once

// The containers' test for moving elements with memmove.

#include <QtGlobal>
#include <memory>
#include <type_traits>

// Whether an object may be moved to another address with a plain byte copy:
// nothing inside it points at itself and nothing outside it points at it.
// Trivially copyable types and Qt's movable types qualify; other types opt in
// with ATL_DECLARE_RELOCATABLE(Type) at global scope. CAtlArray moves the
// rest with their own move constructor.
template <typename T>
struct CAtlIsRelocatable
    : std::bool_constant<std::is_trivially_copyable_v<T> || QTypeInfo<T>::isRelocatable> {
};

#define ATL_DECLARE_RELOCATABLE(Type)                                                                        \
    template <> struct CAtlIsRelocatable<Type> : std::true_type {                                            \
    }

template <typename T> struct CAtlIsRelocatable<std::shared_ptr<T>> : std::true_type {
};
template <typename T> struct CAtlIsRelocatable<std::unique_ptr<T>> : std::true_type {
};
