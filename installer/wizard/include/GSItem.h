#pragma once

#include "TreeItem.h"

#include <boost/shared_ptr.hpp>

class ApplicationState;

// A tree node that knows the wizard's shared state.
class GSItem : public TreeItem {
public:
    explicit GSItem(boost::shared_ptr<ApplicationState> state);

protected:
    boost::shared_ptr<ApplicationState> m_pState;
};
