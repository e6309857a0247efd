#pragma once

// The I/O engine of the HTTP stack. For now only its timed wait, on which the
// BlockUntil operations of messages, clients and servers stand.

#include <boost/function.hpp>

namespace boost {
class recursive_mutex;
class condition_variable_any;
} // namespace boost

namespace Voxtal {

class Daemon {
public:
    // Waits until test gives non-zero or seconds (limited to 0.001 .. 1e9;
    // NaN counts as the least) have passed on the steady clock, so stepping
    // the wall clock neither stretches nor cuts the wait. test runs with
    // mutex held, before the first wait and after every wake-up, so a change
    // made under mutex before the condition is broadcast is never missed.
    // True when test gave 1; false for any other value or the time-out.
    static bool BlockUntil(const boost::function0<int>& test, double seconds, boost::recursive_mutex& mutex,
        boost::condition_variable_any& condition);
};

} // namespace Voxtal
