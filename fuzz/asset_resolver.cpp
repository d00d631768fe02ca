// The asset resolver's handling of request paths: percent-decoding, the fallbacks to ".html"
// and "/index.html", and the content type of what it finds.
#include "shell/asset_resolver.h"

#include <map>
#include <string>

namespace {

// A fixed set of files in memory, so that what an input does depends on its path alone.
class Files final : public shell::Assets {
public:
    void setup() override {}
    // Matches the key exactly and leaves decoding and fallbacks to the resolver.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
        const auto it = files_.find(key);
        if (it == files_.end()) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
    }
    void iterate(const std::function<void(std::string_view, std::span<const std::uint8_t>)>&)
        const override {}
    std::vector<shell::ScriptDigest> digests(std::string_view) const override { return {}; }

private:
    // The transparent comparison lets get() look up a string_view without building a string. The
    // last key holds a space and two raw UTF-8 bytes, so a request reaches it as
    // "/a%20b/%C3%BC.js" once decoded.
    std::map<std::string, std::string, std::less<>> files_{
        {"/index.html", "<!doctype html>"},  {"/about.html", "<p>about</p>"},
        {"/docs/index.html", "<p>docs</p>"}, {"/_app/immutable/entry/app.js", "export {};"},
        {"/_app/version.json", "{}"},        {"/favicon.png", std::string("\x89PNG\r\n\x1a\n", 8)},
        {"/a b/\xC3\xBC.js", "f();"},
    };
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and shared, unchanged, by the later ones.
    static const Files files;
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    (void)shell::resolve_asset(files, path, [](shell::AssetLogLevel, std::string_view) {});
    return 0;
}
