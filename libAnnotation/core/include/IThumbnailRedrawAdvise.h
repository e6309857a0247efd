#pragma once

// The page's thumbnail callback; the page model implements it.

class IThumbnailRedrawAdvise {
public:
    virtual ~IThumbnailRedrawAdvise() = default;
    virtual void RequestThumbnailRedraw() = 0;
};
