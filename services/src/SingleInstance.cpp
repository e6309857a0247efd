#include "SingleInstance.h"

#include <cerrno>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/types.h>

namespace {

// Tests for zero and raises in one call, so two processes starting at the
// same moment cannot both pass the test before either raises the value.
bool takeIfFree(int semaphoreSetId)
{
    sembuf ops[2] = {};
    ops[0].sem_num = 0;
    ops[0].sem_op = 0;
    ops[0].sem_flg = IPC_NOWAIT;
    ops[1].sem_num = 0;
    ops[1].sem_op = 1;
    ops[1].sem_flg = SEM_UNDO | IPC_NOWAIT;
    int rc;
    do {
        rc = ::semop(semaphoreSetId, ops, 2);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

SingleInstance::SingleInstance(const CAtlStringA& path, char id)
{
    const key_t key = ::ftok(path.GetString(), id);
    if (key == -1)
        return;

    const int existing = ::semget(key, 1, 0);
    if (existing != -1) {
        m_semaphoreSetId = existing;
        // Value 0: nobody holds it, also after a holder crashed (the kernel
        // undid its increment).
        m_held = takeIfFree(existing);
        return;
    }

    const int created = ::semget(key, 1, IPC_CREAT | IPC_EXCL | 0666);
    if (created == -1)
        return;
    m_semaphoreSetId = created;
    // Linux starts a new set at 0; no SETVAL here, which would also wipe the
    // undo record of a process that took the set in the meantime.
    m_held = takeIfFree(created);
}

SingleInstance::~SingleInstance()
{
    if (m_held)
        ::semctl(m_semaphoreSetId, 0, IPC_RMID);
}

bool SingleInstance::LockSemaphore(int semaphoreSetId)
{
    if (::semctl(semaphoreSetId, 0, SETVAL, 0) == -1)
        return false;
    sembuf op = {};
    op.sem_num = 0;
    op.sem_op = 1;
    op.sem_flg = SEM_UNDO;
    return ::semop(semaphoreSetId, &op, 1) == 0;
}
