#pragma once

// The process-wide list of saved web links; it owns them.

#include "IGalleryWebSiteCollection.h"

#include <boost/shared_ptr.hpp>
#include <vector>

class CGalleryWebSite;

class CGalleryWebSiteCollection : public IGalleryWebSiteCollection {
public:
    typedef std::vector<CGalleryWebSite*>::iterator iterator;
    typedef std::vector<CGalleryWebSite*>::const_iterator const_iterator;

    CGalleryWebSiteCollection() = default;
    ~CGalleryWebSiteCollection() override;
    CGalleryWebSiteCollection(const CGalleryWebSiteCollection&) = delete;
    CGalleryWebSiteCollection& operator=(const CGalleryWebSiteCollection&) = delete;

    static boost::shared_ptr<CGalleryWebSiteCollection> instance();

    iterator begin() { return m_sites.begin(); }
    iterator end() { return m_sites.end(); }
    const_iterator begin() const { return m_sites.begin(); }
    const_iterator end() const { return m_sites.end(); }

    // Takes the site; the caller has given it a scope and identifier.
    void push_back(CGalleryWebSite* site);
    // Removes and deletes a site of this collection; nothing for another.
    void erase(CGalleryWebSite* site);

    void LoadSites() override;
    void GetSites(CAtlArray<CGalleryObject*>& out) override;
    bool Erase(CGalleryObject* site) override;

private:
    std::vector<CGalleryWebSite*> m_sites;
};
