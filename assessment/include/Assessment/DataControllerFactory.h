/*
 * Static factory that hands back a data controller by its interface.
 */
#pragma once

#include <boost/shared_ptr.hpp>

class IDataController;

class DataControllerFactory {
public:
    DataControllerFactory() = delete;
    static boost::shared_ptr<IDataController> createDataController();
};
