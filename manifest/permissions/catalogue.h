// The permission catalogue of the shell's services: what each service could grant.
#pragma once

#include "shell/acl.h"

namespace scribolt {

// All thirteen service manifests, built from the tables compiled into the program.
shell::acl::Catalogue build_permission_catalogue();

namespace catalogue {

// Each adds its manifests to the catalogue.
void add_core_services(shell::acl::Catalogue& catalogue);
void add_dialog_and_opener(shell::acl::Catalogue& catalogue);
void add_file_system(shell::acl::Catalogue& catalogue);

} // namespace catalogue

} // namespace scribolt
