/*
 * Wraps a System V semaphore set of one semaphore, which processes find through a shared file. The
 * constructor turns a name of the form path#tag into a key with ftok, then opens or creates the
 * set; TryWait and Wait take one unit and Signal adds one. While the handle is -1 these three
 * return false without a system call. The atomic functions work on a plain int and do not touch
 * the semaphore.
 */
#include "Voxtal/IPC.h"

#include <cerrno>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Voxtal {

namespace {

// The real user id with its low byte XORed with 0xA7, then the tag's units
// XORed in, every second one shifted left by one.
int ProjectByte(const StringBuffer& tag)
{
    unsigned int value = static_cast<unsigned int>(::getuid()) ^ 0xA7u;
    for (int i = 0; i < tag.length(); ++i) {
        const unsigned int unit = tag.charAt(i);
        value ^= (i % 2) ? unit << 1 : unit;
    }
    // User id 1000 (0x3E8) with tag AB: 0x3E8 ^ 0xA7 = 0x34F, ^ 0x41 = 0x30E, ^ 0x84 = 0x38A, so
    // 0x8A is returned.
    return static_cast<int>(value & 0xFFu);
}

} // namespace

IPC::IPC(const char16_t* name, ObjectType kind, bool create, bool)
    : m_kind(kind)
    , m_name(name)
{
    const int hash = m_name.lastIndexOf(u'#');
    const StringBuffer path = hash < 0 ? m_name : StringBuffer(m_name.tempSubString(0, hash));
    const StringBuffer tag = hash < 0 ? StringBuffer() : StringBuffer(m_name.tempSubString(hash + 1));
    const ByteBuffer file = UTF16to8(path);
    struct stat status;
    if (!file || ::stat(static_cast<const char*>(file), &status) != 0)
        return;
    const key_t key = ::ftok(static_cast<const char*>(file), ProjectByte(tag));
    if (key == -1)
        return;
    m_handle = ::semget(key, 1, 0600);
    if (!create)
        return;
    if (m_handle == -1) {
        // Exclusive, so that a set another process made a moment ago is
        // never taken for ours (and removed with us).
        m_handle = ::semget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
        if (m_handle != -1) {
            m_created = true;
            return;
        }
        if (errno != EEXIST)
            return;
        m_handle = ::semget(key, 1, 0600);
        if (m_handle == -1)
            return;
    }
    // A set that was already there is refused while a caller sleeps in Wait on it; a failing
    // semctl gives -1 and refuses it too.
    if (::semctl(m_handle, 0, GETNCNT) != 0) {
        m_handle = -1;
        errno = EEXIST;
    }
}

IPC::~IPC()
{
    // Only the object whose exclusive semget succeeded removes the set; callers still blocked in
    // Wait then get EIDRM and return false.
    if (m_handle == -1 || !m_created)
        return;
    ::semctl(m_handle, 0, IPC_RMID);
    const ByteBuffer file = UTF16to8(m_name);
    if (file)
        ::unlink(static_cast<const char*>(file));
    m_handle = -1;
}

bool IPC::TryWait()
{
    if (m_handle == -1)
        return false;
    struct sembuf operation = { 0, -1, IPC_NOWAIT };
    return ::semop(m_handle, &operation, 1) == 0;
}

bool IPC::Wait()
{
    if (m_handle == -1)
        return false;
    struct sembuf operation = { 0, -1, 0 };
    int result;
    // A signal handler can end semop early with EINTR, which says nothing about the semaphore, so
    // the wait starts again.
    do {
        result = ::semop(m_handle, &operation, 1);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool IPC::Signal()
{
    if (m_handle == -1)
        return false;
    struct sembuf operation = { 0, 1, 0 };
    return ::semop(m_handle, &operation, 1) == 0;
}

int IPC::AtomicIncrement(int* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

int IPC::AtomicDecrement(int* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

int IPC::AtomicExchange(int* value, int newValue)
{
    return __atomic_exchange_n(value, newValue, __ATOMIC_SEQ_CST);
}

// Returns the value found, so the swap took place exactly when that equals the comparand passed
// in.
int IPC::AtomicCompareExchange(int* value, int comparand, int newValue)
{
    __atomic_compare_exchange_n(value, &comparand, newValue, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    // On a mismatch comparand now holds the value found.
    return comparand;
}

} // namespace Voxtal
