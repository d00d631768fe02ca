#include "router.h"

namespace scribolt {

bool command_router(shell::Invoke /*call*/) { return false; }

} // namespace scribolt
