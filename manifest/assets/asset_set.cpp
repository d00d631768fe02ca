#include "asset_set.h"

namespace scribolt::assets {
namespace {

class TableAssets final : public shell::Assets {
public:
    explicit TableAssets(const AssetData& data) : data_(data) {}

    // The table is complete when the program starts, so there is nothing to prepare.
    void setup() override {}

    // Decompresses anew on every call and keeps nothing: the page asks for each file rarely,
    // and the program stays as small in memory as the stored table.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
        const AssetEntry* entry = find_entry(data_.table, key);
        if (entry == nullptr) {
            return std::nullopt;
        }
        return decompress(entry->stored);
    }

    void iterate(const std::function<void(std::string_view, std::span<const std::uint8_t>)>& visit)
        const override {
        for (const AssetEntry& entry : data_.table.entries) {
            visit(entry.key, entry.stored);
        }
    }

    std::vector<shell::ScriptDigest> digests(std::string_view document_key) const override {
        std::vector<shell::ScriptDigest> out(data_.global_digests.begin(),
                                             data_.global_digests.end());
        if (const DocumentDigests* own = find_entry(data_.document_digests, document_key)) {
            out.insert(out.end(), own->digests.begin(), own->digests.end());
        }
        return out;
    }

private:
    const AssetData& data_;
};

} // namespace

std::unique_ptr<shell::Assets> make_asset_set(const AssetData& data) {
    return std::make_unique<TableAssets>(data);
}

} // namespace scribolt::assets
