#pragma once

// The recent search texts, newest first. The browse view implements it;
// the facade holds the one history in a shared pointer.

class IGallerySearchHistory {
public:
    virtual ~IGallerySearchHistory() = default;
    virtual void Add(const wchar_t* text) = 0;
    virtual void RemoveAll() = 0;
};
