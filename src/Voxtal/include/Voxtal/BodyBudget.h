#pragma once

// The memory the bodies received on a server's connections may hold
// together. A body takes a lease of what it will hold before its bytes are
// read and grows it as its buffer grows; the lease goes back when the last
// holder of those bytes lets go, which may be long after the connection is
// done with them. Shared by the server and its connections; thread-safe.

#include <atomic>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

namespace Voxtal {

class BodyBudget : public boost::enable_shared_from_this<BodyBudget> {
public:
    class Lease {
    public:
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // Holds bytes in all from now on; false, with nothing changed, when
        // growing to them would pass the budget.
        bool Resize(long long bytes);
        long long Bytes() const { return m_bytes; }

    private:
        friend class BodyBudget;
        Lease(const boost::shared_ptr<BodyBudget>& budget, long long bytes);

        // Keeps the budget alive: a body may outlive its server.
        const boost::shared_ptr<BodyBudget> m_budget;
        long long m_bytes;
    };

    // A negative limit is 0. Own it through boost::shared_ptr.
    explicit BodyBudget(long long limit);

    void SetLimit(long long bytes);
    long long Limit() const { return m_limit.load(); }
    // Bytes leased now.
    long long Held() const { return m_held.load(); }

    // A lease of bytes; null when they do not fit beside those held.
    boost::shared_ptr<Lease> Take(long long bytes);

private:
    bool Claim(long long bytes);
    void Release(long long bytes);

    std::atomic<long long> m_limit;
    std::atomic<long long> m_held { 0 };
};

} // namespace Voxtal
