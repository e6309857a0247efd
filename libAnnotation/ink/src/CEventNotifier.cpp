#include "CEventNotifier.h"

namespace {

// No notifier made yet.
const boost::shared_ptr<CEventNotifier> NULL_EVENT_NOTIFIER_PTR;

} // namespace

boost::shared_ptr<CEventNotifier> CEventNotifier::m_pInstance = NULL_EVENT_NOTIFIER_PTR;

CEventNotifier::CEventNotifier() = default;

CEventNotifier::~CEventNotifier() = default;

boost::shared_ptr<CEventNotifier> CEventNotifier::Instance()
{
    if (m_pInstance == NULL_EVENT_NOTIFIER_PTR) {
        // A failed wrap deletes the object and passes the failure on.
        m_pInstance = boost::shared_ptr<CEventNotifier>(new CEventNotifier);
    }
    return m_pInstance;
}
