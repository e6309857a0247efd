#pragma once

// The common base of a lesson's page handles.

#include <boost/shared_ptr.hpp>

class IContent {
public:
    virtual ~IContent() = default;
};

extern const boost::shared_ptr<IContent> NULL_ICONTENTPTR;
