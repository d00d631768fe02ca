// Catches the answer of one call so that a test can wait for it.
#pragma once

#include "shell/invoke.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace test {

class ReplyProbe {
public:
    ReplyProbe() : state_(std::make_shared<State>()) {}

    // A reply channel that reports to this probe.
    shell::ReplyChannel channel() const {
        return shell::ReplyChannel([state = state_](shell::InvokeResponse response) {
            std::lock_guard lock(state->mutex);
            ++state->answers;
            state->response = std::move(response);
            state->changed.notify_all();
        });
    }

    // The first answer, or nothing when none came in time.
    std::optional<shell::InvokeResponse>
    wait(std::chrono::seconds limit = std::chrono::seconds(60)) const {
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, limit, [this] { return state_->answers > 0; });
        return state_->response;
    }

    int answers() const {
        std::lock_guard lock(state_->mutex);
        return state_->answers;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int answers = 0;
        std::optional<shell::InvokeResponse> response;
    };
    std::shared_ptr<State> state_;
};

// The reply as text: "ok " or "error " and the JSON string it carries.
inline std::string describe(const std::optional<shell::InvokeResponse>& response) {
    if (!response) {
        return "no reply";
    }
    const auto* json = std::get_if<shell::Json>(&response->value);
    const std::string value = !json               ? "<bytes>"
                              : json->is_string() ? json->get<std::string>()
                                                  : json->dump();
    return (response->ok ? "ok " : "error ") + value;
}

} // namespace test
