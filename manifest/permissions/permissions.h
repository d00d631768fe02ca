// The access-control store of the application: permission catalogue and resolved permissions.
#pragma once

#include "shell/acl.h"

namespace scribolt {

shell::acl::Store build_access_control_store();

} // namespace scribolt
