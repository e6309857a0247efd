#pragma once

#include "Assessment/IContent.h"

class IDataController;

// Content with no operations; it only keeps the lesson's data alive.
class Content : public IContent {
public:
    explicit Content(const boost::shared_ptr<IDataController>& dataController);
    ~Content() override;

private:
    boost::shared_ptr<IDataController> dataController;
};
