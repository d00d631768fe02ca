/*
 * Builds a service whose handler owns its command list and searches it in order on each call, so
 * of two commands with the same name the first one runs.
 */
#include "app.h"

#include <algorithm>

namespace shell {

ServiceRegistration make_service(std::string name, std::string init_script,
                                 std::vector<std::pair<std::string, ServiceCommand>> commands) {
    ServiceRegistration service;
    service.name = std::move(name);
    service.init_script = std::move(init_script);
    service.handler = [commands = std::move(commands)](AppHandle& app, std::string_view command,
                                                       Invoke& call) {
        const auto found = std::ranges::find(
            commands, command, [](const auto& c) { return std::string_view(c.first); });
        // False tells the caller that the name is unknown; `call` has not been touched then.
        if (found == commands.end()) {
            return false;
        }
        found->second(app, call);
        return true;
    };
    return service;
}

} // namespace shell
