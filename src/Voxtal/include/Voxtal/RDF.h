#pragma once

// The holder of the process's one RDF world. Every call into Redland runs
// under worldMutex, which is recursive so that nested library calls made
// while it is held do not block.

#include <boost/thread/recursive_mutex.hpp>

struct librdf_world_s;

namespace Voxtal {

class RDF {
public:
    // The RDF terms, statements, queries and graphs built on the world.
    class Node;
    class Triple;
    class Query;
    class Result;
    class Results;
    class Predicate;
    class Graph;

    // The first holder creates and opens the world; the last one frees it.
    RDF();
    virtual ~RDF();

    RDF(const RDF&) = delete;
    RDF& operator=(const RDF&) = delete;

    static librdf_world_s* world;
    static int initcount;
    static boost::recursive_mutex worldMutex;
};

} // namespace Voxtal
