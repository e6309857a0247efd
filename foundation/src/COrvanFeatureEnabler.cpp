/*
 * Maps feature names to an on/off flag and a value of any type, in one shared object that the
 * first Instance() call creates.
 */
#include "COrvanFeatureEnabler.h"

boost::shared_ptr<COrvanFeatureEnabler> COrvanFeatureEnabler::_instance;

COrvanFeatureEnabler::~COrvanFeatureEnabler() = default;

boost::shared_ptr<COrvanFeatureEnabler> COrvanFeatureEnabler::Instance()
{
    if (!_instance)
        _instance.reset(new COrvanFeatureEnabler);
    return _instance;
}

// A known but disabled feature still fills value; an unknown name returns false and leaves value
// as it was.
bool COrvanFeatureEnabler::IsEnabled(const CAtlString& name, boost::any& value) const
{
    const auto it = m_features.find(name);
    if (it == m_features.end())
        return false;
    value = it->second.second;
    return it->second.first;
}

bool COrvanFeatureEnabler::IsEnabled(const CAtlString& name) const
{
    const auto it = m_features.find(name);
    return it != m_features.end() && it->second.first;
}

void COrvanFeatureEnabler::SetEnabled(const CAtlString& name, bool enabled, const boost::any& value)
{
    m_features[name] = std::make_pair(enabled, value);
}
