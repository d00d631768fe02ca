#include "dispatch.h"

#include "task_runtime.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

namespace shell {
namespace {

void refuse(const ReplyChannel& reply, std::string text) {
    reply.resolve(InvokeResponse::failure(Json(std::move(text))));
}

// The access check of one call; a refusal is answered at once.
std::optional<acl::Admission> admit(AppHandle& app, std::string_view command,
                                    std::string_view window_label, std::string_view webview_label,
                                    const acl::Origin& origin, const ReplyChannel& reply) {
    const acl::CallSite site{command, window_label, webview_label, origin};
    auto admission = acl::check(app.context().acl, site);
    if (!admission) {
        refuse(reply, admission.error());
        return std::nullopt;
    }
    // No service or handler sees a name that holds a NUL byte: code that reads names as C
    // strings would see only the part before it, and take the call for another command.
    if (std::string_view(command).find('\0') != std::string_view::npos) {
        refuse(reply, acl::not_found_text(*admission));
        return std::nullopt;
    }
    return std::move(*admission);
}

// Hands an admitted call to the command handler or its service.
void route(AppHandle& app, const std::vector<ServiceRegistration>& services,
           const CommandHandler& command_handler, Invoke call, acl::Admission admission) {
    call.acl = std::move(admission.entries);

    // The shell keeps its own copy of the reply channel, so that it can still refuse a call that
    // the handler did not take.
    const ReplyChannel reply = call.reply;
    if (admission.kind == acl::CommandKind::application) {
        if (!command_handler || !command_handler(std::move(call))) {
            refuse(reply, acl::not_found_text(admission));
        }
        return;
    }

    const auto service = std::ranges::find(services, admission.service, &ServiceRegistration::name);
    if (service == services.end() || !service->handler ||
        !service->handler(app, admission.command, call)) {
        refuse(reply, acl::not_found_text(admission));
    }
}

// The reason an argument record is refused, in the argument reader's words.
std::string invalid_args(const acl::Admission& admission, std::string_view reason) {
    return "invalid args for command `" + admission.command + "`: " + std::string(reason);
}

// The parse error without the library's "[json.exception.parse_error.101] " tag.
std::string parse_error_text(const Json::parse_error& error) {
    std::string_view text = error.what();
    if (const auto tag = text.find("] "); text.starts_with('[') && tag != std::string_view::npos) {
        text.remove_prefix(tag + 2);
    }
    return std::string(text);
}

} // namespace

void dispatch(AppHandle& app, const std::vector<ServiceRegistration>& services,
              const CommandHandler& command_handler, Invoke call, const acl::Origin& origin) {
    auto admission =
        admit(app, call.command, call.window_label, call.webview_label, origin, call.reply);
    if (admission) {
        route(app, services, command_handler, std::move(call), std::move(*admission));
    }
}

void handle_request(AppHandle& app, const std::vector<ServiceRegistration>& services,
                    const CommandHandler& command_handler, Request request,
                    const acl::Origin& origin) {
    auto admission = admit(app, request.command, request.window_label, request.webview_label,
                           origin, request.reply);
    if (!admission) {
        return;
    }
    if (request.method != "POST") {
        refuse(request.reply,
               "the bridge runs commands only for POST requests, not for " +
                   (request.method.empty() ? std::string("an unnamed method") : request.method));
        return;
    }
    if (request.body.size() > kMaxBodySize) {
        refuse(request.reply, invalid_args(*admission, "the body is larger than 1 MiB"));
        return;
    }

    Invoke call;
    call.command = std::move(request.command);
    call.window_label = std::move(request.window_label);
    call.webview_label = std::move(request.webview_label);
    call.reply = request.reply;
    if (request.raw_bytes) {
        call.body = std::move(request.body);
        route(app, services, command_handler, std::move(call), std::move(*admission));
        return;
    }

    // The parse runs on a worker; when none can start, the call is refused with the reason
    // rather than left to the reply channel's generic text.
    const ReplyChannel unstarted = call.reply;
    auto started =
        try_spawn([&app, &services, &command_handler, call = std::move(call),
                   admission = std::move(*admission), body = std::move(request.body)]() mutable {
            try {
                call.body = Json::parse(body.begin(), body.end());
            } catch (const Json::parse_error& error) {
                refuse(call.reply, invalid_args(admission, parse_error_text(error)));
                return;
            }
            body = Bytes();
            app.run_on_main([&app, &services, &command_handler, call = std::move(call),
                             admission = std::move(admission)]() mutable {
                // Nothing thrown by a service may unwind into the main loop: the call is rejected
                // instead, and the program goes on.
                const ReplyChannel reply = call.reply;
                try {
                    route(app, services, command_handler, std::move(call), std::move(admission));
                } catch (const std::exception& e) {
                    refuse(reply, std::string("the call failed: ") + e.what());
                } catch (...) {
                    refuse(reply, "the call failed");
                }
            });
        });
    if (!started) {
        refuse(unstarted,
               std::string("the call could not start: ").append(to_string(started.error())));
    }
}

} // namespace shell
