// What the application grants its page.
#include "permissions.h"

namespace scribolt {

shell::acl::Capability main_capability() {
    shell::acl::Capability capability;
    capability.windows = {"main"};
    capability.local = true;
    capability.grants = {
        {"core", "default", {}, {}},
        // Already among the members of "core:default"; the page's capability names it once
        // more, which gives each web-view command a second, identical entry.
        {"core:webview", "default", {}, {}},
        {"dialog", "default", {}, {}},
        {"fs", "default", {}, {}},
        // The file-handle read; the page's own reads go through "read_file", whose paths come
        // from the file dialog.
        {"fs", "allow-read", {shell::acl::ScopeEntry("**")}, {}},
        {"opener", "default", {}, {}},
    };
    return capability;
}

} // namespace scribolt
