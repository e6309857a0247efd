/*
 * Takes a share in the application state, keeping it alive with the item.
 */
#include "GSItem.h"

#include "ApplicationState.h"

GSItem::GSItem(boost::shared_ptr<ApplicationState> state)
    : m_pState(std::move(state))
{
}
