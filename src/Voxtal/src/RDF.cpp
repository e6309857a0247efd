#include "Voxtal/RDF.h"

#include "Voxtal/IPC.h"

#include <librdf.h>

namespace Voxtal {

librdf_world_s* RDF::world = nullptr;
int RDF::initcount = 0;

RDF::RDF()
{
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (IPC::AtomicIncrement(&initcount) == 1) {
        world = librdf_new_world();
        if (world)
            librdf_world_open(world);
    }
}

RDF::~RDF()
{
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (IPC::AtomicDecrement(&initcount) == 0 && world) {
        librdf_free_world(world);
        world = nullptr;
    }
}

} // namespace Voxtal
