#include "Voxtal/RDF.h"

#include "RDFNative.h"
#include "Voxtal/IPC.h"

#include <cstdio>
#include <librdf.h>

namespace Voxtal {

namespace {

int g_errors = 0;

// Errors are counted so that a parse can tell it failed. Messages about
// documents and queries from outside are not echoed: they are the input's
// fault and the caller gets false.
int Log(void*, librdf_log_message* message)
{
    const librdf_log_level level = librdf_log_message_level(message);
    if (level >= LIBRDF_LOG_ERROR)
        ++g_errors;
    const librdf_log_facility from = librdf_log_message_facility(message);
    if (from != LIBRDF_FROM_PARSER && from != LIBRDF_FROM_QUERY && from != LIBRDF_FROM_RAPTOR
        && level >= LIBRDF_LOG_ERROR)
        std::fprintf(stderr, "librdf error - %s\n", librdf_log_message_message(message));
    return 1;
}

} // namespace

int& RdfNative::LoggedErrors()
{
    return g_errors;
}

librdf_world_s* RDF::world = nullptr;
int RDF::initcount = 0;

RDF::RDF()
{
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (IPC::AtomicIncrement(&initcount) == 1) {
        world = librdf_new_world();
        if (world) {
            librdf_world_set_logger(world, nullptr, Log);
            librdf_world_open(world);
        }
    }
}

RDF::~RDF()
{
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (IPC::AtomicDecrement(&initcount) == 0 && world) {
        RdfNative::ForgetUriTexts();
        librdf_free_world(world);
        world = nullptr;
    }
}

} // namespace Voxtal
