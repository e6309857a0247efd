#include "Voxtal/Daemon.h"

#include "Voxtal/DaemonMarshaller.h"

#include <boost/chrono.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <cmath>

namespace Voxtal {

bool Daemon::BlockUntil(const boost::function0<int>& test, double seconds, boost::recursive_mutex& mutex,
    boost::condition_variable_any& condition)
{
    if (!test)
        throw boost::bad_function_call();
    if (std::isnan(seconds) || seconds < 0.001)
        seconds = 0.001;
    else if (seconds > 1e9)
        seconds = 1e9;
    // The steady clock: a step of the wall clock must not change the wait.
    const boost::chrono::steady_clock::time_point deadline = boost::chrono::steady_clock::now()
        + boost::chrono::duration_cast<boost::chrono::steady_clock::duration>(
            boost::chrono::duration<double>(seconds));

    if (DaemonMarshaller::CurrentThreadHasEventLoop()) {
        while (true) {
            const int result = test();
            if (result != 0)
                return result == 1;
            DaemonMarshaller::RunEventLoopOnce();
            if (boost::chrono::steady_clock::now() >= deadline)
                return false;
        }
    }

    // The test runs under the lock before every wait: a change made and
    // broadcast between an unlocked test and the wait would otherwise be
    // missed until the deadline.
    boost::unique_lock<boost::recursive_mutex> lock(mutex);
    while (true) {
        const int result = test();
        if (result != 0)
            return result == 1;
        if (boost::chrono::steady_clock::now() >= deadline)
            return false;
        condition.wait_until(lock, deadline);
    }
}

} // namespace Voxtal
