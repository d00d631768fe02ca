#include "opener_policy.h"

namespace shell {

// Until the opener's scope is wired in, nothing is opened.
std::optional<std::string> check_opener_url(const acl::Store&, const Invoke&,
                                            std::string_view url) {
    return "Not allowed to open url " + std::string(url);
}

} // namespace shell
