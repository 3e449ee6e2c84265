/*
 * Ties each call to its sender through state shared by every copy of a PendingCall. The
 * constructor counts the call as started; the last copy's end counts it as ended, and sends an
 * internal-error frame first when no answer went out. answer() sends only the first reply, even
 * across threads.
 */
#include "pellory/pending_call.h"

#include <mutex>

#include "pellory/wire_protocol.h"

namespace Pellory {

struct PendingCall::State {
    std::weak_ptr<CallOrigin> origin;
    ClientId clientId = 0;
    Json::Value requestId;  // null until the request is read
    std::mutex mutex;
    bool answered = false;

    // Runs when the last copy ends. When the sender has gone, neither the error nor callEnded is
    // sent. requestId stays null when setRequestId was never called.
    ~State() {
        auto sender = origin.lock();
        if (!sender) return;
        if (!answered) {
            sender->send(errorFrame(requestId, kInternalError, "The call was not answered"));
        }
        sender->callEnded();
    }
};

PendingCall::PendingCall(const std::shared_ptr<CallOrigin>& origin)
    : state(std::make_shared<State>()) {
    state->origin = origin;
    state->clientId = origin->clientId();
    origin->callStarted();
}

ClientId PendingCall::clientId() const { return state->clientId; }

bool PendingCall::clientConnected() const {
    auto sender = state->origin.lock();
    return sender && sender->connected();
}

void PendingCall::setRequestId(int id) { state->requestId = id; }

// The flag is set under the lock but the send happens after it. A reply to a sender that has gone
// is dropped, yet still counts as the answer.
void PendingCall::answer(std::string reply) const {
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->answered) return;
        state->answered = true;
    }
    if (auto sender = state->origin.lock()) sender->send(std::move(reply));
}

}  // namespace Pellory
