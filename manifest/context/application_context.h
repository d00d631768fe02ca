// The application context: the program's compiled-in manifest, built once at start-up.
#pragma once

#include "shell/context.h"

#include <memory>

namespace scribolt {

// Builds the whole context from compiled-in values. Throws only when a compiled-in value does
// not parse, which the context-creation thread reports as a fatal stop.
shell::Context build_application_context(std::unique_ptr<shell::Assets> assets);

// The body of the context-creation thread.
shell::Context build_context(std::unique_ptr<shell::Assets> assets);

} // namespace scribolt
