// Where a page call goes once it has crossed the bridge: the access check, then the service
// that the command names or the program's own command handler.
#pragma once

#include "app.h"

#include <vector>

namespace shell {

// Answers the call through its reply channel, now (a refusal) or later (the command's reply).
void dispatch(AppHandle& app, const std::vector<ServiceRegistration>& services,
              const CommandHandler& command_handler, Invoke call, const acl::Origin& origin);

// The text of a call that no service or handler knows.
std::string not_found_text(std::string_view name);

} // namespace shell
