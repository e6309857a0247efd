#pragma once

// The last 40 search texts, newest first, kept in the user's gallery
// preferences as Item1 .. Item40 under the gallery key followed directly by
// "Recent Search Items". No lock of its own: one thread at a time uses it.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryStringEnumerator.h"
#include "IGallerySearchHistory.h"

class CGalleryStringCollection;

class CGallerySearchHistory : public IGallerySearchHistory {
public:
    static constexpr int MAX_SEARCH_HISTORY = 40;
    static const wchar_t* const PREFERENCES_KEY_NAME; // "Recent Search Items"
    static const wchar_t* const PREFERENCES_VALUE_NAME_FORMAT; // "Item%01d"

    // Loads the stored texts up to the first absent or empty one.
    CGallerySearchHistory();
    ~CGallerySearchHistory() override;
    CGallerySearchHistory(const CGallerySearchHistory&) = delete;
    CGallerySearchHistory& operator=(const CGallerySearchHistory&) = delete;

    CGalleryStringEnumerator GetEnumerator() const;
    unsigned long GetCount() const;

    // Puts the text first, drops texts equal to it ignoring case and the
    // oldest beyond 40, writes the list and tells the observers.
    void Add(const wchar_t* text) override;
    // Empties the list and the stored values; no notification.
    void RemoveAll() override;

private:
    void save() const;
    static void write(const CAtlArray<CAtlString>& texts, int values);

    CGalleryStringCollection* m_texts = nullptr;
};
