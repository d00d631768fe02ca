// A command call of the page and the channel through which it is answered.
#pragma once

#include "acl.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// The body of a call or of a reply: a JSON value, or a raw byte payload (the page sent a
// Uint8Array or ArrayBuffer, or the command answers with bytes).
using Payload = std::variant<Json, Bytes>;

// A command's answer: a success value or an error value.
struct InvokeResponse {
    bool ok = false;
    Payload value;

    static InvokeResponse success(Payload v) { return {true, std::move(v)}; }
    static InvokeResponse failure(Payload v) { return {false, std::move(v)}; }
};

// Answers one call, once. Copies share one state: the first resolve wins and later ones do
// nothing. When the last copy goes away unanswered the call is rejected, so a page's promise
// never waits for ever on a command that was dropped (for instance a task that failed).
class ReplyChannel {
public:
    using Sink = std::function<void(InvokeResponse)>;

    ReplyChannel() = default;
    explicit ReplyChannel(Sink sink);

    // Delivers the answer; returns false when the call had already been answered.
    bool resolve(InvokeResponse response) const;
    bool answered() const;
    explicit operator bool() const { return state_ != nullptr; }

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The shell's invoke record, handed by value to the command handler or to a service.
struct Invoke {
    std::string command;
    Payload body = Json::object();
    std::string window_label;
    std::string webview_label;
    ReplyChannel reply;
    // The entries of the allowed command list that fitted the call in the access check.
    std::optional<std::vector<acl::ResolvedCommand>> acl;
};

// The handler of the program's own commands: true when it took the call, false when it does
// not know the command (the shell then rejects the call as not found).
using CommandHandler = std::function<bool(Invoke)>;

} // namespace shell
