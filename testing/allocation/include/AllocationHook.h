#pragma once

// The operator new and delete of a program that links mosaiq_testallocation:
// malloc and free, with a hook each thread may set to watch or fail its own
// allocations. Such a program should hold one test file only (ALONE), since
// every allocation of it goes through here.
//
//     thread_local long counted = 0;
//     bool countAllocation() { ++counted; return true; }
//     mosaiq::test::setAllocationHook(&countAllocation);
//     ...
//     mosaiq::test::setAllocationHook(nullptr);

namespace mosaiq::test {

// Asked before each operator new of the thread that set it; when it returns
// false, that allocation throws std::bad_alloc. It must not allocate.
using AllocationHook = bool (*)();

// For the calling thread only; null (the start) turns it off.
void setAllocationHook(AllocationHook hook);

} // namespace mosaiq::test
