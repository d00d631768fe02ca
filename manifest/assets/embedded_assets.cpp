#include "embedded_assets.h"

namespace scribolt {
namespace {

class NoAssets final : public shell::Assets {
public:
    void setup() override {}
    std::optional<std::vector<std::uint8_t>> get(std::string_view) const override { return {}; }
    void iterate(const std::function<void(std::string_view, std::span<const std::uint8_t>)>&)
        const override {}
    std::vector<shell::ScriptDigest> digests(std::string_view) const override { return {}; }
};

} // namespace

std::unique_ptr<shell::Assets> embedded_asset_set() { return std::make_unique<NoAssets>(); }

} // namespace scribolt
