#include "permissions.h"

#include "catalogue.h"

#include "context/failure_location.h"

#include "shell/panic.h"

namespace scribolt {

shell::acl::Catalogue build_permission_catalogue() {
    shell::acl::Catalogue catalogue;
    catalogue::add_core_services(catalogue);
    catalogue::add_dialog_and_opener(catalogue);
    catalogue::add_file_system(catalogue);
    return catalogue;
}

base::Result<shell::acl::Store, std::string> make_access_control_store() {
    shell::acl::Catalogue catalogue = build_permission_catalogue();
    const shell::acl::Capability capabilities[] = {main_capability()};
    shell::acl::Resolved resolved = TRY(shell::acl::resolve(catalogue, capabilities));
    // The program's own commands from its own pages pass without a look-up.
    resolved.app_command_check = false;
    return shell::acl::Store{std::move(catalogue), std::move(resolved)};
}

shell::acl::Store build_access_control_store() {
    auto store = make_access_control_store();
    if (!store) {
        // Reported as the context builder's other fatal stops are.
        shell::panic("called `Result::unwrap()` on an `Err` value: " + store.error(),
                     kContextCreationLocation);
    }
    return std::move(*store);
}

} // namespace scribolt
