#pragma once

#include "TreeItemModel.h"

#include <boost/shared_ptr.hpp>

class ApplicationState;

// A tree model that knows the wizard's shared state.
class GSItemModel : public TreeItemModel {
    Q_OBJECT
public:
    GSItemModel(boost::shared_ptr<ApplicationState> state, QObject* parent = nullptr);
    ~GSItemModel() override;

protected:
    boost::shared_ptr<ApplicationState> m_pState;
};
