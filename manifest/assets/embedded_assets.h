// The embedded asset set: the page files compiled into the program.
#pragma once

#include "shell/assets.h"

#include <memory>

namespace scribolt {

std::unique_ptr<shell::Assets> embedded_asset_set();

} // namespace scribolt
