// The shell's asset interface: how the shell reaches the page files that the program embeds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ScriptDigest {
    enum class Kind { script, style };
    Kind kind = Kind::script;
    std::string_view text; // "'sha256-…='"
};

class Assets {
public:
    virtual ~Assets() = default;

    // Called once when the application is built.
    virtual void setup() = 0;
    // The plain bytes of the file with exactly this key ("/index.html"), or nothing.
    virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
    // Every (key, stored content) pair in table order; the content is handed out as stored.
    virtual void
    iterate(const std::function<void(std::string_view key, std::span<const std::uint8_t> stored)>&
                visit) const = 0;
    // The digests of the inline scripts that a content security policy would have to allow.
    virtual std::vector<ScriptDigest> digests(std::string_view document_key) const = 0;
};

} // namespace shell
