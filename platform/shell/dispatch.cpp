#include "dispatch.h"

#include <algorithm>

namespace shell {

void dispatch(AppHandle& app, const std::vector<ServiceRegistration>& services,
              const CommandHandler& command_handler, Invoke call, const acl::Origin& origin) {
    const acl::CallSite site{call.command, call.window_label, call.webview_label, origin};
    auto admission = acl::check(app.context().acl, site);
    if (!admission) {
        call.reply.resolve(InvokeResponse::failure(Json(admission.error())));
        return;
    }
    call.acl = std::move(admission->entries);

    // The shell keeps its own copy of the reply channel, so that it can still refuse a call that
    // the handler did not take.
    const ReplyChannel reply = call.reply;
    if (admission->kind == acl::CommandKind::application) {
        if (!command_handler || !command_handler(std::move(call))) {
            reply.resolve(InvokeResponse::failure(Json(acl::not_found_text(*admission))));
        }
        return;
    }

    const auto service =
        std::ranges::find(services, admission->service, &ServiceRegistration::name);
    if (service == services.end() || !service->handler ||
        !service->handler(app, admission->command, call)) {
        reply.resolve(InvokeResponse::failure(Json(acl::not_found_text(*admission))));
    }
}

} // namespace shell
