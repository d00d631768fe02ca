// Where a page call goes once it has crossed the bridge: the access check, then the service
// that the command names or the program's own command handler.
#pragma once

#include "app.h"

#include <vector>

namespace shell {

// Answers the call through its reply channel, now (a refusal) or later (the command's reply).
void dispatch(AppHandle& app, const std::vector<ServiceRegistration>& services,
              const CommandHandler& command_handler, Invoke call, const acl::Origin& origin);

} // namespace shell
