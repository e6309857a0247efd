/*
 * Checks that calling a function that chooses an RDF graph store changes the kind and index flag
 * reported by CurrentRDFGraphStore.
 */
#include "Voxtal/RDFGraphStore.h"

#include <gtest/gtest.h>

namespace {

TEST(RDFGraphStoreTest, EachChoiceSetsKindAndIndex)
{
    // Has to come before the first choice, since it reads the initial state.
    EXPECT_EQ(Voxtal::CurrentRDFGraphStore().kind, Voxtal::RDFGraphStore::Trees);
    EXPECT_FALSE(Voxtal::CurrentRDFGraphStore().indexPredicates);
    struct Case {
        void (*use)();
        Voxtal::RDFGraphStore::Kind kind;
        bool index;
    };
    // The second row proves that the index flag is cleared again; the last returns to the initial
    // state.
    const Case cases[] = {
        { Voxtal::UseHashRDFGraphStoreWithIndexPredicate, Voxtal::RDFGraphStore::Hashes, true },
        { Voxtal::UseHashRDFGraphStore, Voxtal::RDFGraphStore::Hashes, false },
        { Voxtal::UseDefaultRDFGraphStore, Voxtal::RDFGraphStore::Memory, false },
        { Voxtal::UseTreeRDFGraphStore, Voxtal::RDFGraphStore::Trees, false },
    };
    for (const Case& c : cases) {
        c.use();
        EXPECT_EQ(Voxtal::CurrentRDFGraphStore().kind, c.kind);
        EXPECT_EQ(Voxtal::CurrentRDFGraphStore().indexPredicates, c.index);
    }
}

} // namespace
