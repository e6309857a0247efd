#pragma once

// Makes the given nodes the facade's My Content organization and folder for
// its lifetime (null leaves one out) and clears them again; the nodes stay
// the caller's. Only the nodes' CGalleryObject prefix is read through them.

class CGalleryObject;

class ScopedMyContent {
public:
    ScopedMyContent(CGalleryObject* organization, CGalleryObject* folder);
    ~ScopedMyContent();
    ScopedMyContent(const ScopedMyContent&) = delete;
    ScopedMyContent& operator=(const ScopedMyContent&) = delete;
};
