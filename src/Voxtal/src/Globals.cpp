#include "Voxtal/Globals.h"

#include "Voxtal/IPC.h"
#include "Voxtal/RDF.h"
#include "XmlParserPool.h"

#include <cstdio>
#include <mutex>
#include <unicode/uclean.h>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace Voxtal {

std::atomic<bool> bReallyDeleteGlobals { false };

int Globals::initcount = 0;
boost::shared_ptr<xercesc::DOMImplementation> Globals::impl;
boost::shared_ptr<RDF> Globals::rdf;

namespace {

std::once_flag firstStartUp;
// Held while the libraries come up or go down, so that no instance uses
// them half-made.
std::mutex lifecycle;
std::atomic<bool> up { false };
std::atomic<int> startUps { 0 };

void StartUp()
{
    xercesc::XMLPlatformUtils::Initialize("en_US");
    Globals::impl = boost::shared_ptr<xercesc::DOMImplementation>(
        xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS"), NoOpDeleter());
    Globals::rdf = boost::shared_ptr<RDF>(new RDF);
    ++startUps;
    up = true;
}

// Failures of the shut-down calls are told and passed over.
void ShutDown()
{
    XmlParserPool::Drain();
    Globals::rdf.reset();
    Globals::impl.reset();
    try {
        xercesc::XMLPlatformUtils::Terminate();
    } catch (...) {
        std::fputs(
            "Voxtal::Globals: XMLPlatformUtils::Terminate failed. Not all the memory used by XML features "
            "in the Voxtal dynamic library may have been freed.\n",
            stderr);
    }
    try {
        u_cleanup();
    } catch (...) {
        std::fputs("Voxtal::Globals: u_cleanup failed. Not all the memory used by ICU in the Voxtal dynamic "
                   "library may have been freed.\n",
            stderr);
    }
    up = false;
}

} // namespace

Globals::Globals()
{
    IPC::AtomicIncrement(&initcount);
    try {
        // Every instance waits here until the first start-up is complete.
        std::call_once(firstStartUp, [] {
            std::lock_guard<std::mutex> lock(lifecycle);
            StartUp();
        });
        if (bReallyDeleteGlobals || !up) {
            // After a shut-down the libraries come up again, and a shut-down
            // in progress is waited for.
            std::lock_guard<std::mutex> lock(lifecycle);
            if (!up)
                StartUp();
            m_impl = impl;
            m_rdf = rdf;
            return;
        }
    } catch (...) {
        IPC::AtomicDecrement(&initcount);
        throw;
    }
    m_impl = impl;
    m_rdf = rdf;
}

Globals::~Globals()
{
    m_impl.reset();
    m_rdf.reset();
    if (IPC::AtomicDecrement(&initcount) != 0)
        return;
    if (!bReallyDeleteGlobals) {
        // Stay up: the count goes back to 1 and no later instance starts again.
        IPC::AtomicIncrement(&initcount);
        return;
    }
    std::lock_guard<std::mutex> lock(lifecycle);
    // An instance made meanwhile keeps the libraries up.
    if (IPC::AtomicCompareExchange(&initcount, 0, 0) == 0 && up)
        ShutDown();
}

int Globals::StartUps()
{
    return startUps;
}

} // namespace Voxtal
