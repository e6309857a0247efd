#pragma once

// The interfaces of the lesson events, one per number of arguments. An event
// calls its listeners synchronously on the firer's thread; every listener
// added gets an index, counted from 0 and never reused, that later removes,
// blocks or unblocks exactly that listener. A removed or blocked listener is
// skipped and keeps its place.
//
// The listener function takes the event's arguments as the instantiation
// declares them: a by-value argument reaches each listener as its own copy;
// a reference or pointer argument is the firer's object, so a listener can
// hand a result back through a non-const one.

#include "ListenerPriority.h"

#include <boost/function.hpp>

// One interface serves every number of arguments; IDelegate0 to IDelegate7
// name it for zero to seven.
template <class... Args> class IDelegateOf {
public:
    using Listener = boost::function<void(Args...)>;

    IDelegateOf() = default;
    IDelegateOf(const IDelegateOf&) = delete;
    IDelegateOf& operator=(const IDelegateOf&) = delete;

    virtual void operator()(Args... args) = 0;
    virtual ~IDelegateOf() = default;
    virtual void operator-=(int index) = 0;
    virtual void removeEventListener(int index) = 0;
    virtual int getLastConnection() const = 0;
    virtual void block(int index) = 0;
    virtual void unblock(int index) = 0;
    virtual void blockAll() = 0;
    virtual void unblockAll() = 0;
    virtual void operator+=(Listener listener) = 0;
    virtual int addEventListener(Listener listener, ListenerPriority::PriorityValue priority) = 0;
};

using IDelegate0 = IDelegateOf<>;
template <class A1> using IDelegate1 = IDelegateOf<A1>;
template <class A1, class A2> using IDelegate2 = IDelegateOf<A1, A2>;
template <class A1, class A2, class A3> using IDelegate3 = IDelegateOf<A1, A2, A3>;
template <class A1, class A2, class A3, class A4> using IDelegate4 = IDelegateOf<A1, A2, A3, A4>;
template <class A1, class A2, class A3, class A4, class A5>
using IDelegate5 = IDelegateOf<A1, A2, A3, A4, A5>;
template <class A1, class A2, class A3, class A4, class A5, class A6>
using IDelegate6 = IDelegateOf<A1, A2, A3, A4, A5, A6>;
template <class A1, class A2, class A3, class A4, class A5, class A6, class A7>
using IDelegate7 = IDelegateOf<A1, A2, A3, A4, A5, A6, A7>;
