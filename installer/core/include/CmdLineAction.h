#pragma once

// The one signature of the installer's actions: they read the parsed command
// line and the shared gallery-set configuration and return the exit code.
// Both types are only named here, so that parsing does not depend on them.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace NGallerySet {
class CCmdLineContext;
}
class ConfigurationWrapper;

typedef boost::function<int(NGallerySet::CCmdLineContext const&, boost::shared_ptr<ConfigurationWrapper>)>
    CmdLineAction;
