#pragma once

// A named System V semaphore set, and the atomic counters of the library.
// The name is a key file's path, optionally followed by "#" and a tag; the
// tag and the real user id choose the project byte, so users and tags get
// different sets for one key file. Nothing here throws: a missing key file, a
// failed semget or a set with waiters leaves OSHandle() at -1 (errno tells
// why; EEXIST for waiters).

#include "Voxtal/StringBuffer.h"

namespace Voxtal {

class IPC {
public:
    enum ObjectType { Semaphore = 0 };

    // The last argument has no meaning on this platform.
    IPC(const char16_t* name, ObjectType kind, bool create, bool);
    // Removes the set, and the file of the whole name, when this object
    // created it.
    virtual ~IPC();

    IPC(const IPC&) = delete;
    IPC& operator=(const IPC&) = delete;

    int OSHandle() const { return m_handle; }
    bool Created() const { return m_created; }
    // The semaphore's value is a count: Wait takes one (blocking while it is
    // 0), TryWait takes one only when it can at once, Signal adds one.
    bool TryWait();
    bool Wait();
    bool Signal();

    // Atomic read-modify-write on a 32-bit counter.
    static int AtomicIncrement(int* value); // the new value
    static int AtomicDecrement(int* value); // the new value
    static int AtomicExchange(int* value, int newValue); // the old value
    // Stores newValue when the value equals comparand; the old value always.
    static int AtomicCompareExchange(int* value, int comparand, int newValue);

private:
    ObjectType m_kind;
    StringBuffer m_name;
    int m_handle = -1;
    bool m_created = false;
};

} // namespace Voxtal
