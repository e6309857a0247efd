#pragma once

// What the XML files of a lesson that are read into TinyXML documents (its
// pages, manifest and gallery metadata) may hold. The parser keeps a
// hundred bytes and more for every element and attribute, the objects read
// from them more, and tags that repeat pack a thousandfold: a lesson of a
// few hundred kilobytes could otherwise take gigabytes to open. A file over
// the bounds counts as one that cannot be read (a page: shown empty, its
// file kept as it is).

#include "COrvanFilePath.h"

#include <cstddef>
#include <cstdint>

class LessonXmlBudget {
public:
    // Tags and attributes ("<" and "=") of one file, which the editor's
    // pages stay far below: 10,000 texts on a page make 270,000.
    static constexpr uint64_t MaxFileMarkup = 600000;
    // One reading of a lesson takes at most as much markup as its container
    // has bytes, and at least this: what the editor writes packs to more
    // than a byte a tag or attribute.
    static constexpr uint64_t MinMarkup = 1000000;

    // A regular file of at most the lesson's XML size (64 MiB) holding at
    // most MaxFileMarkup tags and attributes; markup, when given, gets them.
    static bool FileWithinBounds(const COrvanFilePath& file, uint64_t* markup = nullptr);
    // The same for text in memory.
    static bool TextWithinBounds(const char* text, size_t size);

    // A budget for a container of the bytes; 0 for a folder that came from
    // none, whose files bound themselves.
    explicit LessonXmlBudget(uint64_t containerBytes);

    // Whether the file is within its bounds and what is left; its markup is
    // taken when it is.
    bool Take(const COrvanFilePath& file);

private:
    uint64_t m_left;
};
