// The handler of the program's own commands.
#pragma once

#include "shell/invoke.h"

namespace scribolt {

// Takes a call of one of the program's own commands and starts it as a task; answers false for
// any other name, having released the call.
bool command_router(shell::Invoke call);

} // namespace scribolt
