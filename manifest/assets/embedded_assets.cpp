/*
 * Wraps the generated page table in the shell's asset interface, uncopied.
 */
#include "embedded_assets.h"

#include "asset_set.h"
#include "page_assets.h"

namespace scribolt {

std::unique_ptr<shell::Assets> embedded_asset_set() {
    return assets::make_asset_set(assets::page_asset_data());
}

} // namespace scribolt
