#pragma once

// One HTTP exchange: the request and the answer to it, with a ready state
// that other threads wait for and are told about. Always owned through
// boost::shared_ptr and shared by application threads and the daemon thread;
// the public fields are read and written under Mutex().

#include "Voxtal/DaemonMarshaller.h"
#include "Voxtal/Enumerations.h"
#include "Voxtal/StringBuffer.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/recursive_mutex.hpp>
#include <vector>

namespace Voxtal {

class Body;
class Url;

class Message : public boost::enable_shared_from_this<Message> {
public:
    Message();
    ~Message();

    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // A new exchange: method, the parsed url, fresh empty bodies; announces
    // Open. Status, StatusText and DownloadPath stay. Open, Reopen and Drop
    // throw boost::bad_weak_ptr when the message is not owned by a
    // shared_ptr.
    void Open(Methods::Enumeration method, const char16_t* url);
    // Asks for the message to be sent again once its response has been
    // handled, and gives it a fresh, empty Response. The state stays.
    void Resend();
    bool ResendRequested() const;
    // Clears the request to send again; true when there was one.
    bool TakeResendRequest();
    // Once opened and not Open: fresh bodies, announces Open again.
    void Reopen();
    // Only when Open: announces Uninitialized.
    void Drop();

    // Loaded with a 2xx status; with a type also the response's type: the
    // very Content::Types::TextXml object asks for a parsed document,
    // any other text for an equal Content-Type header and some content.
    bool Success(const char16_t* type = nullptr) const;
    // Uninitialized, or Loaded without a 2xx status.
    bool Failure() const;
    // Uninitialized or Loaded.
    bool Ready() const;

    // Waits (0.001 to 1e9 seconds) until the state is state or
    // Uninitialized; returns the state at the end of the wait.
    ReadyStates::Enumeration BlockUntil(ReadyStates::Enumeration state, double seconds);
    // 1 when the state is state, -1 when it is Uninitialized, else 0.
    int BlockUntilCheck(ReadyStates::Enumeration state) const;

    // The only way states are announced. lock holds the message's mutex and
    // is released here. Each change is delivered once, in the order queued,
    // by one thread at a time and never under the mutex: a change announced
    // while another is being delivered is left to the delivering thread.
    // Waiters in BlockUntil are woken before the slots run. A null
    // marshaller calls the signal directly.
    static void UnlockAndNotifyReadyStateChanged(DaemonMarshaller* marshaller,
        boost::shared_ptr<Message>& message, ReadyStates::Enumeration state,
        boost::unique_lock<boost::recursive_mutex>& lock);

    boost::recursive_mutex& Mutex() const { return m_mutex; }

    Methods::Enumeration Method = Methods::GET;
    // Absolute on the client side; the request target on the server side.
    boost::shared_ptr<Voxtal::Url> Url;
    boost::shared_ptr<Body> Request;
    int Status = 0;
    StringBuffer StatusText;
    // When set, a received body goes to disk: a file for one payload, a
    // folder for a multipart body.
    StringBuffer DownloadPath;
    boost::shared_ptr<Body> Response;
    ReadyStates::Enumeration ReadyState = ReadyStates::Uninitialized;

    MessageSignal ReadyStateChanged;
    // (message, true, bytes so far, announced total or -1) while receiving.
    MessageBoolIntIntSignal Progress;

private:
    friend class Daemon;
    friend class HttpReader;
    // For a connection's reader, which reads its next request into the
    // last one it answered once nothing else holds that: empties the
    // message as a new one would be, its bodies cleared instead of
    // replaced and its Url kept for the next target when nothing else
    // holds it. False, with nothing changed, when a slot is connected to
    // it. OpenCleared then opens it as Open does, without new bodies and
    // without announcing Open: no slot and no waiter can be there.
    bool ClearForReuse();
    void OpenCleared(Methods::Enumeration method, const char16_t* url);
    // The two halves of UnlockAndNotifyReadyStateChanged, for a caller that
    // must fix the order of a change under a lock of its own and deliver it
    // once that lock is released. Queue under the mutex; true when the
    // caller is to deliver.
    bool QueueReadyState(ReadyStates::Enumeration state);
    static void DeliverReadyStates(DaemonMarshaller* marshaller, boost::shared_ptr<Message>& message);

    std::vector<ReadyStates::Enumeration> m_pendingStates;
    mutable boost::recursive_mutex m_mutex;
    mutable boost::condition_variable_any m_condition;
    bool m_resend = false;
};

} // namespace Voxtal
