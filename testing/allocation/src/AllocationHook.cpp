#include "AllocationHook.h"

#include <cstdlib>
#include <new>

namespace {

thread_local mosaiq::test::AllocationHook allocationHook = nullptr;

void* allocationHookAllocate(std::size_t size)
{
    if (allocationHook && !allocationHook())
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace mosaiq::test {

void setAllocationHook(AllocationHook hook)
{
    allocationHook = hook;
}

} // namespace mosaiq::test

// In this file, with setAllocationHook: a program that sets the hook pulls
// these in and they take the place of the standard library's.
void* operator new(std::size_t size)
{
    return allocationHookAllocate(size);
}
void* operator new[](std::size_t size)
{
    return allocationHookAllocate(size);
}
// The no-throw forms too: memory from the library's own new[] given back
// through these would be a mismatched pair.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocationHookAllocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocationHookAllocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
