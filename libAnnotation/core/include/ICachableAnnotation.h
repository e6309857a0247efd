#pragma once

// Page objects that keep a cached picture of themselves (a metafile, for
// instance) answer this face; holders find it with dynamic_cast and ask for
// a fresh picture after the object was resized.
class ICachableAnnotation {
public:
    virtual ~ICachableAnnotation() = default;
    // Draws the cached picture again at the object's current size.
    virtual void UpdateCache() = 0;
};
