#include "permissions.h"

namespace scribolt {

shell::acl::Store build_access_control_store() { return {}; }

} // namespace scribolt
