#pragma once

// The process-wide choice of the store that graphs made afterwards use.

namespace Voxtal {

struct RDFGraphStore {
    enum Kind { Hashes = 0, Trees = 1, Memory = 2 };
    Kind kind;
    bool indexPredicates;
};

void UseTreeRDFGraphStore();
void UseHashRDFGraphStore();
void UseHashRDFGraphStoreWithIndexPredicate();
void UseDefaultRDFGraphStore();
// Trees without a predicate index until one of the above is called.
RDFGraphStore CurrentRDFGraphStore();

} // namespace Voxtal
