#pragma once

// Gives the facade an empty team-content manifest list for its lifetime,
// then releases the list and every manifest left in it.

class CGalleryManifestCollection;

class ScopedTeamContent {
public:
    ScopedTeamContent();
    ~ScopedTeamContent();
    ScopedTeamContent(const ScopedTeamContent&) = delete;
    ScopedTeamContent& operator=(const ScopedTeamContent&) = delete;

    CGalleryManifestCollection* get() const;
};
