// A client's frame on its way to being answered, and the one who sent it.
#ifndef PELLORY_PENDING_CALL_H
#define PELLORY_PENDING_CALL_H

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Pellory {

/// Tells the clients of every service in the process apart; never 0.
using ClientId = std::uint64_t;

/// The sender of calls: a web-socket client (ClientSession), or a test's
/// stand-in. Every operation may be called from any thread.
class CallOrigin {
public:
    virtual ~CallOrigin() = default;
    virtual ClientId clientId() const = 0;
    /// Whether the sender is still there (its calls are worth running).
    virtual bool connected() = 0;
    virtual void send(std::string message) = 0;
    /// One more, one fewer of its calls waiting to be answered.
    virtual void callStarted() = 0;
    virtual void callEnded() = 0;
};

/// A value that may be copied (into work for another thread) and whose end
/// answers the call. While a copy lives it holds one of the sender's places
/// for waiting calls; when the last copy ends the place is given back, and
/// a call that was never answered gets an internal-error reply then, so
/// that no path can leave the sender waiting or its count wrong.
class PendingCall {
public:
    explicit PendingCall(const std::shared_ptr<CallOrigin>& origin);

    /// The sender's id, also once it has gone.
    ClientId clientId() const;
    /// Whether the sender is still there.
    bool clientConnected() const;
    /// The request's id, for the reply of a call that ends unanswered.
    void setRequestId(int id);
    /// Sends the reply; later answers are ignored.
    void answer(std::string reply) const;

private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace Pellory

#endif
