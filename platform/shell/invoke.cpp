/*
 * Settles a call through an atomic flag in the shared state, which resolve and the state's
 * destructor must each win before they call the sink.
 */
#include "invoke.h"

#include <atomic>
#include <mutex>

namespace shell {

struct ReplyChannel::State {
    std::atomic<bool> done{false};
    Sink sink;

    ~State() {
        if (!done.exchange(true) && sink) {
            sink(InvokeResponse::failure(Json("the command ended without a reply")));
        }
    }
};

ReplyChannel::ReplyChannel(Sink sink) : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
}

bool ReplyChannel::resolve(InvokeResponse response) const {
    // A default-built channel has no state, so it counts as answered and resolve returns false.
    if (!state_ || state_->done.exchange(true)) {
        return false;
    }
    if (state_->sink) {
        state_->sink(std::move(response));
    }
    return true;
}

bool ReplyChannel::answered() const {
    return !state_ || state_->done.load();
}

} // namespace shell
