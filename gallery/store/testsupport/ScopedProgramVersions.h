#pragma once

// Puts a program-version collection of the caller's pairs into the facade's
// state for its lifetime, and takes it out (and deletes it) again.

#include <initializer_list>
#include <utility>

class ScopedProgramVersions {
public:
    explicit ScopedProgramVersions(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> versions);
    ~ScopedProgramVersions();
    ScopedProgramVersions(const ScopedProgramVersions&) = delete;
    ScopedProgramVersions& operator=(const ScopedProgramVersions&) = delete;
};
