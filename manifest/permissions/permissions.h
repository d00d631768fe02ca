// The access-control store of the application: permission catalogue and resolved permissions.
#pragma once

#include "shell/acl.h"

#include "base/result.h"

#include <string>

namespace scribolt {

// The grants of the page in the window labelled "main": the default sets of the core services,
// the dialog, the file system and the opener, and the file-handle read over every path.
shell::acl::Capability main_capability();

// The catalogue and the capability resolved over it; the error text when resolving fails.
base::Result<shell::acl::Store, std::string> make_access_control_store();

// As make_access_control_store, for the application context, whose building has no error
// result: a failure is a fatal stop ("called `Result::unwrap()` on an `Err` value: ..."),
// raised as a shell::Panic for the context-creation thread to report. With the compiled-in
// tables it does not occur.
shell::acl::Store build_access_control_store();

} // namespace scribolt
