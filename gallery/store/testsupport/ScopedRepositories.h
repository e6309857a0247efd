#pragma once

// Gives the facade an empty repository list for its lifetime, then releases
// the list and every repository left in it.

class CGalleryRepositoryCollection;

class ScopedRepositories {
public:
    ScopedRepositories();
    ~ScopedRepositories();
    ScopedRepositories(const ScopedRepositories&) = delete;
    ScopedRepositories& operator=(const ScopedRepositories&) = delete;

    CGalleryRepositoryCollection* get() const;
};
