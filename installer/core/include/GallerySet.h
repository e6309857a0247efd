#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/tuple/tuple.hpp>

namespace NGallerySet {
class CCmdLineContext;
class InstalledXmlWriter;
} // namespace NGallerySet
class ConfigurationWrapper;
class CInstallationController;
class IDownloader;
class ProxyHandler;

// What an action works with. Members point at each other (the controller
// holds the writer and the proxy handler), so they live together.
typedef boost::tuple<const NGallerySet::CCmdLineContext&, boost::shared_ptr<ConfigurationWrapper>,
    boost::shared_ptr<CInstallationController>, boost::shared_ptr<NGallerySet::InstalledXmlWriter>,
    boost::shared_ptr<IDownloader>, boost::shared_ptr<ProxyHandler>>
    GallerySet;
