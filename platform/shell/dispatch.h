// Where a page call goes once it has crossed the bridge: the access check, then the service
// that the command names or the program's own command handler.
#pragma once

#include "app.h"

#include <cstddef>
#include <string>
#include <vector>

namespace shell {

// The largest body a call may carry. The page sends small argument records (a path, the
// dialog's options, a message text), a few kilobytes at most; file contents travel the other
// way, in replies. A mebibyte leaves ample room for any real argument and keeps a hostile body
// from costing more than that to hold and parse.
inline constexpr std::size_t kMaxBodySize = std::size_t{1} << 20;

// A bridge request as it arrives, before its body is read as arguments.
struct Request {
    std::string method;
    std::string command;
    // The page sent a Uint8Array or ArrayBuffer, which the command receives as raw bytes.
    bool raw_bytes = false;
    // The body as read; the bridge stops reading one byte past kMaxBodySize, so a body of that
    // size stands for every larger one.
    Bytes body;
    std::string window_label;
    std::string webview_label;
    ReplyChannel reply;
};

// Answers the call through its reply channel, now (a refusal) or later (the command's reply).
void dispatch(AppHandle& app, const std::vector<ServiceRegistration>& services,
              const CommandHandler& command_handler, Invoke call, const acl::Origin& origin);

// Runs a bridge request on the main thread: the access check first, then the request itself
// (only POST runs a command, the body must fit kMaxBodySize and, unless raw, be JSON). A JSON
// body is parsed on a task, so a large one never holds up the main thread; the call then goes
// on to its service or the command handler back on the main thread. The services and the
// handler must outlive the call.
void handle_request(AppHandle& app, const std::vector<ServiceRegistration>& services,
                    const CommandHandler& command_handler, Request request,
                    const acl::Origin& origin);

} // namespace shell
