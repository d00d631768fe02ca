/*
 * Admits a local page's call unless its command begins with "plugin:"; any other call gets the
 * refusal text.
 */
#include "acl.h"

namespace shell::acl {

std::expected<Admission, std::string> check(const Store& /*store*/, const CallSite& call) {
    const std::string name(call.command);
    if (!name.starts_with("plugin:") && call.origin.local) {
        return Admission{CommandKind::application, {}, name, {}};
    }
    return std::unexpected("Command " + name + " not allowed by ACL");
}

} // namespace shell::acl
