#include "Voxtal/RDFGraphStore.h"

#include <atomic>

namespace Voxtal {

namespace {

// Kind and flag in one value so a graph never reads a half-made choice.
std::atomic<int> g_choice { RDFGraphStore::Trees * 2 };

void Set(RDFGraphStore::Kind kind, bool indexPredicates)
{
    g_choice = kind * 2 + (indexPredicates ? 1 : 0);
}

} // namespace

void UseTreeRDFGraphStore()
{
    Set(RDFGraphStore::Trees, false);
}
void UseHashRDFGraphStore()
{
    Set(RDFGraphStore::Hashes, false);
}
void UseHashRDFGraphStoreWithIndexPredicate()
{
    Set(RDFGraphStore::Hashes, true);
}
void UseDefaultRDFGraphStore()
{
    Set(RDFGraphStore::Memory, false);
}

RDFGraphStore CurrentRDFGraphStore()
{
    const int choice = g_choice;
    return { static_cast<RDFGraphStore::Kind>(choice / 2), (choice % 2) != 0 };
}

} // namespace Voxtal
