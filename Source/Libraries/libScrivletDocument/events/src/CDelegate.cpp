/*
 * Carries out the operations of the event without arguments by passing them on to m_listeners.
 * Both ways of removing end in removeEventListener and both ways of adding in addEventListener.
 */
#include "CDelegate.h"

IDelegate0::~IDelegate0() = default;

CDelegate0::CDelegate0() = default;
CDelegate0::~CDelegate0() = default;

void CDelegate0::operator()()
{
    m_listeners();
}
void CDelegate0::operator-=(int index)
{
    removeEventListener(index);
}
void CDelegate0::removeEventListener(int index)
{
    m_listeners.remove(index);
}
int CDelegate0::getLastConnection() const
{
    return m_listeners.lastIndex();
}
void CDelegate0::block(int index)
{
    m_listeners.block(index);
}
void CDelegate0::unblock(int index)
{
    m_listeners.unblock(index);
}
void CDelegate0::blockAll()
{
    m_listeners.blockAll();
}
void CDelegate0::unblockAll()
{
    m_listeners.unblockAll();
}

void CDelegate0::operator+=(Listener listener)
{
    // The new index is dropped here; a caller that needs it asks getLastConnection() before
    // another listener is added.
    addEventListener(std::move(listener), ListenerPriority::PRIORITY_DEFAULT);
}

int CDelegate0::addEventListener(Listener listener, ListenerPriority::PriorityValue priority)
{
    return m_listeners.add(std::move(listener), int(priority));
}
