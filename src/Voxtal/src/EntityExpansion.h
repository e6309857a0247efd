#pragma once

// A look at a document's internal DTD subset before any parser sees it: the
// parsers' own guards count entity expansions, not their size, so one large
// entity referenced a few thousand times still turns a small file into
// gigabytes. This works out, without expanding anything, how much text every
// declared general entity becomes and how much all references of the
// document add together, and refuses the document when either is too much.
//
// It errs on the side of counting too much: a reference in a comment or a
// CDATA section counts as if it were expanded, and each attribute default
// that holds references counts once for every element. Documents in UCS-4
// or EBCDIC, whose markup cannot be read byte-wise here, are refused when
// they declare anything.

#include <cstddef>
#include <string>

namespace Voxtal {

class EntityExpansion {
public:
    // Largest replacement text of one entity, all references in it expanded.
    static constexpr size_t MaxEntitySize = size_t(1) << 20;
    // Largest text all entity references of one document may add.
    static constexpr size_t MaxDocumentGrowth = size_t(64) << 20;

    // True when the document may be handed to a parser; false with a reason
    // for the user otherwise.
    static bool Acceptable(const void* data, size_t length, std::string& reason);
};

} // namespace Voxtal
