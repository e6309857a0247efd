#pragma once

// The start-up guard of the response-system library: every operation that
// touches XML or RDF holds an instance for its duration. The first instance
// of the process brings up Xerces-C, the "LS" DOM implementation and the RDF
// world; instances on other threads wait until that is done. The libraries
// then stay up until the process ends, unless bReallyDeleteGlobals is set,
// in which case the last instance shuts them down and a later one brings
// them up again.

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMImplementation;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class RDF;

// Set by a host program that wants the libraries shut down with the last
// Globals instance; the library never sets it.
extern std::atomic<bool> bReallyDeleteGlobals;

// For shared pointers to objects owned elsewhere.
struct NoOpDeleter {
    void operator()(const void*) const { }
};

class Globals {
public:
    Globals();
    virtual ~Globals();

    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;

    const boost::shared_ptr<xercesc::DOMImplementation>& DomImplementation() const { return m_impl; }
    const boost::shared_ptr<RDF>& RdfWorld() const { return m_rdf; }

    // How many times the libraries were brought up in this process.
    static int StartUps();

    // Live instances (kept at 1 or more once up, unless bReallyDeleteGlobals).
    static int initcount;
    // The DOM implementation with load-and-save support; Xerces owns it.
    static boost::shared_ptr<xercesc::DOMImplementation> impl;
    static boost::shared_ptr<RDF> rdf;

private:
    boost::shared_ptr<xercesc::DOMImplementation> m_impl;
    boost::shared_ptr<RDF> m_rdf;
};

} // namespace Voxtal
