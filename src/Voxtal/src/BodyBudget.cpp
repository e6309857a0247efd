/*
 * Limits how many bytes may be held at once across threads. Take claims bytes and hands out a
 * lease that returns them when destroyed; the lease also keeps the budget alive.
 */
#include "Voxtal/BodyBudget.h"

#include <algorithm>

namespace Voxtal {

BodyBudget::BodyBudget(long long limit)
    : m_limit(std::max(0LL, limit))
{
}

void BodyBudget::SetLimit(long long bytes)
{
    m_limit.store(std::max(0LL, bytes));
}

bool BodyBudget::Claim(long long bytes)
{
    if (bytes <= 0)
        return true;
    long long held = m_held.load();
    do {
        // Subtracting avoids overflow, and refuses claims when a lowered limit is already below
        // what is held.
        if (bytes > m_limit.load() - held)
            return false;
    } while (!m_held.compare_exchange_weak(held, held + bytes));
    return true;
}

void BodyBudget::Release(long long bytes)
{
    if (bytes > 0)
        m_held.fetch_sub(bytes);
}

boost::shared_ptr<BodyBudget::Lease> BodyBudget::Take(long long bytes)
{
    bytes = std::max(0LL, bytes);
    if (!Claim(bytes))
        return boost::shared_ptr<Lease>();
    return boost::shared_ptr<Lease>(new Lease(shared_from_this(), bytes));
}

BodyBudget::Lease::Lease(const boost::shared_ptr<BodyBudget>& budget, long long bytes)
    : m_budget(budget)
    , m_bytes(bytes)
{
}

BodyBudget::Lease::~Lease()
{
    m_budget->Release(m_bytes);
}

bool BodyBudget::Lease::Resize(long long bytes)
{
    bytes = std::max(0LL, bytes);
    // Only the growth is claimed; on refusal the lease keeps its old size.
    if (bytes > m_bytes && !m_budget->Claim(bytes - m_bytes))
        return false;
    if (bytes < m_bytes)
        m_budget->Release(m_bytes - bytes);
    m_bytes = bytes;
    return true;
}

} // namespace Voxtal
