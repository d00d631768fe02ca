// The asset table generated from the built page.
#pragma once

#include "asset_table.h"

namespace scribolt::assets {

const AssetData& page_asset_data();

} // namespace scribolt::assets
