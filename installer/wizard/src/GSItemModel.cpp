/*
 * Takes a share in the application state, which derived models read through m_pState.
 */
#include "GSItemModel.h"

#include "ApplicationState.h"

GSItemModel::GSItemModel(boost::shared_ptr<ApplicationState> state, QObject* parent)
    : TreeItemModel(parent)
    , m_pState(std::move(state))
{
}

GSItemModel::~GSItemModel() = default;
