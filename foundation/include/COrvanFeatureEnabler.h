#pragma once

// Named feature switches, each with an optional value, that a host turns on
// or off and that library code asks before offering a feature. Names are
// case-sensitive. Not locked: hosts set switches before library threads read.

#include "CAtlString.h"

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>
#include <map>
#include <utility>

class COrvanFeatureEnabler {
public:
    virtual ~COrvanFeatureEnabler();

    // The process-wide instance, created empty on the first call.
    static boost::shared_ptr<COrvanFeatureEnabler> Instance();

    // For a known name: copies the stored value into value and returns the
    // flag. For an unknown name: false, value untouched.
    bool IsEnabled(const CAtlString& name, boost::any& value) const;
    bool IsEnabled(const CAtlString& name) const;
    // Inserts the name or replaces its flag and value.
    void SetEnabled(const CAtlString& name, bool enabled, const boost::any& value);

private:
    COrvanFeatureEnabler() = default;

    std::map<CAtlString, std::pair<bool, boost::any>> m_features;

    static boost::shared_ptr<COrvanFeatureEnabler> _instance;
};
