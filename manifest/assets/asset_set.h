// The shell's asset interface over a generated asset table.
#pragma once

#include "asset_table.h"

#include <memory>

namespace scribolt::assets {

// The asset set refers to `data` without copying it; generated data is static.
std::unique_ptr<shell::Assets> make_asset_set(const AssetData& data);

} // namespace scribolt::assets
