#pragma once

// The holder of the process's one RDF world. Every call into Redland runs
// under worldMutex, which is recursive so that nested library calls made
// while it is held do not block.

#include <boost/thread/recursive_mutex.hpp>

struct librdf_world_s;
struct librdf_model_s;
struct librdf_storage_s;
struct librdf_query_s;
struct librdf_query_results_s;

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

    // Opaque stand-ins for Redland's term and statement types, which are
    // unnamed structs and cannot be declared ahead; the library converts.
    struct NativeTerm;
    struct NativeStatement;

    // Says whether a graph operation takes worldMutex itself (Take) or runs
    // inside a caller that already holds it (any other value).
    struct LockWorldFlag {
        enum Enumeration { Take = 0, Held = 1 };
    };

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
